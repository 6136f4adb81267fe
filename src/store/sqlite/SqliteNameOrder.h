#pragma once

struct sqlite3;

// The Persian order of names (NameCollation) in an SQLite connection's
// statements.
namespace SqliteNameOrder {
// Lets the statements of Database use persian_key (NameCollation::SqlName).
// The function lives in the connection, never in the file, so the file stays
// readable by every SQLite program. Fails when the collation is missing.
void Install(sqlite3* Database);
} // namespace SqliteNameOrder
