#include "ServerOptions.h"

#include "DatabaseUrl.h"

namespace corvanta::server {

namespace {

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

} // namespace

QString sqlitePath(const QString &database)
{
    if (!database.startsWith(u"sqlite:"))
        return {};
    return database.mid(7);
}

bool parseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error)
{
    const QStringList valued = {QStringLiteral("--listen"),    QStringLiteral("--database"),
                                QStringLiteral("--mail-dir"),  QStringLiteral("--sendmail"),
                                QStringLiteral("--mail-from"), QStringLiteral("--bench-teacher")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool hasValue = false;
        const qsizetype eq = name.indexOf(u'=');
        if (name.startsWith(u"--") && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        if (name == u"--help" || name == u"-h") {
            options->help = true;
            continue;
        }
        if (name == u"--demo" && !hasValue) {
            options->demo = true;
            continue;
        }
        if (!valued.contains(name)) {
            *error = QStringLiteral("unknown option \"%1\" (see --help)").arg(arguments[i]);
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            value = arguments[++i];
        }
        if (name == u"--listen") {
            if (!parseListen(value, options, error))
                return false;
        } else if (name == u"--database") {
            if (!parseDatabaseUrl(value, error))
                return false;
            options->database = value;
        } else if (name == u"--mail-dir") {
            options->mailDir = value;
        } else if (name == u"--sendmail") {
            options->sendmail = value;
        } else if (name == u"--mail-from") {
            options->mailFrom = value;
        } else if (name == u"--bench-teacher") {
            options->benchTeacher = value;
        }
    }
    if (!options->mailDir.isEmpty() && !options->sendmail.isEmpty()) {
        *error = QStringLiteral("--mail-dir and --sendmail exclude each other");
        return false;
    }
    return true;
}

QString serverUsage()
{
    return QStringLiteral(
        "Usage: corvanta-server [options]\n"
        "The Corvanta score server: teachers' accounts, classes, students, topics, scales and\n"
        "scores, served to the corvanta tool over HTTP.\n"
        "\n"
        "Options:\n"
        "  --listen HOST:PORT     address to listen on (default 127.0.0.1:8080). Port 0 picks a\n"
        "                         free port. The first line on standard output is always\n"
        "                         \"listening on http://HOST:PORT\".\n"
        "  --database sqlite:PATH database (default sqlite:corvanta.db); the schema is created or\n"
        "                         migrated at start.\n"
        "  --database postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME\n"
        "                         a PostgreSQL database instead, which several server processes\n"
        "                         may share; postgresql://USER@/DBNAME?host=/SOCKET/FOLDER for a\n"
        "                         Unix socket. Without a password in the address, PGPASSWORD.\n"
        "                         Commits are not flushed one by one (synchronous_commit=off): a\n"
        "                         killed server loses nothing, a crash of the database machine\n"
        "                         may lose the last moment; add ?synchronous_commit=on to wait.\n"
        "  --mail-dir DIR         write every outgoing e-mail as one .eml file into DIR.\n"
        "  --sendmail \"COMMAND\"   pipe every outgoing e-mail to a sendmail-compatible command\n"
        "                         (run by /bin/sh, message on standard input).\n"
        "  --mail-from ADDRESS    sender address of the e-mails (default corvanta@localhost).\n"
        "  --demo                 add the demo teacher (account demo, password demo, operation\n"
        "                         password demo) with two classes and two topics when absent.\n"
        "  --help                 show this text.\n"
        "\n"
        "Without --mail-dir or --sendmail, check-code e-mails cannot be sent.\n"
        "Every request is logged on standard error, one line each.\n"
        "Exit status: 0 after a normal stop (SIGTERM, SIGINT), 2 on a bad option or a\n"
        "database that cannot be used, 1 when the address cannot be listened on.\n");
}

} // namespace corvanta::server
