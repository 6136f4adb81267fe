#pragma once

#include "store/engine/Sql.h"

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A connection of one's own that fills a new phone-book file, on SQLite's
// own interface rather than QSqlQuery: for work that writes many rows and
// tells a row the engine refuses apart from a file that cannot be written
// (the conversion of an old book). Opens an existing file read-write and
// never follows a symbolic link. A failure carries the engine's words.
class SqliteWriteConnection
{
public:
    explicit SqliteWriteConnection(const QString& FilePath);
    ~SqliteWriteConnection();
    SqliteWriteConnection(const SqliteWriteConnection&) = delete;
    SqliteWriteConnection& operator=(const SqliteWriteConnection&) = delete;

    // Runs statements that take no values (a script).
    void Run(const QString& Statements);

    // A prepared statement of the connection, finalised when it goes.
    class Statement
    {
    public:
        Statement(SqliteWriteConnection& Connection, const Sql& Text);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        // Runs the statement with Values bound in order (whole numbers and
        // truth values as integers, others as text): the engine's reason
        // when it refuses them, empty when done.
        QString Step(const QVariantList& Values);

    private:
        SqliteWriteConnection& connection_;
        sqlite3_stmt* statement_ = nullptr;
    };

    // Closes the file; fails when the engine cannot finish it. Every
    // statement must be gone first.
    void Close();

private:
    [[noreturn]] void fail() const;

    sqlite3* db_ = nullptr;
};
