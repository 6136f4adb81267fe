#pragma once

#include "store/engine/Sql.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// A read-only connection of one's own to a phone-book file, on SQLite's own
// interface rather than QSqlQuery, for work that reads every contact off the
// window's thread (the search's reader, the export): the values come as the
// engine's UTF-8 bytes, with no QVariant or QString for each. A failure names
// who was reading: "The search could not read the phone book: ...".
class SqliteReadConnection
{
public:
    // Opens the file at FilePath read-only for Reader ("search", "export");
    // fails with the engine's reason.
    SqliteReadConnection(const QString& FilePath, const char* Reader);
    ~SqliteReadConnection();
    SqliteReadConnection(const SqliteReadConnection&) = delete;
    SqliteReadConnection& operator=(const SqliteReadConnection&) = delete;

    sqlite3* Handle() const { return db_; }
    // Fails with the engine's last error: What (open, prepare, read) could not be done.
    [[noreturn]] void Fail(const char* What) const;

    // A prepared statement of the connection, finalised when it goes.
    class Statement
    {
    public:
        Statement(const SqliteReadConnection& Connection, const Sql& Text);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        // True on a row, false at the end.
        bool Step();
        sqlite3_stmt* Get() const { return statement_; }

    private:
        const SqliteReadConnection& connection_;
        sqlite3_stmt* statement_ = nullptr;
    };

private:
    sqlite3* db_ = nullptr;
    const char* reader_;
};
