#pragma once

#include "store/engine/Sql.h"

#include <QtGlobal>

#include <initializer_list>
#include <optional>
#include <string_view>

// A read-only connection of one's own to a phone book, for work that reads
// every contact off the window's thread (the export): the rows of a
// statement one after another, each value as the UTF-8 text the program
// reads through Qt's driver, with no QVariant or QString for each. Two forms:
// SqliteRowReader reads a phone-book file, ServerRowReader a phone book on a
// PostgreSQL server. Fails with the engine's error, naming the reader.
class RowReader
{
public:
    virtual ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Runs Statement, its values written $1, $2... and given in Values; the
    // rows are then read with Next. The rows of a statement run before are
    // dropped.
    virtual void Run(const Sql& Statement, std::initializer_list<qint64> Values = {}) = 0;
    // Moves to the next row: false after the last.
    virtual bool Next() = 0;
    // The value of the row's Column (from 0), as the program reads it; none
    // for a column without value. Valid until the next call.
    virtual std::optional<std::string_view> Text(int Column) = 0;
    // The whole number in the row's Column.
    virtual qint64 Integer(int Column) = 0;

protected:
    RowReader() = default;
};
