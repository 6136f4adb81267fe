#pragma once

#include "store/engine/ContactReader.h"

#include <QString>

#include <memory>

// Where the engine of a phone book is chosen from its connection text.
namespace Engines {
// The search's reader of the phone book that ConnectionText names: a file
// ("Provider=SQLite;Data Source=...") or a server ("Provider=PostgreSQL;..."),
// whose password comes from ServerPasswords. Fails on another provider.
std::unique_ptr<ContactReader> OpenContactReader(const QString& ConnectionText);
} // namespace Engines
