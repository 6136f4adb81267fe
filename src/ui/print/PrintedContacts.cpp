/*
 * Gathers what a printed phone list is made of: the active field definitions, the category's
 * contacts in the list's order, and the head of the page. Read computes a sort key once per name,
 * sorts the keyed contacts with ListOrder::Before on key and ID, and then returns only the
 * contacts. Setup fills a PhoneListSetup from the caller's layout and fields, the settings'
 * company name and today's date.
 */
#include "ui/print/PrintedContacts.h"

#include "calendar/ClsConvertDate.h"
#include "formats/csv/ContactExport.h"
#include "settings/Settings.h"
#include "store/book/ContactColumns.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/Recordset.h"
#include "text/ListOrder.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PrintedContacts {

QList<FieldDefinition> ActiveFields(Connection& Xcon)
{
    QList<FieldDefinition> fields;
    // The fields keep the order FieldDefinitions::Read gives, with the inactive ones dropped.
    for (const FieldDefinition& field : FieldDefinitions::Read(Xcon))
        if (field.Active)
            fields << field;
    return fields;
}

QList<Contact> Read(const QString& Category, Connection& Xcon)
{
    Recordset records;
    ContactExport::ReadCategory(Category, records, Xcon);
    // Each contact with its place in the list: a category comes in the
    // database's order, and a server orders names that sort together by their
    // bytes.
    struct Placed
    {
        std::string key;
        Contact contact;
    };
    std::vector<Placed> placed;
    // A recordset that did not open leaves placed empty, so the result is an empty list rather
    // than a failure.
    if (records.IsOpen()) {
        const ContactColumns columns(records);
        for (; !records.EOF(); records.MoveNext()) {
            Contact contact = columns.At(records);
            const std::string utf8 = contact.Name.toStdString();
            // A null name is passed as std::nullopt rather than as a view of an empty string; utf8
            // is a named local so that the view stays valid for the call.
            placed.push_back({ListOrder::Key(contact.Name.isNull() ? std::nullopt
                                                                   : std::optional<std::string_view>(utf8)),
                              std::move(contact)});
        }
    }
    // The keys are ready before sorting, so no comparison converts a name; each contact's ID goes
    // to ListOrder::Before with its key.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return ListOrder::Before(a.key, a.contact.ID, b.key, b.contact.ID);
    });
    QList<Contact> contacts;
    contacts.reserve(qsizetype(placed.size()));
    for (Placed& one : placed)
        contacts << std::move(one.contact);
    return contacts;
}

PhoneListSetup Setup(const QString& Category, PhoneListLayout Layout, const QList<FieldDefinition>& Fields)
{
    PhoneListSetup setup;
    setup.Layout = Layout;
    setup.Fields = Fields;
    setup.Company = Settings::program().companyName();
    // Only the exact AllCategories text gets the bare title; any other category is appended after
    // " - ".
    setup.Category = Category == ContactExport::AllCategories ? QStringLiteral("فهرست تلفن")
                                                              : QStringLiteral("فهرست تلفن - ") + Category;
    setup.JalaliDate = ClsConvertDate().Mi2Sh(QDate::currentDate(), false);
    return setup;
}

} // namespace PrintedContacts
