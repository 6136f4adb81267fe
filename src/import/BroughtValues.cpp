#include "import/BroughtValues.h"

#include "text/PhoneDigits.h"
#include "text/SearchFold.h"

#include <QSet>

namespace BroughtValues {

namespace {

// The form two values compare in: the digits of a number, else the text in
// small letters with its spaces made single.
QString sameness(const QString& text)
{
    const std::string digits = PhoneDigits::Typed(SearchFold::Fold(text));
    if (!digits.empty())
        return QStringLiteral("#") + QString::fromStdString(digits);
    return text.simplified().toLower();
}

// The values Person holds: its fields, and its description's lines, each
// whole and without the title a merge put before it.
QSet<QString> held(const Contact& person)
{
    QSet<QString> values;
    for (const QString& field : person.Fields)
        if (!field.trimmed().isEmpty())
            values.insert(sameness(field));
    for (const QString& line : person.Description.split(QLatin1Char('\n'))) {
        values.insert(sameness(line));
        if (const qsizetype colon = line.indexOf(QStringLiteral(": ")); colon >= 0)
            values.insert(sameness(line.mid(colon + 2)));
    }
    return values;
}

// The empty active field Value goes into: its own, else the first of its
// kind; 0 when there is none.
int fieldFor(const Value& value, const Contact& into, const QList<FieldDefinition>& fields)
{
    const auto usable = [&](const FieldDefinition& field) {
        return field.Active && into.Fields[size_t(field.Number - 1)].trimmed().isEmpty();
    };
    for (const FieldDefinition& field : fields)
        if (field.Number == value.Field && usable(field))
            return field.Number;
    if (value.Kind == FieldTitleRules::Kind::Other)
        return 0;
    for (const FieldDefinition& field : fields)
        if (usable(field) && FieldTitleRules::KindOf(field.Title) == value.Kind)
            return field.Number;
    return 0;
}

} // namespace

QList<Value> ValuesOf(const ImportedContact& Contact, const QList<FieldDefinition>& Fields)
{
    QList<Value> values;
    for (int n = 1; n <= Schema::FieldCount; ++n) {
        const QString& text = Contact.Fields[size_t(n - 1)];
        if (text.trimmed().isEmpty())
            continue;
        const QString title = n <= Fields.size() ? Fields[n - 1].Title.trimmed() : QString();
        values.append({title, FieldTitleRules::KindOf(title), n, text});
    }
    for (const QString& line : Contact.Description.split(QLatin1Char('\n')))
        values.append({QString(), FieldTitleRules::Kind::Other, 0, line});
    return values;
}

QStringList Add(Contact& Into, const QList<Value>& Brought, const QList<FieldDefinition>& Fields)
{
    QSet<QString> has = held(Into);
    QStringList added;
    for (const Value& value : Brought) {
        const QString key = sameness(value.Text);
        if (value.Text.trimmed().isEmpty() || has.contains(key))
            continue;
        has.insert(key);
        const QString line = value.Title.isEmpty() ? value.Text : value.Title + QStringLiteral(": ") + value.Text;
        if (const int field = fieldFor(value, Into, Fields); field > 0)
            Into.Fields[size_t(field - 1)] = value.Text.simplified();
        else
            Into.Description += (Into.Description.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        added << line;
    }
    return added;
}

} // namespace BroughtValues
