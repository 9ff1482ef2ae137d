#include "ServerOptions.h"

#include "DatabaseUrl.h"

#include "core/AppConfig.h"

#include <QCommandLineParser>

namespace corvanta::server {

namespace {

const char *const kHiddenLimits[] = {
    "header-timeout",           "idle-timeout", "max-connections", "max-connections-per-address",
    "registrations-per-minute", "body-timeout", "heavy-threads"};

// What one account or one address may take of the server: option, help, least value, field.
struct AccountLimitOption
{
    const char *name;
    const char *help;
    qint64 least;
    qint64 ServerOptions::*field;
};
const AccountLimitOption kAccountLimits[] = {
    {"max-classes", "classes of one account (default 500).", 1, &ServerOptions::maxClasses},
    {"max-scores-per-account", "scores one account may keep (default 2000000); an upload past it is refused.",
     1, &ServerOptions::maxScoresPerAccount},
    {"max-note-chars",
     "characters of score notes one account may keep, all together (default 50000000).", 1,
     &ServerOptions::maxNoteCharsPerAccount},
    {"min-free-disk-mb",
     "uploads are refused, whole, while the disk of the SQLite database has less than N MiB free "
     "(default 256; 0: never).",
     0, &ServerOptions::minFreeDiskMb},
    {"registrations-per-day", "registrations from one address within a day (default 100).", 1,
     &ServerOptions::registrationsPerDay},
};

void addAccountLimitOptions(QCommandLineParser &parser)
{
    for (const AccountLimitOption &limit : kAccountLimits)
        parser.addOption({QLatin1String(limit.name), QLatin1String(limit.help), QStringLiteral("N")});
}

bool parseAccountLimits(const QCommandLineParser &parser, ServerOptions *options, QString *error)
{
    constexpr qint64 kMost = qint64(1) << 40;
    for (const AccountLimitOption &limit : kAccountLimits) {
        const QString name = QLatin1String(limit.name);
        if (!parser.isSet(name))
            continue;
        bool ok = false;
        const qint64 value = parser.value(name).toLongLong(&ok);
        if (!ok || value < limit.least || value > kMost) {
            *error = QStringLiteral("--%1: \"%2\" is not a number from %3 to %4")
                         .arg(name, parser.value(name))
                         .arg(limit.least)
                         .arg(kMost);
            return false;
        }
        options->*limit.field = value;
    }
    return true;
}

// Logs and backups: what an administrator of the service needs.
void addAdminOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("log-level"),
         QStringLiteral("what goes to standard error: error (failures, requests answered 5xx), warning "
                        "(also refused requests, 4xx) or info (every request; the default)."),
         QStringLiteral("LEVEL")},
        {QStringLiteral("backup"),
         QStringLiteral("copy the SQLite database of --database to FILE and end, also while a server "
                        "runs on it; the copy holds every change answered before it started."),
         QStringLiteral("FILE")},
        {QStringLiteral("restore"),
         QStringLiteral("put the copy FILE in the place of the SQLite database of --database and end "
                        "(the database replaced is kept as DATABASE.replaced-TIME); refused while a "
                        "server uses the database."),
         QStringLiteral("FILE")},
    });
}

// Behind a proxy, whose word on the client counts.
void addProxyOption(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("trusted-proxy"),
                      QStringLiteral("proxies in front of the server, such as nginx on this machine (127.0.0.1): "
                                     "addresses or ADDRESS/BITS, separated by commas. A request from one counts "
                                     "under the client its X-Forwarded-For names (lock-outs, limits per address, "
                                     "the log). Without it X-Forwarded-For is ignored."),
                      QStringLiteral("ADDRS")});
}

bool parseProxy(const QCommandLineParser &parser, ServerOptions *options, QString *error)
{
    if (!parser.isSet(QStringLiteral("trusted-proxy")))
        return true;
    std::optional<TrustedProxies> proxies =
        TrustedProxies::parse(parser.values(QStringLiteral("trusted-proxy")).join(u','), error);
    if (!proxies)
        return false;
    options->trustedProxies = std::move(*proxies);
    return true;
}

bool parseAdmin(const QCommandLineParser &parser, ServerOptions *options, QString *error)
{
    if (parser.isSet(QStringLiteral("log-level"))) {
        const QString name = parser.value(QStringLiteral("log-level"));
        const std::optional<LogLevel> level = logLevelNamed(name);
        if (!level) {
            *error = QStringLiteral("--log-level: \"%1\" is none of error, warning, info").arg(name);
            return false;
        }
        options->logLevel = *level;
    }
    options->backupTo = parser.value(QStringLiteral("backup"));
    options->restoreFrom = parser.value(QStringLiteral("restore"));
    if (!options->backupTo.isEmpty() && !options->restoreFrom.isEmpty()) {
        *error = QStringLiteral("--backup and --restore exclude each other");
        return false;
    }
    return true;
}

