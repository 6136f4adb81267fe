#pragma once

#include <QString>

// The desktop's keyring (the Secret Service: GNOME Keyring, KeePassXC...),
// where the password of a PostgreSQL phone book is kept between runs, under
// the service "phonebook" and the server account as key
// (ConnectionParts::ServerAccount). Each call waits for the keyring's answer.
// A desktop without a keyring is told apart from a keyring that holds no
// password for the account, so that the caller can keep the password in
// memory only (ServerPasswords) instead. The password itself is never logged
// and never falls back to a file.
namespace Keyring {

enum class State {
    Stored,     // the keyring holds the password (after Read and Write)
    NotStored,  // the keyring runs but holds no password for the account
    Unavailable // no keyring answers, or it refused: nothing was read or kept
};

struct Answer
{
    State Outcome = State::Unavailable;
    QString Password; // only when Outcome is Stored
    QString Reason;   // why the keyring did not answer, in the keyring's words
};

// The service name the passwords are filed under.
inline const QString Service = QStringLiteral("phonebook");

// The password kept for Account.
Answer Read(const QString& Account);
// Keeps Password for Account, replacing an older one: Stored, or Unavailable.
Answer Write(const QString& Account, const QString& Password);
// Removes the password of Account: NotStored once none is kept (also when none
// was), or Unavailable.
Answer Forget(const QString& Account);

} // namespace Keyring
