// The server's logic in-process: request decoding, the record file writer, options, the
// lock-out and check-code clocks (which the binary cannot be made to skip through).
#include "ServiceRig.h"
#include "support/PostgresCluster.h"

#include "Credentials.h"
#include "DatabaseUrl.h"
#include "DemoData.h"
#include "HeavyQueue.h"
#include "Mailer.h"
#include "PageRequest.h"
#include "Routes.h"
#include "ScoreService.h"
#include "ServerOptions.h"
#include "SqliteStore.h"
#include "StoreFactory.h"
#include "net/RecordFormat.h"

#include "core/AppConfig.h"
#include "core/TextCodec.h"
#include "net/Wire.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace corvanta;
using namespace corvanta::server;

using corvanta::test::Fields;
using corvanta::test::getRequest;
using corvanta::test::postRequest;
using corvanta::test::ServiceRig;
using corvanta::test::TwoProcesses;
using corvanta::test::textOf;

class TestServerLogic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (test::PostgresCluster::wanted() && !test::PostgresCluster::available())
            QSKIP(qPrintable(test::PostgresCluster::missingText()));
    }

    void decodeRequest_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("escaped gbk") << QByteArray() << QByteArray("class=%B0%E0") << "class"
                                     << "班";
        QTest::newRow("raw gbk") << QByteArray() << toGbk(u"class=班") << "class"
                                 << "班";
        QTest::newRow("tab escaped") << QByteArray() << QByteArray("score=a%09b") << "score"
                                     << "a\tb";
        QTest::newRow("tab raw") << QByteArray() << QByteArray("score=a\tb") << "score"
                                 << "a\tb";
        QTest::newRow("plus is a space") << QByteArray() << QByteArray("keti=a+b") << "keti"
                                         << "a b";
        QTest::newRow("escaped ampersand") << QByteArray() << QByteArray("keti=A%26B%3DC") << "keti"
                                           << "A&B=C";
        // A POST page reads its body only: a query can carry no field of it.
        QTest::newRow("query of a post is not read") << QByteArray("t=demo&mp=ab") << QByteArray() << "mp"
                                                     << "";
        QTest::newRow("body before query") << QByteArray("t=q") << QByteArray("t=b") << "t"
                                           << "b";
        QTest::newRow("lone percent") << QByteArray() << QByteArray("x=100%") << "x"
                                      << "100%";
        QTest::newRow("missing") << QByteArray() << QByteArray("x") << "y"
                                 << "";
    }
    void decodeRequest()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const PageRequest r = server::decodeRequest(Method::Post, "/p", query, body);
        QCOMPARE(r.fields.value(name), value);
    }

    void getReadsItsQueryOnly()
    {
        const PageRequest r = server::decodeRequest(Method::Get, "/p", "t=demo&mp=ab", "mp=body");
        QCOMPARE(r.fields.value("t"), QStringLiteral("demo"));
        QCOMPARE(r.fields.value("mp"), QStringLiteral("ab"));
    }

    // What goes in must come out: the record file and the GBK replies carry it back.
    void storableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("listName");
        QTest::newRow("chinese") << QStringLiteral("三年级(2)班") << true << true;
        QTest::newRow("bar") << "a|b" << true << false;
        QTest::newRow("tab") << "a\tb" << false << false;
        QTest::newRow("class list marker") << "Class_Is_Ready" << true << false;
        QTest::newRow("marker inside a name") << "My Class_Is_Ready" << true << true;
        QTest::newRow("topic marker") << "[keti]x" << true << false;
        QTest::newRow("outside gbk") << QStringLiteral("한국") << false << false;
        QTest::newRow("emoji") << QStringLiteral("ab\U0001F600") << false << false;
        QTest::newRow("replacement character") << QStringLiteral("a\uFFFD") << false << false;
    }
    void storableNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, text);
        QFETCH(bool, listName);
        QCOMPARE(isStorableText(name), text);
        QCOMPARE(isStorableName(name), listName);
    }

    void saneScores_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<bool>("sane");
        QTest::newRow("five") << 5.0 << true;
        QTest::newRow("limit") << 1000.0 << true;
        QTest::newRow("negative limit") << -1000.0 << true;
        QTest::newRow("beyond") << 1000.5 << false;
        QTest::newRow("huge") << 1e308 << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void saneScores()
    {
        QFETCH(double, score);
        QFETCH(bool, sane);
        QCOMPARE(isSaneScore(score), sane);
    }

    void operationPasswordComparedTrimmed()
    {
        const QString stored = hashOperationPassword(QStringLiteral("  oper8 "));
        QVERIFY(verifyOperationPassword(QStringLiteral("oper8"), stored));
        QVERIFY(verifyOperationPassword(QStringLiteral(" oper8  "), stored));
        QVERIFY(!verifyOperationPassword(QStringLiteral("oper"), stored));
    }

    void splitIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("two") << "|40|31" << true << QList<qint64>{40, 31};
        QTest::newRow("empty") << "" << true << QList<qint64>{};
        QTest::newRow("spaces") << "| 7 |" << true << QList<qint64>{7};
        QTest::newRow("letters") << "|4x" << false << QList<qint64>{};
        QTest::newRow("negative") << "|-4" << false << QList<qint64>{};
    }
    void splitIds()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QList<qint64>, ids);
        QList<qint64> got;
        QCOMPARE(server::splitIds(text, &got), ok);
        if (ok)
            QCOMPARE(got, ids);
    }

    void meanScore_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << 0 << "0";
        QTest::newRow("whole") << 10.0 << 2 << "5";
        QTest::newRow("half") << 9.0 << 2 << "4.5";
        QTest::newRow("thirds") << 13.0 << 3 << "4.33";
        QTest::newRow("rounds up") << 5.0 << 3 << "1.67";
        QTest::newRow("negative") << -1.0 << 1 << "-1";
    }
    void meanScore()
    {
        QFETCH(double, sum);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(meanScoreText(sum, count), text);
    }

    void recordFileWithoutData()
    {
        QCOMPARE(writeRecordFile({}), QByteArray("Class_Is_Ready\t\r\n"));
        RecordData data;
        data.classes.append({QStringLiteral("1"), {{QStringLiteral("甲"), 3, 0, 0}}});
        data.classes.append({QStringLiteral("10"), {}});
        data.topics.append({QStringLiteral("无标准"), {}});
        QCOMPARE(fromGbk(writeRecordFile(data)),
                 QStringLiteral("Class_Is_Ready\t1\t10\t\r\n[keti]\t无标准\t\r\n1\t甲\t3\t0\t0\t0\r\n"));
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QString>("database");
        QTest::newRow("defaults") << QStringList{} << true << "127.0.0.1:8080"
                                  << "sqlite:corvanta.db";
        QTest::newRow("all") << QStringList{"--listen", "0.0.0.0:0", "--database=sqlite:/x.db", "--demo"}
                             << true << "0.0.0.0:0"
                             << "sqlite:/x.db";
        QTest::newRow("ipv6") << QStringList{"--listen", "[::1]:81"} << true << "::1:81"
                              << "sqlite:corvanta.db";
        QTest::newRow("port too big") << QStringList{"--listen", "127.0.0.1:65536"} << false << ""
                                      << "";
        QTest::newRow("no port") << QStringList{"--listen", "127.0.0.1"} << false << ""
                                 << "";
        QTest::newRow("demo with value") << QStringList{"--demo=1"} << false << ""
                                         << "";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, listen);
        QFETCH(QString, database);
        ServerOptions o;
        QString error;
        args.prepend("corvanta-server");
        QCOMPARE(parseServerOptions(args, &o, &error), ok);
        QCOMPARE(error.isEmpty(), ok);
        if (ok) {
            QCOMPARE(o.host.toString() + ":" + QString::number(o.port), listen);
            QCOMPARE(o.database, database);
        }
    }

    void optionRequests_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("error"); // a part of the message; empty when accepted
        QTest::newRow("help") << QStringList{"--help"} << true << false << "";
        QTest::newRow("short help") << QStringList{"-h"} << true << false << "";
        QTest::newRow("version") << QStringList{"--version"} << false << true << "";
        QTest::newRow("unknown") << QStringList{"--colour"} << false << false
                                 << "unknown option \"--colour\"";
        QTest::newRow("unknown short") << QStringList{"-x"} << false << false << "unknown option \"-x\"";
        QTest::newRow("unknown after help")
            << QStringList{"--help", "--colour"} << false << false << "unknown option";
        QTest::newRow("stray argument")
            << QStringList{"8080"} << false << false << "unexpected argument \"8080\"";
        QTest::newRow("value missing at the end")
            << QStringList{"--demo", "--mail-from"} << false << false << "--mail-from needs a value";
        QTest::newRow("value on a switch") << QStringList{"--version=2"} << false << false << "--version";
    }
    void optionRequests()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(QString, error);
        ServerOptions o;
        QString message;
        args.prepend("corvanta-server");
        QCOMPARE(parseServerOptions(args, &o, &message), error.isEmpty());
        QVERIFY2(message.contains(error), qPrintable(message));
        QCOMPARE(o.help, help);
        QCOMPARE(o.version, version);
    }

    void usageNamesEveryOption()
    {
        const QString usage = serverUsage();
        QVERIFY(usage.startsWith("Usage: corvanta-server [options]\n"));
        for (const char *option : {"--listen", "--database", "--mail-dir", "--sendmail", "--mail-from",
                                   "--demo", "--help", "--version"})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
        QVERIFY(!usage.contains("bench")); // for the benchmark only
        QCOMPARE(serverVersion(), "corvanta-server " + programVersionText());
    }

    void databaseUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed"); // user|password|host|port|database|commit, or the error's start
        QTest::newRow("sqlite") << "sqlite:/x/y.db"
                                << "sqlite:/x/y.db";
        QTest::newRow("all parts") << "postgresql://score:s%40cret@db.school.cn:6543/corvanta"
                                   << "score|s@cret|db.school.cn|6543|corvanta|on";
        QTest::newRow("default port") << "postgres://score:pw@10.0.0.5/cv"
                                      << "score|pw|10.0.0.5|5432|cv|on";
        QTest::newRow("socket folder") << "postgresql://score@/cv?host=/run/postgresql"
                                       << "score|from-env|/run/postgresql|5432|cv|on";
        QTest::newRow("socket and port")
            << "postgresql://score@localhost/cv?host=/tmp/pg&port=5433&synchronous_commit=off"
            << "score|from-env|/tmp/pg|5433|cv|off";
        QTest::newRow("no user") << "postgresql://db.school.cn/cv"
                                 << "--database: no user name";
        QTest::newRow("no database") << "postgresql://u:p@db.school.cn/"
                                     << "--database: no database name";
        QTest::newRow("bad port") << "postgresql://u:p@h:99999/cv"
                                  << "--database:";
        QTest::newRow("bad synchronous_commit") << "postgresql://u:p@h/cv?synchronous_commit=maybe"
                                                << "--database: synchronous_commit must be";
        QTest::newRow("unknown parameter") << "postgresql://u:p@h/cv?sslmode=off"
                                           << "--database: unknown parameter";
        QTest::newRow("other database") << "mysql://u:secret@h/cv"
                                        << "--database: \"h/cv\" is neither";
    }
    void databaseUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        qputenv("PGPASSWORD", "from-env");
        QString error;
        const std::optional<DatabaseUrl> url = parseDatabaseUrl(text, &error);
        qunsetenv("PGPASSWORD");
        if (!url) {
            QVERIFY2(error.startsWith(parsed), qPrintable(error));
            QVERIFY(!error.contains(QStringLiteral("secret")));
            return;
        }
        if (url->kind == DatabaseUrl::Kind::Sqlite) {
            QCOMPARE(url->displayName(), parsed);
            return;
        }
        QCOMPARE(QStringList({url->user, url->password, url->host, QString::number(url->port),
                              url->databaseName, url->synchronousCommit})
                     .join(u'|'),
                 parsed);
        QVERIFY(!url->displayName().contains(url->password));
    }

    void lockOutCountsAcrossProcesses()
    {
        TwoProcesses both;
        QVERIFY2(both.open(), qPrintable(both.a.error + both.b.error));
        ServiceRig &a = both.a;
        ServiceRig &b = both.b;
        QVERIFY(a.service.addTeacher("both", "x", "login", "oper", "b@example.org"));
        const auto check = [](ServiceRig &p, const QString &pw) {
            return fromGbk(dispatch(p.service, postRequest("/score/checkpassword.php",
                                                    {{"username", "both"}, {"password", pw}}))
                               .body);
        };
        for (int i = 0; i < 4; ++i)
            QCOMPARE(check(i % 2 ? a : b, "bad"), QStringLiteral("用户名或密码错误！"));
        QCOMPARE(check(a, "bad"), QStringLiteral("密码错误次数过多，帐号已锁定10分钟，请稍后再试！"));
        QCOMPARE(check(b, "login"), QStringLiteral("密码错误次数过多，帐号已锁定10分钟，请稍后再试！"));
        a.advance(600);
        b.advance(600);
        QCOMPARE(check(b, "login"), QStringLiteral("Success!"));
        QCOMPARE(check(a, "bad"), QStringLiteral("用户名或密码错误！")); // counting starts afresh
    }

    void checkCodeUsableOnceAcrossProcesses()
    {
        TwoProcesses both;
        QVERIFY2(both.open(), qPrintable(both.a.error + both.b.error));
        ServiceRig &a = both.a;
        ServiceRig &b = both.b;
        QVERIFY(a.service.addTeacher("mailboth", "x", "login", "oper", "m@example.org"));
        QCOMPARE(fromGbk(dispatch(a.service, getRequest("/score/getpswdcode.php",
                                                 {{"username", "mailboth"}, {"email", "m@example.org"}}))
                             .body),
                 QStringLiteral("success"));
        const QString code = QRegularExpression("(\\d{6})").match(a.mailer.sent.last().body).captured(1);
        const auto reset = [&](ServiceRig &p) {
            return fromGbk(dispatch(p.service, postRequest("/score/setpassword.php", {{"username", "mailboth"},
                                                                               {"checkcode", code},
                                                                               {"newpswd", "neu"},
                                                                               {"newsuperpswd", ""}}))
                               .body);
        };
        QCOMPARE(reset(b), QStringLiteral("success"));
        QCOMPARE(reset(a), QStringLiteral("failure"));
        QCOMPARE(reset(b), QStringLiteral("failure"));
    }

    // Each process keeps its own record-file cache; a change through the other shows at once.
    void recordFileFollowsChangesOfTheOtherProcess()
    {
        TwoProcesses both;
        QVERIFY2(both.open(), qPrintable(both.a.error + both.b.error));
        ServiceRig &a = both.a;
        ServiceRig &b = both.b;
        QVERIFY(a.service.addTeacher("cached", "x", "login", "oper", "c@example.org"));
        const auto op = [](ServiceRig &p, const QString &page, Fields fields) {
            fields.prepend({"password", "oper"});
            fields.prepend({"username", "cached"});
            return fromGbk(dispatch(p.service, postRequest(page, fields)).body);
        };
        const auto record = [](ServiceRig &p) {
            return fromGbk(
                dispatch(p.service, getRequest("/score/record.php", {{"t", "cached"}, {"mp", Md5Hex("login")}}))
                    .body);
        };
        QCOMPARE(op(a, "/score/setclass.php", {{"class", "一班"}}), QStringLiteral("Success!"));
        QCOMPARE(op(a, "/score/student.php", {{"class", "一班"}, {"student", "张三"}}),
                 QStringLiteral("Success!"));
        QCOMPARE(op(a, "/score/setketi.php", {{"keti", "提问"}}), QStringLiteral("Success!"));
        QVERIFY(record(b).startsWith(QStringLiteral("Class_Is_Ready\t一班\t")));
        QVERIFY(record(a).startsWith(QStringLiteral("Class_Is_Ready\t一班\t")));
        QCOMPARE(op(b, "/score/renameclass.php", {{"oldclassname", "一班"}, {"newclassname", "甲班"}}),
                 QStringLiteral("Success!"));
        QVERIFY(record(a).startsWith(QStringLiteral("Class_Is_Ready\t甲班\t")));
        const QString upload = QStringLiteral("甲班\t张三\t3\t2026-03-05 09:00:00\t");
        QCOMPARE(op(b, "/score/index.php", {{"keti", "提问"}, {"score", upload}}),
                 QStringLiteral("Success!"));
        QCOMPARE(op(a, "/score/index.php", {{"keti", "提问"}, {"score", upload}}),
                 QStringLiteral("Success!"));
        QVERIFY2(record(a).contains(QStringLiteral("甲班\t张三\t0\t0\t3\t1")), qPrintable(record(a)));
    }

    // Uploads from many request threads at once (stored together on SQLite): each is answered
    // for its own lines, one that is refused leaves the others of its batch stored, and one
    // sent again stores nothing.
    void concurrentUploadsAnsweredEach()
    {
        ServiceRig rig;
        QVERIFY(rig.service.addTeacher("many", "x", "login", "oper", "m@example.org"));
        const qint64 id = rig.store->teacherByAccount("many")->id;
        rig.store->replaceClasses(id, {"一班"});
        QStringList students;
        for (int i = 0; i < 10; ++i)
            students.append(QStringLiteral("学生%1").arg(i));
        QCOMPARE(rig.store->replaceStudents(id, "一班", students), StoreResult::Done);
        constexpr int kThreads = 6, kUploads = 15;
        std::atomic<int> wrongAnswers = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                QString error;
                const std::unique_ptr<Store> store = openStore(rig.database, &error);
                if (!store) {
                    qWarning("%s", qPrintable(error));
                    ++wrongAnswers;
                    return;
                }
                for (int u = 0; u < kUploads; ++u) {
                    const bool refused = u % 5 == 4; // its last line names no student of the class
                    QList<ScoreRecord> scores;
                    for (int i = 0; i < 4; ++i) {
                        ScoreRecord s;
                        s.className = "一班";
                        s.student = refused && i == 3 ? QStringLiteral("无名") : students[i + t % 4];
                        s.score = 1;
                        s.time = 1772672400 + (t * 1000 + u) * 10 + i;
                        s.topic = "提问";
                        scores.append(s);
                    }
                    const AddScoresResult r = store->addScores(id, scores, 1772672400);
                    wrongAnswers += refused ? !(r.result == StoreResult::NotFound && r.failedIndex == 3)
                                            : !(r.result == StoreResult::Done && r.stored == 4);
                    if (!refused) {
                        const AddScoresResult again = store->addScores(id, scores, 1772672400);
                        wrongAnswers += !(again.result == StoreResult::Done && again.stored == 0);
                    }
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(wrongAnswers.load(), 0);
        const auto stored = rig.store->scoresOfClass(id, "一班");
        QVERIFY(stored);
        QCOMPARE(stored->size(), kThreads * (kUploads - kUploads / 5) * 4);
    }

    void operationPasswordHash()
    {
        const QString stored = hashOperationPassword(QStringLiteral("操作密码"));
        QVERIFY(stored.startsWith("pbkdf2-sha256$"));
        QVERIFY(!stored.contains(QStringLiteral("操作密码")));
        QVERIFY(verifyOperationPassword(QStringLiteral("操作密码"), stored));
        QVERIFY(!verifyOperationPassword(QStringLiteral("操作密"), stored));
        QVERIFY(stored != hashOperationPassword(QStringLiteral("操作密码"))); // salted
        for (const char *broken : {"", "pbkdf2-sha256$x$a$b", "md5$1$a$b", "pbkdf2-sha256$1$$"})
            QVERIFY(!verifyOperationPassword("x", QLatin1String(broken)));
        VerifiedPasswords verified;
        QVERIFY(verified.verify(QStringLiteral("操作密码"), stored));
        QVERIFY(verified.verify(QStringLiteral("操作密码"), stored)); // from memory now
        QVERIFY(!verified.verify(QStringLiteral("other"), stored));
    }

    void failureLimiter()
    {
        ServiceRig p;
        FailureLimiter limiter(*p.store, p.clock);
        for (int i = 0; i < 4; ++i) {
            limiter.recordFailure("a");
            p.advance(60);
        }
        QVERIFY(!limiter.isLocked("a"));
        p.advance(400); // the first failure is now more than ten minutes old
        limiter.recordFailure("a");
        QVERIFY(!limiter.isLocked("a"));
        limiter.recordFailure("a");
        QVERIFY(limiter.isLocked("a"));
        QVERIFY(!limiter.isLocked("b"));
        p.advance(599);
        QVERIFY(limiter.isLocked("a"));
        p.advance(1);
        QVERIFY(!limiter.isLocked("a"));
        limiter.recordFailure("a"); // counting starts afresh after a lock
        QVERIFY(!limiter.isLocked("a"));
        for (int i = 0; i < 3; ++i)
            limiter.recordFailure("a");
        limiter.recordSuccess("a");
        limiter.recordFailure("a");
        QVERIFY(!limiter.isLocked("a"));
    }

    void checkCodeExpires()
    {
        ServiceRig p;
        QVERIFY2(p.store, qPrintable(p.error));
        QVERIFY(p.service.addTeacher("mailme", "x", "login", "oper", "m@example.org"));
        const auto askCode = [&]() -> QString {
            if (textOf(p.get("/score/getpswdcode.php",
                             {{"username", "mailme"}, {"email", "m@example.org"}})) != u"success")
                return {};
            return QRegularExpression("(\\d{6})").match(p.mailer.sent.last().body).captured(1);
        };
        const auto reset = [&](const QString &code) {
            return textOf(p.post(
                "/score/setpassword.php",
                {{"username", "mailme"}, {"checkcode", code}, {"newpswd", ""}, {"newsuperpswd", "neu"}}));
        };
        QString code = askCode();
        QCOMPARE(p.mailer.sent.last().from, QStringLiteral("server@example.org"));
        QCOMPARE(p.mailer.sent.last().to, QStringLiteral("m@example.org"));
        p.advance(ScoreService::kCheckCodeSeconds);
        QCOMPARE(reset(code), QStringLiteral("failure"));
        const QString first = askCode();
        p.advance(Store::kCheckCodeGapSeconds);
        code = askCode(); // a new code replaces the one before
        if (first != code)
            QCOMPARE(reset(first), QStringLiteral("failure"));
        p.advance(ScoreService::kCheckCodeSeconds - 1);
        QCOMPARE(reset(code), QStringLiteral("success"));
        QCOMPARE(textOf(p.post("/score/setclass.php",
                               {{"username", "mailme"}, {"password", "neu"}, {"class", "A"}})),
                 QStringLiteral("Success!"));
    }

    // One code a minute and ten a day for an account, as the store counts them.
    void checkCodeLimits_data()
    {
        QTest::addColumn<QList<qint64>>("times"); // seconds after the first request
        QTest::addColumn<QList<bool>>("counted");
        QTest::newRow("one a minute")
            << QList<qint64>{0, 30, 59, 60, 119, 121} << QList<bool>{true, false, false, true, false, true};
        QList<qint64> day;
        QList<bool> tenOnly;
        for (int i = 0; i < 12; ++i) {
            day.append(i * 120);
            tenOnly.append(i < 10);
        }
        day.append(86400 + 60); // the first of them is a day old
        tenOnly.append(true);
        QTest::newRow("ten a day") << day << tenOnly;
    }
    void checkCodeLimits()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(QList<bool>, counted);
        ServiceRig p;
        QVERIFY2(p.store, qPrintable(p.error));
        QVERIFY(p.service.addTeacher("limits", "x", "login", "oper", "m@example.org"));
        const qint64 id = p.store->teacherByAccount("limits")->id;
        QVERIFY(p.service.addTeacher("other", "x", "login", "oper", "o@example.org"));
        const qint64 other = p.store->teacherByAccount("other")->id;
        const qint64 start = 1772672400;
        for (qsizetype i = 0; i < times.size(); ++i) {
            QVERIFY2(p.store->countCheckCode(id, start + times[i]) == counted[i],
                     qPrintable(QString::number(i)));
            QVERIFY(
                p.store->countCheckCode(other, start + times[i] + 86400 * 10 * (i + 1))); // never hindered
        }
    }

    // Beyond a limit the page says which one (not "failure", which reads as a wrong account
    // or e-mail) and mails nothing.
    void checkCodePageLimited()
    {
        ServiceRig p;
        QVERIFY2(p.store, qPrintable(p.error));
        QVERIFY(p.service.addTeacher("limited", "x", "login", "oper", "m@example.org"));
        const auto ask = [&] {
            return textOf(
                p.get("/score/getpswdcode.php", {{"username", "limited"}, {"email", "m@example.org"}}));
        };
        QCOMPARE(ask(), QStringLiteral("success"));
        QCOMPARE(ask(), QStringLiteral("验证码发送过于频繁，请一分钟后再试！"));
        QCOMPARE(p.mailer.sent.size(), 1);
        p.advance(Store::kCheckCodeGapSeconds);
        QCOMPARE(ask(), QStringLiteral("success"));
        QCOMPARE(p.mailer.sent.size(), 2);
        for (int sent = 2; sent < Store::kMaxCheckCodesPerDay; ++sent) {
            p.advance(Store::kCheckCodeGapSeconds);
            QCOMPARE(ask(), QStringLiteral("success"));
        }
        p.advance(Store::kCheckCodeGapSeconds);
        QCOMPARE(ask(), QStringLiteral("今天发送的验证码已达上限，请明天再试！"));
        QCOMPARE(p.mailer.sent.size(), Store::kMaxCheckCodesPerDay);
    }

    // One account's pile of heavy requests never holds back another account's: the other's
    // job runs while the first account's share is busy; a pile beyond its share of waiting
    // is refused; jobs still waiting at the stop are handed "not run".
    void heavyQueueShares()
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        QList<QString> ran;
        const auto job = [&](const QString &name, bool gated) {
            return [&, name, gated](bool run) {
                std::unique_lock lock(mutex);
                ran.append(run ? name : name + QStringLiteral(" not run"));
                changed.notify_all();
                if (run && gated)
                    changed.wait(lock, [&] { return open; });
            };
        };
        server::HeavyQueue queue({2, 1, 3, 100});
        const auto waitFor = [&](qsizetype count) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran.size() >= count; });
        };
        QVERIFY(queue.submit(1, job(QStringLiteral("a0"), true)));
        QVERIFY(waitFor(1));
        for (int i = 1; i < 4; ++i)
            QVERIFY(queue.submit(1, job(QStringLiteral("a%1").arg(i), true)));
        QVERIFY(!queue.submit(1, job(QStringLiteral("a4"), true))); // one running, three waiting
        QVERIFY(queue.submit(2, job(QStringLiteral("b"), false)));
        QVERIFY(waitFor(2));
        QCOMPARE(ran, (QList<QString>{"a0", "b"}));
        std::thread opener([&] {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ran.size() >= 3; });
            open = true;
            changed.notify_all();
        });
        queue.stop();
        opener.join();
        QCOMPARE(ran.size(), 5);
        QVERIFY(ran.contains("a1 not run") && ran.contains("a3 not run"));
        QVERIFY(!queue.submit(2, job(QStringLiteral("late"), false)));
    }

    void mailMessage()
    {
        const QByteArray m =
            composeMail({"a@example.org", "b@example.org\r\nBcc: x@example.org", QStringLiteral("验证码"),
                         QStringLiteral("内容")},
                        QDateTime(QDate(2026, 3, 5), QTime(1, 2, 3), Qt::UTC), "id@corvanta");
        QVERIFY(m.startsWith("From: a@example.org\r\nTo: b@example.org  Bcc: x@example.org\r\n"));
        QVERIFY(
            m.contains("\r\nSubject: =?UTF-8?B?" + QStringLiteral("验证码").toUtf8().toBase64() + "?=\r\n"));
        QVERIFY(m.contains("\r\nDate: Thu, 05 Mar 2026 01:02:03 +0000\r\n"));
        QVERIFY(m.endsWith("\r\n\r\n" + QStringLiteral("内容").toUtf8().toBase64() + "\r\n"));
    }

    void routeTable()
    {
        QSet<QString> seen;
        for (const Route &r : routes()) {
            const QString key = QString::number(int(r.method)) + QLatin1String(r.path);
            QVERIFY2(!seen.contains(key), r.path); // one page per path and method
            seen.insert(key);
        }
        for (const char *page :
             {"checkpassword", "record",   "servertime",  "index",         "group",         "getteacher",
              "setteacher",    "setclass", "renameclass", "student",       "renamestudent", "setketi",
              "renameketi",    "getscale", "newscale",    "editscale",     "delscale",      "getscore",
              "editscore",     "delscore", "regteacher",  "checkusername", "getpswdcode",   "setpassword"})
            QVERIFY2(std::any_of(routes().cbegin(), routes().cend(),
                                 [&](const Route &r) {
                                     return QLatin1String(r.path) ==
                                            QStringLiteral("/score/%1.php").arg(QLatin1String(page));
                                 }),
                     page);
    }

    void demoNamesAreDistinct()
    {
        QSet<QString> names;
        for (int n = 0; n < 1000; ++n)
            names.insert(studentName(n));
        QCOMPARE(names.size(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestServerLogic)
#include "tst_ServerLogic.moc"
