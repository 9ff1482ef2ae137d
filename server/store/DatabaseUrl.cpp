#include "DatabaseUrl.h"

#include <QUrl>
#include <QUrlQuery>

namespace corvanta::server {

namespace {

std::optional<DatabaseUrl> postgresUrl(const QString &text, QString *error)
{
    auto fail = [error](const QString &why) {
        *error = QStringLiteral("--database: %1 (expected postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME)")
                     .arg(why);
        return std::nullopt;
    };
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return fail(QStringLiteral("not a valid address"));
    DatabaseUrl out;
    out.kind = DatabaseUrl::Kind::Postgres;
    out.user = url.userName(QUrl::FullyDecoded);
    out.password = url.password(QUrl::FullyDecoded);
    out.host = url.host(QUrl::FullyDecoded);
    out.databaseName = url.path(QUrl::FullyDecoded).mid(1);
    int port = url.port(-1);
    const QUrlQuery query(url);
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == u"host") {
            out.host = value;
        } else if (name == u"port") {
            bool ok = false;
            port = value.toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("port \"%1\" is not a number").arg(value));
        } else if (name == u"synchronous_commit") {
            static const QStringList known = {QStringLiteral("on"), QStringLiteral("off"),
                                              QStringLiteral("local"), QStringLiteral("remote_write"),
                                              QStringLiteral("remote_apply")};
            if (!known.contains(value))
                return fail(QStringLiteral("synchronous_commit must be one of %1").arg(known.join(u", ")));
            out.synchronousCommit = value;
        } else {
            return fail(QStringLiteral("unknown parameter \"%1\"").arg(name));
        }
    }
    if (port == 0 || port > 65535)
        return fail(QStringLiteral("port %1 is out of range").arg(port));
    if (port > 0)
        out.port = port;
    if (out.user.isEmpty())
        return fail(QStringLiteral("no user name"));
    if (out.host.isEmpty())
        return fail(QStringLiteral("no host"));
    if (out.databaseName.isEmpty() || out.databaseName.contains(u'/'))
        return fail(QStringLiteral("no database name"));
    if (out.password.isEmpty() && !url.password().isNull())
        return fail(QStringLiteral("empty password"));
    if (out.password.isEmpty())
        out.password = qEnvironmentVariable("PGPASSWORD");
    return out;
}

} // namespace

QString DatabaseUrl::displayName() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:") + path;
    const QString where = host.startsWith(u'/') ? QStringLiteral("socket %1 port %2").arg(host).arg(port)
                                                : QStringLiteral("%1:%2").arg(host).arg(port);
    return QStringLiteral("PostgreSQL at %1, database %2, user %3").arg(where, databaseName, user);
}

std::optional<DatabaseUrl> parseDatabaseUrl(const QString &text, QString *error)
{
    if (text.startsWith(u"sqlite:")) {
        DatabaseUrl out;
        out.path = text.mid(7);
        if (out.path.isEmpty()) {
            *error = QStringLiteral("--database: sqlite: needs a file path");
            return std::nullopt;
        }
        return out;
    }
    if (text.startsWith(u"postgresql://") || text.startsWith(u"postgres://"))
        return postgresUrl(text, error);
    *error = QStringLiteral("--database: \"%1\" is neither sqlite:PATH nor postgresql://...")
                 .arg(text.section(u'@', -1)); // never echo a password
    return std::nullopt;
}

} // namespace corvanta::server
