#pragma once

#include "store/engine/ConnectionParts.h"
#include "store/engine/RowReader.h"
#include "store/postgres/ServerLogin.h"

#include <memory>

struct pg_conn;
struct pg_result;

// The rows of a phone book on a PostgreSQL server, read over a libpq
// connection of the reader's own (its password from ServerPasswords), one row
// at a time as the server sends them: a million contacts are never held at
// once. The server's texts are UTF-8, as Qt's driver reads them.
class ServerRowReader final : public RowReader
{
public:
    // Logs in for Reader ("export").
    ServerRowReader(const ConnectionParts& Parts, const char* Reader);
    ~ServerRowReader() override;

    void Run(const Sql& Statement, std::initializer_list<qint64> Values = {}) override;
    bool Next() override;
    std::optional<std::string_view> Text(int Column) override;
    qint64 Integer(int Column) override;

private:
    struct ClearResult
    {
        void operator()(pg_result* Result) const;
    };
    // Reads what is left of the statement's rows.
    void drain();
    // Fails with the engine's Message.
    [[noreturn]] void fail(const char* Message) const;

    ServerLogin login_;
    const char* reader_;
    pg_conn* connection_ = nullptr;
    std::unique_ptr<pg_result, ClearResult> row_;
    bool reading_ = false;
};
