#pragma once

#include "store/engine/Engine.h"
#include "store/sqlite/SqliteWriteConnection.h"

// A phone book kept in a file of SQLite's ("Provider=SQLite;Data
// Source=<file>"). Opening never creates the file; a file this user cannot
// change (nobody may write it, this user may not, or the engine cannot write
// its journal in its folder) is opened read-only. Names are listed in the
// Persian order (SqliteNameOrder); a statement waits a while for another
// program's write to end.
class SqliteEngine final : public Engine
{
public:
    bool IsServer() const override { return false; }
    StatementRules Statements() const override { return {}; }
    Opened Open(QSqlDatabase& Db, const QString& Name, const ConnectionParts& Parts, const QString& Password,
                bool PhoneBookNeeded, std::function<void(const QString& Notice)> Heard) override;
    bool Dropped(const QSqlDatabase&) const override { return false; }
    void Reconnect(QSqlDatabase&) override {}
    // SQLite's data version of the file: it changes when another connection
    // (another program) wrote to the file. Never waits for a lock: none while
    // another connection writes.
    std::optional<qint64> ChangeStamp(const QSqlDatabase& Db) const override;
    std::optional<Failure> StoreFailure(const Failure& Refused) const override;
    void Probe(const ConnectionParts& Parts, const QString& Password) override;
    // Written beside its place and renamed into it once whole.
    QString Create(const ConnectionParts& Parts, const QString& Password) override;
    // Writes what a new phone book holds into Book, an empty database.
    static void FillNewBook(SqliteWriteConnection& Book);
    std::unique_ptr<ContactReader> OpenContactReader(const ConnectionParts& Parts) const override;
    std::unique_ptr<RowReader> OpenRowReader(const ConnectionParts& Parts, const char* Reader) const override;

    bool InTransaction(const QSqlDatabase& Db) const override;
    int BookVersion(const QSqlDatabase& Db) const override;
    void Migrate(const QSqlDatabase& Db, int Version) override;
};
