#pragma once

#include <QString>
#include <QtGlobal>

class Connection;

// The one rule of a contact's name, for the contact editor and every import:
// no two contacts of a phone book bear the same name. Names compare as the
// book's unique names do, without regard to case.
namespace NameRule {

// True when a contact other than Except (0: any contact) bears Name in the
// book on Xcon, one added earlier in the same transaction included.
// Unguarded: a failing read is its caller's.
bool Taken(const QString& Name, const Connection& Xcon, qint64 Except = 0);

} // namespace NameRule
