#include "ui/print/PrintedContacts.h"

#include "calendar/ClsConvertDate.h"
#include "formats/csv/ContactExport.h"
#include "settings/Settings.h"
#include "store/book/ContactColumns.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/Recordset.h"
#include "text/NameCollation.h"

#include <QDate>

#include <algorithm>

namespace PrintedContacts {

QList<FieldDefinition> ActiveFields(Connection& Xcon)
{
    QList<FieldDefinition> fields;
    for (const FieldDefinition& field : FieldDefinitions::Read(Xcon))
        if (field.Active)
            fields << field;
    return fields;
}

QList<Contact> Read(const QString& Category, Connection& Xcon)
{
    Recordset records;
    ContactExport::ReadCategory(Category, records, Xcon);
    QList<QPair<std::string, Contact>> keyed;
    if (records.IsOpen()) {
        const ContactColumns columns(records);
        for (; !records.EOF(); records.MoveNext()) {
            Contact contact = columns.At(records);
            keyed.append({NameCollation::SortKey(contact.Name.toStdString()), contact});
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Contact> contacts;
    contacts.reserve(keyed.size());
    for (auto& [key, contact] : keyed)
        contacts << std::move(contact);
    return contacts;
}

PhoneListSetup Setup(const QString& Category, PhoneListLayout Layout, const QList<FieldDefinition>& Fields)
{
    PhoneListSetup setup;
    setup.Layout = Layout;
    setup.Fields = Fields;
    setup.Company = Settings::program().companyName();
    setup.Category = Category == ContactExport::AllCategories ? QStringLiteral("فهرست تلفن")
                                                              : QStringLiteral("فهرست تلفن - ") + Category;
    setup.JalaliDate = ClsConvertDate().Mi2Sh(QDate::currentDate(), false);
    return setup;
}

} // namespace PrintedContacts
