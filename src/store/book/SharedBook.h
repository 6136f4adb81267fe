#pragma once

#include <QString>

// A phone book shared by an office on a PostgreSQL server, made once in an
// empty database: the three tables, the index on names, the row of field
// titles and the four everyday categories, with the triggers that tell every
// desk of a change, in one transaction, then the change log (Migration).
namespace SharedBook {

// Makes the phone book in the database that ConnectionText names and says in
// one line what it made. Fails, changing nothing, when the text names no
// server, the server cannot be reached or refuses the login, or the database
// already holds a phone book (or any of its tables).
QString Create(const QString& ConnectionText, const QString& Password = {});

} // namespace SharedBook
