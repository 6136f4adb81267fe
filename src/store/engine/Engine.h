#pragma once

#include "base/Failure.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/ContactReader.h"
#include "store/engine/RowReader.h"

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// What differs between the engines a phone book is kept in: a file of
// SQLite's (SqliteEngine) or a database on a PostgreSQL server
// (PostgresEngine). The engine of a connection text is chosen in one place,
// Engines; one engine serves one connection of the data store, and opens
// nothing of its own but the readers (the search's, the export's), the
// connection dialog's probe and the making of a new book.
class Engine
{
public:
    // How the data store's statements run on the engine.
    struct StatementRules
    {
        // A text with a NUL character is refused before its statement runs:
        // the engine cannot keep one.
        bool RefusesNul = false;
        // Each result is read whole when its statement runs: the engine's
        // driver keeps only one result open on a connection while it reads
        // it row by row, and the data store keeps results open while it runs
        // the next statement.
        bool ReadsResultsWhole = false;
    };

    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The phone book is shared on a server: other desks change it, and it has
    // no file.
    virtual bool IsServer() const = 0;
    virtual StatementRules Statements() const = 0;

    // What opening found: the file of the phone book (empty on a server), and
    // why nothing may be changed in it, in Persian (empty when it may be).
    struct Opened
    {
        QString FilePath;
        QString ReadOnlyReason;
    };
    // Opens the phone book of Parts (the database need not hold one when
    // PhoneBookNeeded is false) as the database Db, added under its
    // connection's name, logging in with Password. Heard is given each notice
    // of a change another desk made. Fails in the data store's words; Db may
    // then be left added but closed.
    virtual Opened Open(QSqlDatabase& Db, const QString& Name, const ConnectionParts& Parts, const QString& Password,
                        bool PhoneBookNeeded, std::function<void(const QString& Notice)> Heard) = 0;
    // The database of an open connection was dropped by its server and is
    // not made again yet; asks nothing of the server.
    virtual bool Dropped(const QSqlDatabase& Db) const = 0;
    // Makes the database of an open connection again, listening again.
    // Fails with DataErrors::ServerNotReached while the server does not
    // answer.
    virtual void Reconnect(QSqlDatabase& Db) = 0;
    // A stamp that changes when another program changed the phone book;
    // none when it cannot be told without waiting, or the engine tells
    // changes otherwise (Heard).
    virtual std::optional<qint64> ChangeStamp(const QSqlDatabase& Db) const = 0;
    // The data store's failure for a change the engine refused with Refused
    // (its own number and words): DataErrors::ReadOnlyBook for a book that
    // cannot be written, CategoryGone for a row whose category is gone; none
    // for the engine's other refusals.
    virtual std::optional<Failure> StoreFailure(const Failure& Refused) const = 0;

    // Looks at the phone book of Parts as the connection dialog tests it,
    // logging in with Password, changing nothing and keeping nothing open:
    // fails as Open does, with DataErrors::DamagedFile for a file that is no
    // database and NoPhoneBook for a database that holds no phone book.
    virtual void Probe(const ConnectionParts& Parts, const QString& Password) = 0;

    // Makes a new phone book where Parts names, logging in with Password: the
    // three tables, the index on names, the row of field titles and the four
    // everyday categories, all of it or nothing. Says in one line what it
    // made. Fails, changing nothing, when the place cannot be reached or
    // written, or already holds a phone book (a file of that name, or any of
    // a phone book's tables in the database).
    virtual QString Create(const ConnectionParts& Parts, const QString& Password) = 0;

    // The search's reader of the phone book of Parts, a connection of its own.
    virtual std::unique_ptr<ContactReader> OpenContactReader(const ConnectionParts& Parts) const = 0;
    // A reader of the rows of the phone book of Parts for Reader ("export"),
    // a connection of its own.
    virtual std::unique_ptr<RowReader> OpenRowReader(const ConnectionParts& Parts, const char* Reader) const = 0;

    // A transaction is open on the database of an open connection.
    virtual bool InTransaction(const QSqlDatabase& Db) const = 0;

    // The schema version of a phone book (Migration): 0 for a book made
    // before its change log.
    virtual int BookVersion(const QSqlDatabase& Db) const = 0;
    // Brings the book up to Version with the engine's own script of the
    // change log (BookScripts), inside the transaction the caller began.
    virtual void Migrate(const QSqlDatabase& Db, int Version) = 0;

protected:
    Engine() = default;
};
