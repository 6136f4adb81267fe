#pragma once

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

// The contacts of Category ("همه" for all) with their values of Fields, by
// name in the list's order.
QList<PrintedContact> Read(const QString& Category, const QList<FieldDefinition>& Fields, Connection& Xcon);

// Contacts read with the values of Read, keeping only those of Kept (some of
// Read, in their order).
QList<PrintedContact> Keep(QList<PrintedContact> Contacts, const QList<FieldDefinition>& Read,
                           const QList<FieldDefinition>& Kept);

// The list of Category printed today: the company name of the settings, the
// category in the head and today's Jalali date.
PhoneListSetup Setup(const QString& Category, PhoneListLayout Layout, const QList<FieldDefinition>& Fields);

} // namespace PrintedContacts