// The options, defined once for parsing and for --help.
void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "The Corvanta score server: teachers' accounts, classes, students, topics, scales and\n"
        "scores, served to the corvanta tool over HTTP."));
    parser.addOptions({
        {QStringLiteral("listen"),
         QStringLiteral(
             "address to listen on (default 127.0.0.1:8080). Port 0 picks a free port. The "
             "first line on standard output is always \"listening on http://HOST:PORT\" (https with "
             "--tls-cert)."),
         QStringLiteral("HOST:PORT")},
        {QStringLiteral("database"),
         QStringLiteral("database: sqlite:PATH (default sqlite:corvanta.db), or "
                        "postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME, a PostgreSQL database that "
                        "several server processes may share (postgresql://USER@/DBNAME?host=/SOCKET/FOLDER "
                        "for a Unix socket; without a password in the address, PGPASSWORD). The schema is "
                        "created or migrated at start. Every change is "
                        "answered once PostgreSQL has it in its log. ?synchronous_commit=off answers sooner "
                        "but risks scores: when any PostgreSQL process dies (out of memory, a crash, kill -9) "
                        "or the database machine fails, the last moment's answered uploads are lost for "
                        "good, because the tool deletes a score once the server said it was stored."),
         QStringLiteral("URL")},
        {QStringLiteral("mail-dir"), QStringLiteral("write every outgoing e-mail as one .eml file into DIR."),
         QStringLiteral("DIR")},
        {QStringLiteral("sendmail"),
         QStringLiteral("pipe every outgoing e-mail to a sendmail-compatible command (run by /bin/sh, "
                        "message on standard input)."),
         QStringLiteral("COMMAND")},
        {QStringLiteral("mail-from"),
         QStringLiteral("sender address of the e-mails (default corvanta@localhost)."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("demo"),
         QStringLiteral("add the demo teacher (account demo, password demo, operation password demo) "
                        "with two classes and two topics when absent.")},
        {QStringLiteral("threads"), QStringLiteral("request threads (default one per processor core)."),
         QStringLiteral("N")},
        {QStringLiteral("tls-cert"),
         QStringLiteral("serve HTTPS with this certificate (PEM; with its chain when a school's own "
                        "authority signed it). Needs --tls-key."),
         QStringLiteral("FILE")},
        {QStringLiteral("tls-key"), QStringLiteral("the certificate's private key (PEM, unencrypted)."),
         QStringLiteral("FILE")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this text.")},
        {QStringLiteral("version"), QStringLiteral("show the version.")},
    });
    QCommandLineOption bench(QStringLiteral("bench-teacher"),
                             QStringLiteral("add a large teacher for the benchmark."),
                             QStringLiteral("ACCOUNT"));
    bench.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(bench);
    addAdminOptions(parser);
    addAccountLimitOptions(parser);
    addProxyOption(parser);
    QCommandLineOption waitingReplies(QStringLiteral("max-waiting-reply-kb"),
                                      QStringLiteral("limit for tests."), QStringLiteral("N"));
    waitingReplies.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(waitingReplies);
    // The front's limits, shortened by the tests that prove them.
    for (const char *name : kHiddenLimits) {
        QCommandLineOption limit(QLatin1String(name), QStringLiteral("limit for tests."),
                                 QStringLiteral("N"));
        limit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(limit);
    }
}

bool parseCount(const QString &name, const QString &text, int min, int *value, QString *error)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < min || number > 100000) {
        *error = QStringLiteral("--%1: \"%2\" is not a number from %3 to 100000").arg(name, text).arg(min);
        return false;
    }
    *value = number;
    return true;
}

bool parseFront(const QCommandLineParser &parser, ServerOptions *options, QString *error)
{
    const std::pair<const char *, int ServerOptions::*> counts[] = {
        {"threads", &ServerOptions::threads},
        {kHiddenLimits[0], &ServerOptions::headerSeconds},
        {kHiddenLimits[1], &ServerOptions::idleSeconds},
        {kHiddenLimits[2], &ServerOptions::maxConnections},
        {kHiddenLimits[3], &ServerOptions::maxConnectionsPerAddress},
        {kHiddenLimits[4], &ServerOptions::registrationsPerMinute},
        {kHiddenLimits[5], &ServerOptions::bodySeconds},
        {kHiddenLimits[6], &ServerOptions::heavyThreads},
    };
    for (const auto &[name, field] : counts) {
        if (parser.isSet(QLatin1String(name)) &&
            !parseCount(QLatin1String(name), parser.value(QLatin1String(name)), 1, &(options->*field), error))
            return false;
    }
    options->tlsCertificateFile = parser.value(QStringLiteral("tls-cert"));
    options->tlsKeyFile = parser.value(QStringLiteral("tls-key"));
    if (options->tlsCertificateFile.isEmpty() != options->tlsKeyFile.isEmpty()) {
        *error = QStringLiteral("--tls-cert and --tls-key go together");
        return false;
    }
    return true;
}

