#pragma once

#include "store/engine/Contact.h"
#include "store/engine/Schema.h"
#include "ui/print/PhoneListPainter.h"

#include <QList>
#include <QString>

class Connection;

// What the printed phone list of a category holds, for the print link and
// the command line alike.
namespace PrintedContacts {

// The fields a list may print: the active ones, in their order.
QList<FieldDefinition> ActiveFields(Connection& Xcon);

// The contacts of Category ("همه" for all), by name in the list's order.
QList<Contact> Read(const QString& Category, Connection& Xcon);

// The list of Category printed today with the values of Fields: the company
// name of the settings, the category in the head and today's Jalali date.
PhoneListSetup Setup(const QString& Category, PhoneListLayout Layout, const QList<FieldDefinition>& Fields);

} // namespace PrintedContacts
