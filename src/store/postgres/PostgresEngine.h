#pragma once

#include "store/engine/Engine.h"
#include "store/postgres/ServerLogin.h"

#include <optional>

// A phone book shared on a PostgreSQL server ("Provider=PostgreSQL;Host=...;
// Database=...;User ID=..."), logged in to as ServerLogin says. A role that
// may only read the contacts, or a server that only reads, gives a read-only
// book. The connection listens for the changes other desks make; one the server
// dropped (restarted, or its process killed) is made again with the same
// login and listens again.
class PostgresEngine final : public Engine
{
public:
    bool IsServer() const override { return true; }
    StatementRules Statements() const override { return {.RefusesNul = true, .ReadsResultsWhole = true}; }
    Opened Open(QSqlDatabase& Db, const QString& Name, const ConnectionParts& Parts, const QString& Password,
                bool PhoneBookNeeded, std::function<void(const QString& Notice)> Heard) override;
    bool Dropped(const QSqlDatabase& Db) const override;
    void Reconnect(QSqlDatabase& Db) override;
    // None: other desks' changes are heard.
    std::optional<qint64> ChangeStamp(const QSqlDatabase&) const override { return std::nullopt; }
    std::optional<Failure> StoreFailure(const Failure& Refused) const override;
    void Probe(const ConnectionParts& Parts, const QString& Password) override;
    QString Create(const ConnectionParts& Parts, const QString& Password) override;
    std::unique_ptr<ContactReader> OpenContactReader(const ConnectionParts& Parts) const override;
    std::unique_ptr<RowReader> OpenRowReader(const ConnectionParts& Parts, const char* Reader) const override;

    bool InTransaction(const QSqlDatabase& Db) const override;
    int BookVersion(const QSqlDatabase& Db) const override;
    void Migrate(const QSqlDatabase& Db, int Version) override;

private:
    std::optional<ServerLogin> login_;
};
