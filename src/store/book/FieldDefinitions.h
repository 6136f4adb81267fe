#pragma once

#include "store/engine/Schema.h"

#include <QList>

class Connection;

// The field definitions of a phone book, for the windows, the print and the
// vCard formats, which never read tblFieldName themselves.
namespace FieldDefinitions {

// The twenty fields as tblFieldName's one row defines them, in field order
// (ClsDataBase::GetAllFields), an alignment that is no number as -1; none
// when the table has no row or could not be read (which the read reported).
QList<FieldDefinition> Read(Connection& Xcon);

} // namespace FieldDefinitions
