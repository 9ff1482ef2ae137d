// The server as an operator starts it: options, exit status, demo data, durability.
#include "support/ServerProcess.h"

#include "core/AppConfig.h"
#include "core/TextCodec.h"
#include "net/Wire.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace corvanta;
using corvanta::test::ServerProcess;

class TestServerCli : public QObject
{
    Q_OBJECT

    static QProcess *run(const QStringList &args)
    {
        auto *p = new QProcess;
        p->start(QStringLiteral(CORVANTA_SERVER_BINARY), args);
        p->waitForFinished(20000);
        return p;
    }

private slots:
    void initTestCase()
    {
        CORVANTA_SKIP_WITHOUT_POSTGRES();
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("shown");
        const QStringList options = {"--listen", "--database", "postgresql://", "PGPASSWORD",
                                     "--mail-dir", "--sendmail", "--demo", "--help"};
        QTest::newRow("help") << "--help" << options;
        QTest::newRow("short help") << "-h" << options;
        QTest::newRow("version") << "--version" << QStringList{"corvanta-server " + programVersionText()};
    }
    void helpAndVersion()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, shown);
        std::unique_ptr<QProcess> p(run({option}));
        QCOMPARE(p->exitCode(), 0);
        const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
        for (const QString &text : shown)
            QVERIFY2(out.contains(text), qPrintable(out));
    }

    void refusedStarts_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTemporaryDir dir;
        QTest::newRow("unknown option") << QStringList{"--colour"} << "unknown option";
        QTest::newRow("stray argument") << QStringList{"--demo", "now"} << "unexpected argument";
        QTest::newRow("missing value") << QStringList{"--listen"} << "needs a value";
        QTest::newRow("bad port") << QStringList{"--listen", "127.0.0.1:http"} << "not a port";
        QTest::newRow("bad host") << QStringList{"--listen", "nowhere:80"} << "not an IP address";
        QTest::newRow("not sqlite") << QStringList{"--database", "mysql://x"}
                                    << "is neither sqlite:PATH nor postgresql";
        QTest::newRow("no such folder")
            << QStringList{"--listen", "127.0.0.1:0", "--database", "sqlite:/nonexistent/dir/x.db"}
            << "cannot";
        QTest::newRow("a folder") << QStringList{"--listen", "127.0.0.1:0", "--database", "sqlite:/tmp"}
                                  << "directory";
        QTest::newRow("postgresql refused")
            << QStringList{"--listen", "127.0.0.1:0", "--database",
                           "postgresql://cv:topsecret@127.0.0.1:1/cv"}
            << "cannot connect to PostgreSQL at 127.0.0.1:1, database cv, user cv: ";
        QTest::newRow("postgresql unknown host")
            << QStringList{"--listen", "127.0.0.1:0", "--database",
                           "postgresql://cv:topsecret@no-such-host.invalid/cv"}
            << "PostgreSQL at no-such-host.invalid:5432";
        QTest::newRow("postgresql without database")
            << QStringList{"--database", "postgresql://cv:topsecret@db.example.org"} << "no database name";
        QTest::newRow("both mailers")
            << QStringList{"--mail-dir", "/tmp/x", "--sendmail", "cat"} << "exclude";
    }
    void refusedStarts()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        std::unique_ptr<QProcess> p(run(args));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 2);
        QVERIFY(p->readAllStandardOutput().isEmpty());
        const QString err = QString::fromLocal8Bit(p->readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY2(!err.contains("topsecret"), qPrintable(err));
        QVERIFY2(err.count(u'\n') <= 2, qPrintable(err)); // a message, not a dump
    }

    void fileThatIsNoDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("junk.db");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'j'));
        f.close();
        std::unique_ptr<QProcess> p(run({"--listen", "127.0.0.1:0", "--database", "sqlite:" + path}));
        QCOMPARE(p->exitCode(), 2);
        QVERIFY(QString::fromLocal8Bit(p->readAllStandardError()).contains("cannot use"));
    }

    void demoData()
    {
        ServerProcess server({"--demo"});
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QCOMPARE(server.post("/score/checkpassword.php", {{"username", "demo"}, {"password", "demo"}}).text(),
                 QStringLiteral("Success!"));
        const QString file = server.get("/score/record.php", {{"t", "demo"}, {"mp", Md5Hex("demo")}}).text();
        const QStringList lines = file.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines[0].split(u'\t').size(), 4); // marker, two classes, final TAB
        QCOMPARE(lines.filter(QRegularExpression("^\\[keti\\]\t[^\t]+\t([^\t]+\t[^\t]+\t){3}$")).size(), 2);
        const QStringList students = lines.filter(QRegularExpression("^[^\t\\[]+(\t[^\t]+){5}$"));
        QVERIFY(students.size() >= 50 && students.size() <= 70);
        QSet<int> groups;
        int scored = 0;
        for (const QString &s : students) {
            groups.insert(s.section(u'\t', 2, 2).toInt());
            scored += s.section(u'\t', 5, 5).toInt() > 0;
        }
        QCOMPARE(groups, QSet<int>({0, 1, 2, 3, 4, 5}));
        QVERIFY(scored >= 3);
        QVERIFY(server.setClasses("demo", "demo", {"只有一班"}));
        // The demo teacher is added only when absent: a restart keeps the change.
        QVERIFY2(server.restart(), qPrintable(server.errorText()));
        QCOMPARE(server.exitCode(), 0);
        QVERIFY(server.get("/score/record.php", {{"t", "demo"}, {"mp", Md5Hex("demo")}})
                    .text()
                    .startsWith(QStringLiteral("Class_Is_Ready\t只有一班\t")));
    }

    void killedServerKeepsAcceptedChanges()
    {
        QTemporaryDir dir;
        const QString db = test::testDatabase(dir, "kept.db");
        QVERIFY(!db.isEmpty());
        const QStringList args = {"--database", db};
        {
            ServerProcess first(args); // the later --database wins over the helper's own
            QVERIFY2(first.start(), qPrintable(first.errorText()));
            QVERIFY(first.registerTeacher("keeper", "l", "o"));
            QVERIFY(first.setClasses("keeper", "o", {"甲班"}));
            first.kill();
        }
        ServerProcess second(args);
        QVERIFY2(second.start(), qPrintable(second.errorText()));
        QVERIFY(second.get("/score/record.php", {{"t", "keeper"}, {"mp", Md5Hex("l")}})
                    .text()
                    .startsWith(QStringLiteral("Class_Is_Ready\t甲班\t")));
    }

    // The database's files made immutable under the running server (chattr +i, as a full or
    // failing disk refuses writes): the requests that need the database are answered 500 and
    // logged, and the server lives on. A write to the WAL index, which SQLite maps into
    // memory, faults (SIGBUS) instead of failing.
    void unwritableDatabaseIsAnError_data()
    {
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<QString>("logged");
        QTest::newRow("every file") << QStringList{"", "-wal", "-shm"} << " 500 ";
        QTest::newRow("the WAL index") << QStringList{"-shm"} << "WAL index file (-shm) cannot be written";
    }
    void unwritableDatabaseIsAnError()
    {
        QFETCH(QStringList, suffixes);
        QFETCH(QString, logged);
        if (test::PostgresCluster::wanted())
            QSKIP("the files of a SQLite database");
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QVERIFY(server.registerTeacher("keeper", "l", "o"));
        QVERIFY(server.setClasses("keeper", "o", {"甲班"}));
        QVERIFY(server.setStudents("keeper", "o", "甲班", {"张三"}));
        QVERIFY(server.upload("keeper", "o", "提问", {"甲班\t张三\t5\t2026-03-05 09:00:00\t"}));
        QStringList files;
        for (const QString &suffix : suffixes)
            files.append(server.databasePath() + suffix);
        const auto chattr = [&files](const char *flag) {
            return QProcess::execute(QStringLiteral("chattr"), QStringList{QLatin1String(flag)} + files) == 0;
        };
        if (!chattr("+i"))
            QSKIP("chattr +i is not allowed here");
        const auto mend = qScopeGuard([&] { chattr("-i"); });
        for (int i = 1; i <= 3; ++i) {
            const auto upload =
                server.post("/score/index.php",
                            {{"username", "keeper"},
                             {"password", "o"},
                             {"keti", "提问"},
                             {"score", QStringLiteral("甲班\t张三\t4\t2026-03-05 09:0%1:00\t").arg(i)}});
            // The one that meets the fault may still be stored whole (its lines are in the WAL).
            QVERIFY2(upload.status == 500 || (i == 1 && upload.status == 200), qPrintable(upload.text()));
        }
        const int read = server.get("/score/record.php", {{"t", "keeper"}, {"mp", Md5Hex("l")}}).status;
        QVERIFY2(read == 200 || read == 500, qPrintable(QString::number(read)));
        QCOMPARE(server.get("/score/servertime.php", {{"t", "0.5"}}).status, 200);
        QVERIFY2(server.serverLog().contains(logged), qPrintable(server.serverLog()));
    }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_ServerCli.moc"
