#pragma once

#include "base/Failure.h"
#include "store/engine/ConnectionParts.h"

#include <QString>

class QSqlDatabase;
struct pg_conn;

// How the program logs in to the PostgreSQL server of a phone book, the same
// for the data store's connection (Qt's driver) and the search's reader
// (libpq): the host, port, database, user and SSL mode of the connection
// text, a five-second wait for the server, and the password given, else the
// one ServerPasswords holds for the account, else PostgreSQL's own ways
// (~/.pgpass, peer authentication, Kerberos). A login that fails says why in
// the data store's words.
class ServerLogin
{
public:
    // Fails with DataErrors::NoPhoneBook on a text that names no database,
    // ServerNotReached on an SSL mode libpq does not know or a port that is
    // not one.
    ServerLogin(const ConnectionParts& Parts, const QString& Password = {});

    const ConnectionParts& Parts() const { return parts_; }

    // Opens Db, a database of Qt's PostgreSQL driver, with the login; fails
    // as Refusal says.
    void Open(QSqlDatabase& Db) const;
    // Makes the connection of Db again with the same login; false when the
    // server does not take it.
    bool Reopen(QSqlDatabase& Db) const;
    // A connection of libpq's own, for Application; fails as Refusal says.
    pg_conn* Connect(const char* Application) const;
    // Whether the server of Parts takes connections, waiting up to two
    // seconds for its answer: for a watch off the window's thread.
    static bool ServerAnswers(const ConnectionParts& Parts);

private:
    // Why the login failed with the server's Message: the server does not
    // answer, it refused the login, or the database is not there.
    Failure refusal(const QString& Message) const;

    ConnectionParts parts_;
    QString password_;
};
