#pragma once

#include <QString>

#include <optional>

// The passwords of PostgreSQL phone books this program was given while it
// runs (from the keyring, or typed at start), kept in memory only and keyed by
// the server account (ConnectionParts::ServerAccount). Every connection to a
// server takes its password from here, so the search's own connection and a
// connection made again after the server restarted log in as the first did.
// Safe to use from any thread.
namespace ServerPasswords {

void Remember(const QString& Account, const QString& Password);
void Forget(const QString& Account);
std::optional<QString> Find(const QString& Account);

} // namespace ServerPasswords
