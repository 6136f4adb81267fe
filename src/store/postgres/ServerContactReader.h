#pragma once

#include "store/engine/ConnectionParts.h"
#include "store/engine/ContactReader.h"
#include "store/engine/Sql.h"
#include "store/postgres/ServerLogin.h"

#include <QByteArrayList>

#include <memory>

struct pg_conn;
struct pg_result;

// The search's reader of a phone book shared on a PostgreSQL server, on
// libpq itself rather than QSqlQuery. Contacts are read by COPY in its binary
// form: each text arrives as UTF-8 bytes with its length and is folded where
// it lies, with no QVariant or QString for each of 22 columns of every row.
// The connection is its own and logs in as the program's does (ServerLogin),
// with the password ServerPasswords holds for the account; one the server
// dropped is made again at the next read.
//
// The search before the texts are in memory runs on the server, in windows
// of IDs: each text is tested against a regular expression that finds, in
// any spelling that folds to it, exactly what the search statement finds in
// the folded text (see serverPattern in the .cpp), and a number typed is
// also found among the numbers of each text by another (serverNumberPattern).
// No function of the program's need be installed on the server.
class ServerContactReader final : public ContactReader
{
public:
    // Fails as ServerLogin says.
    explicit ServerContactReader(const ConnectionParts& Parts);
    ~ServerContactReader() override;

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
    struct ClearResult
    {
        void operator()(pg_result* Result) const;
    };
    using Result = std::unique_ptr<pg_result, ClearResult>;

    void reconnectIfDropped();
    [[noreturn]] void fail(const char* what) const;
    // Runs a statement with text values for $1, $2...; its rows in binary.
    Result query(const Sql& Statement, const QByteArrayList& Values = {});
    // The same in two halves: the statement sent, and its rows awaited.
    void send(const Sql& Statement, const QByteArrayList& Values);
    Result receive();
    // Runs "COPY (SELECT ID, <searched columns> ...) TO STDOUT (FORMAT
    // binary)" and adds each row read to Out.
    void copyContacts(const Sql& Select, std::vector<ContactText>& Out);
    // Runs a statement of ID and Name and adds a contact of each row to Out;
    // how many.
    std::size_t readFound(const Sql& Statement, const QByteArrayList& Values, std::vector<FoundContact>& Out);

    ServerLogin login_;
    pg_conn* connection_ = nullptr;
    // The book has the index of names in the order of their bytes that
    // ReadListHead reads through (a book brought up to date has it).
    bool namesInByteOrder_ = false;
};
