// The server's logic in-process: request decoding, names and scores it accepts, the record
// file writer, options, database addresses, passwords, mail and the route table.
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
#include "TrustedProxies.h"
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
        CORVANTA_SKIP_WITHOUT_POSTGRES();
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
        QTest::newRow("proxies") << QStringList{"--trusted-proxy", "127.0.0.1, ::1,10.0.0.0/8"} << false << false << "";
        QTest::newRow("proxy by name")
            << QStringList{"--trusted-proxy", "localhost"} << false << false << "--trusted-proxy: \"localhost\"";
        QTest::newRow("proxy subnet too wide")
            << QStringList{"--trusted-proxy", "10.0.0.0/33"} << false << false << "--trusted-proxy";
        QTest::newRow("no proxy") << QStringList{"--trusted-proxy", ","} << false << false << "--trusted-proxy";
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

    // The client of a request: behind trusted proxies, the right-most X-Forwarded-For address
    // that is no trusted proxy; anything the client wrote on its left counts for nothing.
    void clientBehindProxies_data()
    {
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArrayList>("forwarded");
        QTest::addColumn<QString>("client");
        const QString local = "127.0.0.1", chain = "127.0.0.1,10.0.0.0/8";
        QTest::newRow("no proxies: header ignored") << "" << local << QByteArrayList{"198.51.100.1"} << local;
        QTest::newRow("peer not trusted") << local << "203.0.113.5" << QByteArrayList{"198.51.100.1"} << "203.0.113.5";
        QTest::newRow("nginx appended") << local << local << QByteArrayList{"198.51.100.1"} << "198.51.100.1";
        QTest::newRow("client's claim on the left")
            << local << local << QByteArrayList{"127.0.0.1, 10.9.9.9 ,198.51.100.1"} << "198.51.100.1";
        QTest::newRow("through two proxies")
            << chain << local << QByteArrayList{"198.51.100.1, 10.0.0.2"} << "198.51.100.1";
        QTest::newRow("every hop trusted") << chain << local << QByteArrayList{"10.0.0.3, 10.0.0.2"} << "10.0.0.3";
        QTest::newRow("no header") << local << local << QByteArrayList{} << local;
        QTest::newRow("no address on the right") << local << local << QByteArrayList{"198.51.100.1, unknown"} << local;
        QTest::newRow("no address behind a proxy") << chain << local << QByteArrayList{"junk, 10.0.0.2"} << "10.0.0.2";
        QTest::newRow("IPv6 in brackets") << local << local << QByteArrayList{"[2001:db8::1]:443"} << "2001:db8::1";
        QTest::newRow("IPv6 proxy") << "::1" << "::1" << QByteArrayList{"2001:db8::7"} << "2001:db8::7";
        QTest::newRow("IPv4 over an IPv6 socket")
            << local << "::ffff:127.0.0.1" << QByteArrayList{"::ffff:198.51.100.1"} << "198.51.100.1";
    }
    void clientBehindProxies()
    {
        QFETCH(QString, trusted);
        QFETCH(QString, peer);
        QFETCH(QByteArrayList, forwarded);
        QFETCH(QString, client);
        QString error;
        const TrustedProxies proxies =
            trusted.isEmpty() ? TrustedProxies() : TrustedProxies::parse(trusted, &error).value();
        QCOMPARE(proxies.clientOf(QHostAddress(peer), forwarded).toString(), client);
    }

    void usageNamesEveryOption()
    {
        const QString usage = serverUsage();
        QVERIFY(usage.startsWith("Usage: corvanta-server [options]\n"));
        for (const char *option : {"--listen", "--database", "--mail-dir", "--sendmail", "--mail-from",
                                   "--demo", "--help", "--version", "--trusted-proxy"})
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
