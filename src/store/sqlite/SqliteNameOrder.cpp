/*
 * Registers a one-argument SQL function on an SQLite connection that turns a name into its
 * collation key from NameCollation::SortKey, so statements order names by comparing those keys as
 * blobs. Install checks that the collation exists before registering the function.
 */
#include "store/sqlite/SqliteNameOrder.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"
#include "text/NameCollation.h"

#include <QString>

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace {

// persian_key(name): the name's collation key as a blob, which the engine
// sorts bytewise, as SortKey promises; no value stays no value.
void sortKeyForEngine(sqlite3_context* context, int, sqlite3_value** arguments)
{
    // A missing name gives NULL rather than the key of an empty text.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // The length comes from sqlite3_value_bytes, so a name holding a NUL byte reaches SortKey
    // whole instead of being cut at the NUL.
    const std::string key =
        NameCollation::SortKey(std::string_view(name, std::size_t(sqlite3_value_bytes(arguments[0]))));
    // SQLITE_TRANSIENT makes the engine copy the key, which is needed because key is destroyed
    // when the function returns.
    sqlite3_result_blob(context, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

} // namespace

void SqliteNameOrder::Install(sqlite3* Database)
{
    if (!NameCollation::Available())
        throw Failure(DataErrors::EngineFailed,
                      QStringLiteral("The Persian order of names is missing: ICU has no Persian collation."));
    // SQLITE_DETERMINISTIC tells the engine that equal names always give equal keys, so it may
    // reuse a result within a statement and allow the function in index expressions.
    if (sqlite3_create_function_v2(Database, NameCollation::SqlName, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &sortKeyForEngine, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw Failure(DataErrors::EngineFailed, QStringLiteral("The Persian order of names could not be set up: %1")
                                                    .arg(QString::fromUtf8(sqlite3_errmsg(Database))));
}
