#include "ui/print/PrintedContacts.h"

#include "calendar/ClsConvertDate.h"
#include "formats/csv/ContactExport.h"
#include "settings/Settings.h"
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

QList<PrintedContact> Read(const QString& Category, const QList<FieldDefinition>& Fields, Connection& Xcon)
{
    Recordset records;
    ContactExport::ReadCategory(Category, records, Xcon);
    QList<QPair<std::string, PrintedContact>> keyed;
    if (records.IsOpen()) {
        const int name = records.ColumnIndex(Schema::Name);
        QList<int> columns;
        for (const FieldDefinition& field : Fields)
            columns << records.ColumnIndex(Schema::Field(field.Number));
        for (; !records.EOF(); records.MoveNext()) {
            PrintedContact contact{records.Value(name).toString(), {}};
            for (const int column : columns)
                contact.Values << records.Value(column).toString().trimmed();
            keyed.append({NameCollation::SortKey(contact.Name.toStdString()), contact});
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<PrintedContact> contacts;
    contacts.reserve(keyed.size());
    for (auto& [key, contact] : keyed)
        contacts << std::move(contact);
    return contacts;
}

QList<PrintedContact> Keep(QList<PrintedContact> Contacts, const QList<FieldDefinition>& Read,
                           const QList<FieldDefinition>& Kept)
{
    QList<qsizetype> columns;
    for (const FieldDefinition& field : Kept)
        for (qsizetype i = 0; i < Read.size(); ++i)
            if (Read[i].Number == field.Number)
                columns << i;
    for (PrintedContact& contact : Contacts) {
        QStringList values;
        for (const qsizetype column : columns)
            values << contact.Values.at(column);
        contact.Values = std::move(values);
    }
    return Contacts;
}

PhoneListSetup Setup(const QString& Category, PhoneListLayout Layout, const QList<FieldDefinition>& Fields)
{
    PhoneListSetup setup;
    setup.Layout = Layout;
    for (const FieldDefinition& field : Fields)
        setup.Titles << field.Title;
    setup.Company = Settings::program().companyName();
    setup.Category = Category == ContactExport::AllCategories ? QStringLiteral("فهرست تلفن")
                                                              : QStringLiteral("فهرست تلفن - ") + Category;
    setup.JalaliDate = ClsConvertDate().Mi2Sh(QDate::currentDate(), false);
    return setup;
}

} // namespace PrintedContacts
