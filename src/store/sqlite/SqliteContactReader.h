#pragma once

#include "store/engine/ContactReader.h"
#include "store/sqlite/SqliteReadConnection.h"

// The search's reader of a phone-book file, on SQLite's own interface rather
// than QSqlQuery: the bytes come as UTF-8 and are folded where they lie, with
// no QVariant or QString for each of 22 columns of every row. Opens the file
// read-only; the search before the texts are in memory runs the search
// statement over the texts folded by a function of this connection (fold),
// and looks for a number typed among their numbers by another (holds_number).
class SqliteContactReader final : public ContactReader
{
public:
    explicit SqliteContactReader(const QString& FilePath);
    ~SqliteContactReader() override;

    qint64 Count() override;
    qint64 ReadAfter(qint64 AfterID, int Limit, std::vector<ContactText>& Out) override;
    void ReadIDs(const std::vector<qint64>& IDs, std::vector<ContactText>& Out) override;
    bool Search(const QString& Text, bool All, const HitSink& Hit, const std::function<bool()>& KeepGoing) override;

protected:
    void ReadUnnamed(std::vector<FoundContact>& Out) override;
    void ReadNamed(const std::string& Name, std::vector<FoundContact>& Out) override;
    std::size_t ReadBeginningWith(const std::string& Prefix, std::size_t Limit,
                                  std::vector<FoundContact>& Out) override;
    std::optional<std::string> NextName(const std::string& Prefix, const std::string& From, bool Beyond) override;

private:
    static ContactText contactOf(sqlite3_stmt* row);
    // Adds a contact of each row of ID and Name to Out; how many.
    static std::size_t readFound(SqliteReadConnection::Statement& Rows, std::vector<FoundContact>& Out);

    SqliteReadConnection book_;
};
