#pragma once

#include <QString>

// The program's own SQL scripts of a new phone book, kept in its resources:
// "schema.sql" (the tables of a file), "schema-postgresql.sql" (the tables of
// a server, with the triggers that tell every desk of a change) and
// "seed.sql" (the field titles and the four everyday categories). They are
// not values: they run as they stand.
namespace BookScripts {
// The script Name; fails when the program lacks it.
QString Read(const QString& Name);
} // namespace BookScripts
