/*
 * Chooses a phone book's engine from its parsed connection text and sends each operation through
 * that engine. Every entry point parses the text afresh and asks For. For picks SQLite by provider
 * name, otherwise a server when the parts name one, and fails with ProviderNotFound in any other
 * case. Probe and Create refuse a password written in the text before the engine runs. Create then
 * opens the new book as a Connection.
 */
#include "store/book/Engines.h"

#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/engine/DataErrors.h"
#include "store/postgres/PostgresEngine.h"
#include "store/sqlite/SqliteEngine.h"

std::unique_ptr<Engine> Engines::For(const ConnectionParts& Parts)
{
    // Compared case-insensitively and tested before IsServer, so "sqlite" also picks the file
    // engine.
    if (Parts.Provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SqliteEngine>();
    if (Parts.IsServer())
        return std::make_unique<PostgresEngine>();
    throw Failure(DataErrors::ProviderNotFound,
                  QStringLiteral("The database provider \"%1\" is not supported; the phone book opens SQLite "
                                 "databases (Provider=SQLite) and PostgreSQL servers (Provider=PostgreSQL).")
                      .arg(Parts.Provider));
}

void Engines::Probe(const QString& ConnectionText, const QString& Password)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    const std::unique_ptr<Engine> engine = For(parts);
    // Runs after For, so an unsupported provider is reported first.
    parts.RefuseWrittenPassword();
    engine->Probe(parts, Password);
}

std::unique_ptr<ContactReader> Engines::OpenContactReader(const QString& ConnectionText)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    return For(parts)->OpenContactReader(parts);
}

std::unique_ptr<RowReader> Engines::OpenRowReader(const QString& ConnectionText, const char* Reader)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    return For(parts)->OpenRowReader(parts, Reader);
}

QString Engines::Create(const QString& ConnectionText, const QString& Password)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    const std::unique_ptr<Engine> engine = For(parts);
    parts.RefuseWrittenPassword();
    const QString made = engine->Create(parts, Password);
    // Opened as a phone book, the new book is brought up to this program's
    // version: its change log is made.
    Connection book;
    // Opened with no user and the same Password. A failure here propagates even though the engine
    // already made the book.
    book.Open(ConnectionText, {}, Password);
    return made;
}
