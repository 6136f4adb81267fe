#pragma once

#include <QString>
#include <QtGlobal>

class Connection;

// The rule of a merged contact's name: no two contacts of a phone book bear
// the same name. Names compare as the book's unique names do, and as
// the contact editor's checks (ClsDataBase::CheckFoundName and
// CheckFoundContactForEdit, guarded on the window's thread) compare them.
namespace NameRule {

// True when a contact other than Except (0: any contact) bears Name in the
// book on Xcon, one added earlier in the same transaction included.
// Unguarded: a failing read is its caller's.
bool Taken(const QString& Name, const Connection& Xcon, qint64 Except = 0);

} // namespace NameRule
