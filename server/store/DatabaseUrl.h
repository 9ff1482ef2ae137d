#pragma once

#include <QString>

#include <optional>

namespace corvanta::server {

// Where the server keeps its data, as given by --database:
//   sqlite:PATH
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME
//   postgresql://USER@/DBNAME?host=/run/postgresql[&port=5432]   (a Unix socket folder)
//   ...?synchronous_commit=off                                    (see below)
// Without a password in the address, PGPASSWORD supplies it (or libpq's own ~/.pgpass).
struct DatabaseUrl
{
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString path; // SQLite file
    QString user;
    QString password;
    QString host; // a name, an address, or a socket folder starting with '/'
    int port = 5432;
    QString databaseName;
    // PostgreSQL's synchronous_commit for the server's sessions. "on" by default: a change is
    // answered only once it is in PostgreSQL's log. With "off", a backend killed (out of
    // memory, a crash) makes PostgreSQL restart all of them and drop the last moment's
    // commits, which the tool was told were stored and has deleted.
    QString synchronousCommit = QStringLiteral("on");

    // For messages: the address without its password.
    QString displayName() const;
};

// nullopt and *error when the text is neither form.
std::optional<DatabaseUrl> parseDatabaseUrl(const QString &text, QString *error);

} // namespace corvanta::server
