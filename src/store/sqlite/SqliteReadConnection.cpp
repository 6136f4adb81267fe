/*
 * Wraps a raw SQLite handle opened read-only through a file URI, with prepared statements that
 * borrow it. Every failure goes through Fail, which turns the engine's last error into a Failure
 * naming the reader and the step. A statement keeps a reference to its connection, so it must be
 * destroyed before the connection.
 */
#include "store/sqlite/SqliteReadConnection.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"

#include <QUrl>

#include <sqlite3.h>

SqliteReadConnection::SqliteReadConnection(const QString& FilePath, const char* Reader) : reader_(Reader)
{
    // Encoding the path fully as a URI keeps characters such as spaces or '#' intact; "mode=ro"
    // together with SQLITE_OPEN_READONLY means the file is never created or written.
    QUrl uri = QUrl::fromLocalFile(FilePath);
    uri.setQuery(QStringLiteral("mode=ro"));
    const QByteArray name = uri.toString(QUrl::FullyEncoded).toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // The engine gives a handle even when it cannot open: its message,
        // then let it go.
        try {
            Fail("open");
        } catch (...) {
            sqlite3_close_v2(db_);
            throw;
        }
    }
    // A statement waits up to five seconds for another program's write lock before its step fails.
    sqlite3_busy_timeout(db_, 5000);
}

SqliteReadConnection::~SqliteReadConnection()
{
    // Closing a null handle does nothing, so this is harmless when the constructor never got a
    // handle.
    sqlite3_close_v2(db_);
}

void SqliteReadConnection::Fail(const char* What) const
{
    // A null handle means the engine could not allocate one, reported as out of memory;
    // SQLITE_CANTOPEN maps to FileNotFound and any other code to EngineFailed.
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    throw Failure(code == SQLITE_CANTOPEN ? DataErrors::FileNotFound : DataErrors::EngineFailed,
                  QStringLiteral("The %1 could not %2 the phone book: %3")
                      .arg(QLatin1String(reader_), QLatin1String(What), message));
}

SqliteReadConnection::Statement::Statement(const SqliteReadConnection& Connection, const Sql& Text)
    : connection_(Connection)
{
    const QByteArray text = Text.Utf8();
    if (sqlite3_prepare_v2(Connection.db_, text.constData(), int(text.size()), &statement_, nullptr) != SQLITE_OK)
        Connection.Fail("prepare");
}

SqliteReadConnection::Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

bool SqliteReadConnection::Statement::Step()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    // Any result other than a row or the end, such as busy after the timeout, throws with "read".
    if (result != SQLITE_DONE)
        connection_.Fail("read");
    return false;
}
