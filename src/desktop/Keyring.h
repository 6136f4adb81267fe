#pragma once

#include <QString>

// The desktop's keyring (the Secret Service: GNOME Keyring, KeePassXC...),
// where the password of a PostgreSQL phone book is kept between runs, under
// the service "phonebook" and the server account as key
// (ConnectionParts::ServerAccount). The keyring's own work runs on a thread
// of its own; each call waits for the answer a few seconds at most, keeping
// the caller's events (but not the user's input) flowing, so that a keyring
// that waits for a prompt nobody can see never holds the window up. A
// desktop without a keyring is told apart from a keyring that holds no
// password for the account and from one that did not answer in time, so that
// the caller can keep the password in memory only (ServerPasswords) instead
// and say so. The password itself is never logged and never falls back to a
// file.
namespace Keyring {

enum class State {
    Stored,      // the keyring holds the password (after Read and Write)
    NotStored,   // the keyring runs but holds no password for the account
    Unavailable, // no keyring runs, or it refused: nothing was read or kept
    NoAnswer     // the keyring did not answer in time; a Write or Forget may
                 // still be done by it later
};

struct Answer
{
    State Outcome = State::Unavailable;
    QString Password; // only when Outcome is Stored
    QString Reason;   // why the keyring did not answer, in the keyring's words
};

// The service name the passwords are filed under.
inline const QString Service = QStringLiteral("phonebook");

// How long a call waits for the keyring's answer, in milliseconds.
inline constexpr int AnswerWait = 5000;

// The password kept for Account.
Answer Read(const QString& Account);
// Keeps Password for Account, replacing an older one: Stored, Unavailable or
// NoAnswer.
Answer Write(const QString& Account, const QString& Password);
// Removes the password of Account: NotStored once none is kept (also when none
// was), Unavailable or NoAnswer.
Answer Forget(const QString& Account);

} // namespace Keyring
