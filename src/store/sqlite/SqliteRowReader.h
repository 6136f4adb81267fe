#pragma once

#include "store/engine/RowReader.h"
#include "store/sqlite/SqliteReadConnection.h"

#include <QString>

#include <memory>
#include <string>

// The rows of a phone-book file, read with SQLite's own interface. A text
// comes straight from the engine's UTF-8 bytes when Qt's driver would pass it
// on unchanged, else as Qt reads it.
class SqliteRowReader final : public RowReader
{
public:
    // Opens the file at FilePath read-only for Reader ("export").
    SqliteRowReader(const QString& FilePath, const char* Reader);

    void Run(const Sql& Statement, std::initializer_list<qint64> Values = {}) override;
    bool Next() override;
    std::optional<std::string_view> Text(int Column) override;
    qint64 Integer(int Column) override;

private:
    SqliteReadConnection book_;
    std::unique_ptr<SqliteReadConnection::Statement> statement_;
    std::string converted_;
};
