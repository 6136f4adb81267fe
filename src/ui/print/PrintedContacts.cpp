#include "ui/print/PrintedContacts.h"

#include "calendar/ClsConvertDate.h"
#include "formats/csv/ContactExport.h"
#include "formats/vcard/VCardExport.h"
#include "settings/Settings.h"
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
    for (const FieldDefinition& field : VCardExport::Fields(Xcon))
        if (field.Active)
            fields << field;
    return fields;
}

QList<PrintedContact> Read(const QString& Category, const QList<FieldDefinition>& Fields, Connection& Xcon)
{
    Recordset records;
    ContactExport::ReadCategory(Category, records, Xcon);
    // Each contact with its place in the list: a category comes in the
    // database's order, and a server orders names that sort together by their
    // bytes.
    struct Placed
    {
        std::string key;
        qint64 id;
        PrintedContact contact;
    };
    std::vector<Placed> placed;
    if (records.IsOpen()) {
        const int id = records.ColumnIndex(Schema::ID);
        const int name = records.ColumnIndex(Schema::Name);
        QList<int> columns;
        for (const FieldDefinition& field : Fields)
            columns << records.ColumnIndex(Schema::Field(field.Number));
        for (; !records.EOF(); records.MoveNext()) {
            const QVariant stored = records.Value(name);
            PrintedContact contact{stored.toString(), {}};
            for (const int column : columns)
                contact.Values << records.Value(column).toString().trimmed();
            const std::string utf8 = contact.Name.toStdString();
            placed.push_back({ListOrder::Key(stored.isNull() ? std::nullopt : std::optional<std::string_view>(utf8)),
                              records.Value(id).toLongLong(), std::move(contact)});
        }
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return ListOrder::Before(a.key, a.id, b.key, b.id); });
    QList<PrintedContact> contacts;
    contacts.reserve(qsizetype(placed.size()));
    for (Placed& contact : placed)
        contacts << std::move(contact.contact);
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
