/*
 * Holds a read-write SQLite handle on an existing file, used to run whole scripts with Run and
 * repeated inserts through Statement. Failures of opening, scripts, preparing and closing throw
 * the engine's message as a Failure. Statement::Step instead returns the message, so a caller can
 * record a refused row and go on. Close must come after every Statement is finalised.
 */
#include "store/sqlite/SqliteWriteConnection.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"

#include <QFile>

#include <sqlite3.h>

SqliteWriteConnection::SqliteWriteConnection(const QString& FilePath)
{
    // Without SQLITE_OPEN_CREATE a missing file fails instead of being made, and
    // SQLITE_OPEN_NOFOLLOW refuses a path that is a symbolic link.
    if (sqlite3_open_v2(QFile::encodeName(FilePath).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                        nullptr)
        != SQLITE_OK) {
        // The engine gives a handle even when it cannot open: its message,
        // then let it go.
        try {
            fail();
        } catch (...) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
}

SqliteWriteConnection::~SqliteWriteConnection()
{
    // After a successful Close db_ is null, and closing a null handle does nothing.
    sqlite3_close(db_);
}

void SqliteWriteConnection::fail() const
{
    throw Failure(DataErrors::EngineFailed,
                  db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory"));
}

void SqliteWriteConnection::Run(const QString& Statements)
{
    if (sqlite3_exec(db_, Statements.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

void SqliteWriteConnection::Close()
{
    // The engine refuses to close while statements remain unfinalised; db_ then stays set, so the
    // destructor tries again.
    if (sqlite3_close(db_) != SQLITE_OK)
        fail();
    db_ = nullptr;
}

SqliteWriteConnection::Statement::Statement(SqliteWriteConnection& Connection, const Sql& Text)
    : connection_(Connection)
{
    const QByteArray text = Text.Utf8();
    if (sqlite3_prepare_v2(Connection.db_, text.constData(), int(text.size()), &statement_, nullptr) != SQLITE_OK)
        Connection.fail();
}

SqliteWriteConnection::Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

QString SqliteWriteConnection::Statement::Step(const QVariantList& Values)
{
    // Reset and clear first so the statement runs again with fresh values; a parameter beyond
    // Values is bound NULL instead of keeping the previous row's value.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    for (int i = 0; i < Values.size(); ++i) {
        const QVariant& value = Values[i];
        if (value.isNull()) {
            sqlite3_bind_null(statement_, i + 1);
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                   || value.typeId() == QMetaType::Bool) {
            // A truth value binds as 0 or 1; every other non-null type, doubles included, binds as
            // its QString text.
            sqlite3_bind_int64(statement_, i + 1, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT copies the bytes because text is destroyed at the end of this
            // iteration.
            sqlite3_bind_text(statement_, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    // Any outcome other than done, a returned row included, gives the connection's last error
    // message.
    if (sqlite3_step(statement_) == SQLITE_DONE)
        return QString();
    return QString::fromUtf8(sqlite3_errmsg(connection_.db_));
}
