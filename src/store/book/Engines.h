#pragma once

#include "store/engine/ConnectionParts.h"
#include "store/engine/ContactReader.h"
#include "store/engine/Engine.h"
#include "store/engine/RowReader.h"

#include <QString>

#include <memory>

// Where the engine of a phone book is chosen from its connection text: a
// file ("Provider=SQLite;Data Source=...") or a server
// ("Provider=PostgreSQL;..."). Another engine is one more line here.
namespace Engines {
// The engine of the provider Parts names; fails on another provider.
std::unique_ptr<Engine> For(const ConnectionParts& Parts);
// The search's reader of the phone book that ConnectionText names; a
// server's password comes from ServerPasswords.
std::unique_ptr<ContactReader> OpenContactReader(const QString& ConnectionText);
// Looks at the phone book of ConnectionText as the connection dialog tests
// it, logging in to a server with Password (else as a connection does),
// changing nothing: fails as Connection::Open does, with
// DataErrors::DamagedFile for a file that is no database and NoPhoneBook for
// a database that holds no phone book.
void Probe(const QString& ConnectionText, const QString& Password);
// Makes a new phone book where ConnectionText names, logging in to a server
// with Password (else as a connection does), at this program's version;
// says in one line what it made.
QString Create(const QString& ConnectionText, const QString& Password = {});
// A reader of the rows of the phone book that ConnectionText names, for
// Reader ("export"); a server's password comes from ServerPasswords.
std::unique_ptr<RowReader> OpenRowReader(const QString& ConnectionText, const char* Reader);
} // namespace Engines
