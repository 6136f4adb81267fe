#include "store/book/Engines.h"

#include "base/Failure.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/postgres/ServerContactReader.h"
#include "store/sqlite/SqliteContactReader.h"

std::unique_ptr<ContactReader> Engines::OpenContactReader(const QString& ConnectionText)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    if (parts.IsServer())
        return std::make_unique<ServerContactReader>(parts);
    if (parts.Provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        throw Failure(
            DataErrors::ProviderNotFound,
            QStringLiteral("The search cannot read a phone book of the provider \"%1\".").arg(parts.Provider));
    return std::make_unique<SqliteContactReader>(parts.DataSource);
}
