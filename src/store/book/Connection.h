#pragma once

#include "base/Failure.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/Engine.h"
#include "store/engine/Sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class UndoStep;

// One connection to a phone-book database, opened with a connection text:
// "Provider=SQLite;Data Source=<file>;..." for a phone-book file, or
// "Provider=PostgreSQL;Host=...;Database=...;User ID=..." for a phone book
// shared on a server (see ConnectionParts), each by its Engine, which
// Engines chooses from the text. Opening never creates a phone
// book: the file must exist and be an SQLite database, the server's database
// must hold the phone book's tables. A phone book that cannot be changed (a
// file nobody may write, or that this user may not write, or in a folder
// where the engine cannot write its journal; a server role that may only read
// the contacts, or a server that only reads) is opened read-only: reads work,
// and a write fails with DataErrors::ReadOnlyBook, in the user's words. A
// book of an older schema version is brought up to date when it is opened
// (Migration), one of a newer version is opened read-only. Every
// change is committed when its statement returns, unless the statements run
// in a transaction begun with Execute("BEGIN ...").
//
// On a server, the connection listens for the changes other desks make and
// passes them to its listeners; a connection the server dropped (restarted,
// or its process killed) is made again before the next statement, or by
// Reconnect, listening again, and its listeners hear that changes may have
// been missed meanwhile.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Fails, naming the provider or the file, on an unknown provider, a
    // missing file or a file that is not a database; the connection is then
    // closed. On a server it fails with DataErrors::ServerNotReached,
    // LoginRefused or NoPhoneBook. An earlier database of this connection is
    // let go first. A server's password is Password, else the one
    // ServerPasswords holds for the account, else PostgreSQL's own ways
    // (~/.pgpass, peer authentication, Kerberos).
    void Open(const QString& ConnectionText, const QString& UserID = {}, const QString& Password = {});
    bool IsOpen() const;
    // The phone book is shared on a PostgreSQL server.
    bool IsServer() const;
    // Nothing may be changed in the phone book: ReadOnlyReason says why, in
    // Persian; empty when it may be changed.
    bool ReadOnly() const { return !readOnlyReason_.isEmpty(); }
    QString ReadOnlyReason() const { return readOnlyReason_; }
    // The connection text the connection was last opened with.
    QString ConnectionText() const { return connectionText_; }
    // The user the connection logged in as; empty for a file.
    QString UserID() const { return db_.userName(); }
    // The connection text with which a reader of its own (the search's, the
    // export's, an import's) connects as this connection did: to the same
    // file, or to the same server database as the same user.
    QString ReaderConnectionText() const;

    // Runs a statement that changes data, with Values bound in order. A
    // change the book refuses because it cannot be written fails with
    // DataErrors::ReadOnlyBook (ReadOnlyReason and the engine's words).
    void Execute(const Sql& Statement, const QVariantList& Values = {});
    // A transaction over the statements that follow, until Commit or
    // Rollback; on a file with the write lock at once, so that no other
    // program's write comes between them.
    void Begin();
    // A transaction is open: one that Begin began, or a "BEGIN" run by
    // Execute.
    bool InTransaction() const;
    void Commit();
    void Rollback();
    // Runs an INSERT that ends in "RETURNING ID" (which both engines read
    // back), with Values bound in order: LastInsertID and RowsAffected then
    // tell what it added, nothing when it inserted no row.
    void Insert(const Sql& Statement, const QVariantList& Values);
    // The ID the last statement run by Execute or Insert gave a new row.
    qint64 LastInsertID() const { return lastInsertId_; }
    // The number of rows the last statement run by Execute or Insert changed.
    qint64 RowsAffected() const { return rowsAffected_; }

    // The file of the open database; empty on a server.
    QString FilePath() const { return filePath_; }

    // Who hears of changes (the phone book): Contact when a contact is added,
    // edited or deleted, through this connection (the data store notes it with
    // NoteContactChange) or, Elsewhere, at another desk; Definitions when another desk
    // changed the categories or the field titles, or this program did over a
    // connection of its own (an import notes it with NoteDefinitionsChange);
    // Reconnected when the connection was made again after the server dropped
    // it, so that changes may have been missed; OwnWrite when this program
    // starts (true) and ends (false) a write to the same book over a
    // connection of its own, whose commit a read left open on this one would
    // hold up.
    struct Listeners
    {
        std::function<void(qint64 ID, bool Elsewhere)> Contact;
        std::function<void()> Definitions;
        std::function<void()> Reconnected;
        std::function<void(bool Starting)> OwnWrite;
    };
    void SetListeners(Listeners Heard) { listeners_ = std::move(Heard); }
    void NoteContactChange(qint64 ID);
    void NoteDefinitionsChange();
    void NoteOwnWrite(bool Starting);

    // The open database, for result sets; never made again here: a reader
    // that wants a dropped server connection made again first asks
    // ReconnectIfDropped.
    const QSqlDatabase& Database() const { return db_; }
    // How statements run on the connection's engine.
    Engine::StatementRules Statements() const;

    // A server connection the server dropped and that is not made again yet;
    // asks nothing of the server.
    bool Dropped() const;
    // Makes a dropped server connection again, as the next statement would:
    // it listens again, and the listeners are told that changes may have
    // been missed. Fails with DataErrors::ServerNotReached while the server
    // does not answer.
    void Reconnect();
    // Reconnect when the server dropped the connection; the data store asks
    // it before each statement, so that a restart of the server costs the
    // statement nothing.
    void ReconnectIfDropped();
    // Whether the server of Parts takes connections. Waits up to two seconds
    // for its answer: for a watch off the window's thread.
    static bool ServerAnswers(const ConnectionParts& Parts);

    // A stamp of a phone-book file that changes when another connection
    // (another program) wrote to it: SQLite's data version. Never waits for
    // a lock: none while another connection writes, or on a server, whose
    // other desks' changes are heard instead.
    std::optional<qint64> ChangeStamp() const;

    // Who changes the book over this connection, in the change log and the
    // undo list: "user@host".
    static QString Desk();

private:
    friend class UndoStep;

    void Drop();
    void open(std::unique_ptr<Engine> Chosen, const ConnectionParts& Parts, const QString& Password);
    void heard(const QString& Notice) const;
    void bringUpToDate();
    // Opens the book only for reading, for Reason (in Persian).
    void refuseWrites(const QString& Reason);
    void nameDesk();
    Failure writeFailure(const Failure& Refused) const;
    void control(const QString& Statement);

    QString name_;
    std::unique_ptr<Engine> engine_;
    QSqlDatabase db_;
    QString filePath_;
    QString connectionText_;
    QString readOnlyReason_;
    qint64 lastInsertId_ = 0;
    qint64 rowsAffected_ = 0;
    Listeners listeners_;
    // The step of the undo list the statements belong to: it begins its
    // transaction before the first of them.
    UndoStep* step_ = nullptr;
};
