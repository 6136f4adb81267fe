#pragma once

#include "store/book/ClsDataBase.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// Plain statements the tests measure the program against, guarded as the
// program's own are: a failure is reported with the procedure's name and
// statement line and never reaches the test.
namespace ContactOracle {

// Writes the name, the description and the given fields of the contact
// NameID, whatever it holds now; never changes its category. An identifier no
// row holds changes nothing and reports nothing.
void EditContact(const QString& Name, qint64 NameID, const QString& Desc, const FieldValues& Fields, Connection& Xcon);

// Every contact with SName inside its name, any field or its description, in
// the order of the list of every contact, standing on the first row; true
// when there is one. Names compare without regard to
// case; "%" and "_" match any run of characters and any one character. The
// search must find exactly these in the folded texts.
bool SearchName(const QString& SName, Recordset& Records, Connection& Xcon);

// Every contact one of whose texts (name, fields, description; already
// folded, every digit Latin) holds the phone number Typed as a user reads
// it: Typed is only digits and the separators " -./()+", a digit among them;
// a number in a text is such a run between other letters. Both are compared
// by their digits, and a number written "+98…" or "0098…" is also the same
// number written "0…". Empty when Typed is no number.
QList<qint64> SearchNumber(const QString& Typed, Connection& Xcon);

} // namespace ContactOracle
