#pragma once

#include "store/book/ClsDataBase.h"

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

} // namespace ContactOracle
