#pragma once

#include "formats/csv/ImportedContact.h"
#include "formats/vcard/FieldTitleRules.h"
#include "store/engine/Contact.h"
#include "store/engine/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an imported contact brings to the contact of its name in the book,
// when the person chose to add it there rather than skip it. Nothing is
// overwritten: each value the contact lacks goes into its own field when that
// is empty, else into an empty active field of the same kind (a second mobile
// into an empty mobile field), else into the description as "title: value".
// A value the contact has already, in a field or in its description, is not
// added again: numbers compare by their digits (PhoneDigits: "0912 345 6789"
// and "+98 912-345-6789" are one), other values by their text in small
// letters.
namespace BroughtValues {

struct Value
{
    QString Title; // heads the value in the description; empty for a line of it
    FieldTitleRules::Kind Kind = FieldTitleRules::Kind::Other;
    int Field = 0; // the field it was read into; 0 for the description
    QString Text;
};

// The values of a contact read into the book's fields (an export file, an
// Access book): each field's under its title in Fields, then each line of
// the description.
QList<Value> ValuesOf(const ImportedContact& Contact, const QList<FieldDefinition>& Fields);

// Adds to Into what Brought has that it lacks; each value added, as
// "title: value", in the order given.
QStringList Add(Contact& Into, const QList<Value>& Brought, const QList<FieldDefinition>& Fields);

} // namespace BroughtValues
