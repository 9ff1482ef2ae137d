#pragma once

#include <QString>

#include <optional>

namespace corvanta::server {

// Where the server keeps its data, as given by --database:
//   sqlite:PATH
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME
//   postgresql://USER@/DBNAME?host=/run/postgresql[&port=5432]   (a Unix socket folder)
//   ...?synchronous_commit=on                                     (see below)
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
    // PostgreSQL's synchronous_commit for the server's sessions. "off" by default: the same
    // promise as the SQLite default (a killed server process loses no answered change; a
    // crash of the database machine may take the last fraction of a second), at three times
    // the upload rate. "on" waits for the disk on every commit.
    QString synchronousCommit = QStringLiteral("off");

    // For messages: the address without its password.
    QString displayName() const;
};

// nullopt and *error when the text is neither form.
std::optional<DatabaseUrl> parseDatabaseUrl(const QString &text, QString *error);

} // namespace corvanta::server