// The parser's own messages do not name the fix; these do.
QString parseError(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString name = QLatin1String(unknown.first().size() > 1 ? "--" : "-") + unknown.first();
        return QStringLiteral("unknown option \"%1\" (see --help)").arg(name);
    }
    // Only a last argument can lack its value: any other takes the next one.
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    if (last.startsWith(u"--") && !last.contains(u'=') && !parser.isSet(QStringLiteral("help")))
        return QStringLiteral("%1 needs a value").arg(last);
    return parser.errorText();
}

bool parseListen(const QString &text, ServerOptions *options, QString *error)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        *error = QStringLiteral("--listen needs HOST:PORT, got \"%1\"").arg(text);
        return false;
    }
    QString hostText = text.left(colon);
    if (hostText.startsWith(u'[') && hostText.endsWith(u']'))
        hostText = hostText.mid(1, hostText.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535) {
        *error = QStringLiteral("--listen: \"%1\" is not a port number").arg(text.mid(colon + 1));
        return false;
    }
    QHostAddress host;
    if (hostText == u"localhost")
        host = QHostAddress(QHostAddress::LocalHost);
    else if (hostText == u"*")
        host = QHostAddress(QHostAddress::Any);
    else if (!host.setAddress(hostText)) {
        *error = QStringLiteral("--listen: \"%1\" is not an IP address").arg(hostText);
        return false;
    }
    options->host = host;
    options->port = static_cast<quint16>(port);
    return true;
}

bool parseDatabase(const QString &text, ServerOptions *options, QString *error)
{
    if (!parseDatabaseUrl(text, error))
        return false;
    options->database = text;
    return true;
}

} // namespace

bool parseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments)) {
        *error = parseError(parser, arguments);
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\" (see --help)")
                     .arg(parser.positionalArguments().first());
        return false;
    }
    const auto value = [&](const char *name) { return parser.value(QLatin1String(name)); };
    const auto isSet = [&](const char *name) { return parser.isSet(QLatin1String(name)); };
    if (isSet("listen") && !parseListen(value("listen"), options, error))
        return false;
    if (isSet("database") && !parseDatabase(value("database"), options, error))
        return false;
    for (const auto &[name, field] :
         {std::pair("mail-dir", &ServerOptions::mailDir), std::pair("sendmail", &ServerOptions::sendmail),
          std::pair("mail-from", &ServerOptions::mailFrom),
          std::pair("bench-teacher", &ServerOptions::benchTeacher)}) {
        if (isSet(name))
            options->*field = value(name);
    }
    if (!parseFront(parser, options, error))
        return false;
    if (!parseAdmin(parser, options, error) || !parseAccountLimits(parser, options, error) ||
        !parseProxy(parser, options, error))
        return false;
    if (isSet("max-waiting-reply-kb") &&
        !parseCount(QStringLiteral("max-waiting-reply-kb"), value("max-waiting-reply-kb"), 1,
                    &options->maxWaitingReplyKb, error))
        return false;
    options->demo = isSet("demo");
    options->help = isSet("help");
    options->version = isSet("version");
    if (!options->mailDir.isEmpty() && !options->sendmail.isEmpty()) {
        *error = QStringLiteral("--mail-dir and --sendmail exclude each other");
        return false;
    }
    return true;
}

QString serverUsage()
{
    QCommandLineParser parser;
    addOptions(parser);
    QString text = parser.helpText();
    // The parser names the program by the path it was started with.
    text = QStringLiteral("Usage: corvanta-server [options]") + text.mid(text.indexOf(u'\n'));
    return text +
           QStringLiteral("\n"
                          "Without --mail-dir or --sendmail, check-code e-mails cannot be sent.\n"
                          "Every request is logged on standard error, one line each: time, client\n"
                          "address, method, path (password and check-code values left out), account,\n"
                          "outcome, status, bytes and milliseconds taken.\n"
                          "Limits per request: request line and headers 16 KiB (status 431), body 1 MiB\n"
                          "(413), query 8 KiB (414); the headers within 10 s of connecting and the body\n"
                          "within 20 s more, kept-alive connections closed after 30 s without a request,\n"
                          "a reply taken within 60 s. At most 1000 connections, 128 from one address: when\n"
                          "they are taken, a new connection pushes out the one that has waited longest for\n"
                          "its client. Pages that read a whole class run apart, two per account at once\n"
                          "(more wait, beyond eight 503 with Retry-After). 10 registrations a minute from\n"
                          "one address.\n"
                          "Five wrong passwords within 10 minutes lock the address they came from out of\n"
                          "that account for 10 minutes; 20 from all addresses pause the account's checks for\n"
                          "a minute. Passwords are kept only as salted PBKDF2 hashes.\n"
                          "Exit status: 0 after a normal stop (SIGTERM, SIGINT), 2 on a bad option or a\n"
                          "database that cannot be used, 1 when the address cannot be listened on.\n");
}

QString serverVersion()
{
    return QStringLiteral("corvanta-server ") + programVersionText();
}

} // namespace corvanta::server
