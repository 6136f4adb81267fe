/*
 * Turns parsed vCard cards into contacts, each with a name, a note and a list of values. Every
 * value is tagged with a source key built from its property name, its telling types and any Apple
 * label. The distinct keys are collected in sources_ in the order they first appear.
 * DefaultMapping proposes a phone book field, or ToDescription, for each source. Place applies
 * such a mapping to one contact, filling each field once and sending the rest to the description.
 * Write adds every contact through ContactImport::Adder and counts the ones added, refused and
 * nameless.
 */
#include "data/VCardImport.h"

#include "data/Birthday.h"
#include "data/ContactImport.h"
#include "data/FieldTitleRules.h"
#include "data/Statement.h"
#include "data/VCardWriter.h"

#include <QSet>

namespace {

// Properties that hold no data of the contact's own (or only repeat another
// property, as LABEL repeats ADR).
bool isBookkeeping(const QString& name)
{
    // FN and N are listed because nameOf takes the name from them. NOTE is listed too, although
    // add collects notes before it asks here.
    static const QSet<QString> names{
        QStringLiteral("PRODID"), QStringLiteral("REV"), QStringLiteral("UID"), QStringLiteral("X-ABUID"),
        QStringLiteral("X-ABADR"), QStringLiteral("X-ABSHOWAS"), QStringLiteral("LABEL"), QStringLiteral("CLASS"),
        QStringLiteral("KIND"), QStringLiteral("SOURCE"), QStringLiteral("NAME"), QStringLiteral("PROFILE"),
        QStringLiteral("MAILER"), QStringLiteral("SORT-STRING"), QStringLiteral("X-ABLABEL"),
        QStringLiteral("X-MS-OL-DEFAULT-POSTAL-ADDRESS"), QStringLiteral("FN"), QStringLiteral("N"),
        QStringLiteral("NOTE")};
    return names.contains(name);
}

// "_$!<HomePage>!$_", as Apple writes its own labels, is "HomePage".
QString cleanLabel(QString label)
{
    // Example: "_$!<Mobile>!$_" has 14 characters, and mid(4, 6) leaves "Mobile".
    if (label.startsWith(QLatin1String("_$!<")) && label.endsWith(QLatin1String(">!$_")))
        label = label.mid(4, label.size() - 8);
    return label.simplified();
}

QString joinedComponents(const VCardProperty& property, const QString& separator)
{
    QStringList parts;
    // Blank components are dropped so that empty slots add no separators. Example: the ADR
    // components "", "", "Main St", "", "City" joined with " " give "Main St City".
    for (const QString& part : property.Components)
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(separator);
}

// The types that tell values apart (the rest, PREF, VOICE, INTERNET..., do not).
QStringList tellingTypes(const VCardProperty& property)
{
    QStringList types;
    // The fixed order makes the key independent of the card's parameter order: TEL;HOME;CELL and
    // TEL;CELL;HOME both give CELL, HOME.
    for (const char* type : {"CELL", "FAX", "PAGER", "WORK", "HOME"})
        if (property.HasType(QString::fromLatin1(type)))
            types << QString::fromLatin1(type);
    return types;
}

QString nameOf(const VCardCard& card)
{
    QString byN;
    QString fallback;
    for (const VCardProperty& property : card.Properties) {
        // A non-blank FN wins at once, even when an N came before it.
        if (property.Name == QLatin1String("FN") && !property.Value.trimmed().isEmpty())
            return property.Value.simplified();
        if (property.Name == QLatin1String("N") && byN.isEmpty()) {
            // Persian order: the given names, then the family name.
            const QStringList parts = property.Components;
            // N holds the family name first and the given names second. Example: "N:B;A" gives "A
            // B".
            byN = (parts.value(1) + QLatin1Char(' ') + parts.value(0)).simplified();
        }
        // The first ORG, EMAIL or TEL with text is used only when neither FN nor N gives a name.
        // If it is empty too, Write counts the contact as nameless.
        if (fallback.isEmpty()
            && (property.Name == QLatin1String("ORG") || property.Name == QLatin1String("EMAIL")
                || property.Name == QLatin1String("TEL")))
            fallback = joinedComponents(property, QStringLiteral(" ")).simplified();
    }
    return byN.isEmpty() ? fallback : byN;
}

// The kind of field a source belongs in, by its property and its label.
FieldTitleRules::Kind kindOf(const QString& name, const QStringList& types, const QString& label)
{
    using Kind = FieldTitleRules::Kind;
    if (name == QLatin1String("TEL")) {
        // FAX is checked before CELL, so a TEL with both types counts as a fax. From the label
        // only mobile or fax is taken; anything else the label says becomes a telephone.
        if (types.contains(QLatin1String("FAX")))
            return Kind::Fax;
        if (types.contains(QLatin1String("CELL")))
            return Kind::Mobile;
        const Kind byLabel = FieldTitleRules::KindOf(label);
        return byLabel == Kind::Mobile || byLabel == Kind::Fax ? byLabel : Kind::Telephone;
    }
    if (name == QLatin1String("EMAIL"))
        return Kind::Email;
    if (name == QLatin1String("ADR"))
        return Kind::Address;
    if (name == QLatin1String("URL"))
        return Kind::WebSite;
    // Other properties go by their label alone. Without a label they are Other, which
    // DefaultMapping never matches to a field.
    return label.isEmpty() ? Kind::Other : FieldTitleRules::KindOf(label);
}

FieldTitleRules::Place placeOf(const QStringList& types, const QString& label)
{
    // WORK wins over HOME when both are given, and the label is asked only when neither type is
    // present.
    if (types.contains(QLatin1String("WORK")))
        return FieldTitleRules::Place::Work;
    if (types.contains(QLatin1String("HOME")))
        return FieldTitleRules::Place::Home;
    return FieldTitleRules::PlaceOf(label);
}

} // namespace

VCardImport::VCardImport(VCardReader& Reader)
{
    for (VCardCard card; Reader.Next(card);)
        add(card);
    // The counters are read after the last card, so they cover the whole file.
    skippedPictures_ = Reader.SkippedPictures();
    refused_ = Reader.Refused();
}

VCardImport::VCardImport(const VCardReader::Result& Read)
    : skippedPictures_(Read.SkippedPictures), refused_(Read.Refused)
{
    for (const VCardCard& card : Read.Cards)
        add(card);
}

void VCardImport::add(const VCardCard& card)
{
    Contact person;
    person.Name = nameOf(card);
    // An Apple label is tied to a property by a shared group, as in "item1.TEL" and
    // "item1.X-ABLabel". The group is lowercased on both sides so that differences in case still
    // match.
    QMap<QString, QString> labels; // group -> X-ABLabel
    for (const VCardProperty& property : card.Properties)
        if (property.Name == QLatin1String("X-ABLABEL") && !property.Group.isEmpty())
            labels.insert(property.Group.toLower(), cleanLabel(property.Value));
    for (const VCardProperty& property : card.Properties) {
        if (property.Name == QLatin1String("NOTE")) {
            // Several NOTEs are joined with newlines.
            person.Note += (person.Note.isEmpty() ? QString() : QStringLiteral("\n")) + property.Value.trimmed();
            continue;
        }
        if (isBookkeeping(property.Name))
            continue;
        const bool structured = property.Name == QLatin1String("ADR") || property.Name == QLatin1String("ORG")
            || property.Name == QLatin1String("N");
        // Structured values are joined with the Arabic comma; other values are only trimmed.
        QString text = structured ? joinedComponents(property, QStringLiteral("، ")) : property.Value.trimmed();
        if (property.Name == QLatin1String("BDAY"))
            text = Birthday::FromVCard(text); // the Jalali date the birthday field holds
        // An empty value, including a birthday that Birthday::FromVCard returns empty, is dropped
        // and creates no source.
        if (text.isEmpty())
            continue;
        const QString label = property.Group.isEmpty() ? QString() : labels.value(property.Group.toLower());
        const QStringList types = tellingTypes(property);
        // Example: TEL;CELL;WORK with the label "Office" gives the key "TEL;CELL;WORK «Office»". A
        // property named VCardWriter::OtherField keeps only its types and label, and with neither
        // it falls back to the property name.
        QString key = property.Name == VCardWriter::OtherField ? QString() : property.Name;
        for (const QString& type : types)
            key += QLatin1Char(';') + type;
        if (!label.isEmpty())
            key +=
                (key.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("«") + label + QStringLiteral("»");
        if (key.isEmpty())
            key = property.Name;
        // Every value of a kind shares its key's text.
        auto known = keys_.constFind(key);
        if (known == keys_.cend()) {
            known = keys_.insert(key);
            // The first time a key is seen it becomes a Source, whose label is the card's label
            // or, without one, the key itself.
            sources_.append({key, label.isEmpty() ? key : label, text});
        }
        person.Values.append({*known, text});
    }
    contacts_ << person;
}

VCardImport::Mapping VCardImport::DefaultMapping(const QList<Source>& Sources, const QList<FieldDefinition>& Fields)
{
    Mapping map;
    QSet<int> taken;
    for (const Source& source : Sources) {
        // A source that matches nothing stays in the description.
        int target = ToDescription;
        // The label, where the card gives one, names the field itself.
        const QString label = FieldTitleRules::Normalised(source.Label == source.Key ? QString() : source.Label);
        if (!label.isEmpty())
            for (const FieldDefinition& field : Fields)
                if (field.Active && FieldTitleRules::Normalised(field.Title) == label) {
                    target = field.Number;
                    break;
                }
        if (target == ToDescription) {
            // Recovers the property and its types from the key. Example: "TEL;CELL;WORK «Office»"
            // gives the name "TEL" and the types CELL and WORK.
            const QString name = source.Key.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(' '), 0, 0);
            const QStringList types =
                source.Key.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(';'), Qt::SkipEmptyParts).mid(1);
            const FieldTitleRules::Kind kind = kindOf(name, types, source.Label == source.Key ? QString() : source.Label);
            const FieldTitleRules::Place place = placeOf(types, source.Label == source.Key ? QString() : source.Label);
            int best = ToDescription;
            int bestScore = -1;
            for (const FieldDefinition& field : Fields) {
                if (!field.Active || kind == FieldTitleRules::Kind::Other || FieldTitleRules::KindOf(field.Title) != kind)
                    continue;
                const FieldTitleRules::Place fieldPlace = FieldTitleRules::PlaceOf(field.Title);
                // A free field scores 4, a field of the same place 2 and a field with no stated
                // place 1. Example: a free field of another place scores 4 and beats a taken field
                // of the same place, which scores 2 or 3. A strict > keeps the earliest of equal
                // scores.
                const int score = (taken.contains(field.Number) ? 0 : 4) + (fieldPlace == place ? 2 : 0)
                    + (fieldPlace == FieldTitleRules::Place::Unsaid ? 1 : 0);
                if (score > bestScore) {
                    best = field.Number;
                    bestScore = score;
                }
            }
            // With kind Other, or no active field of that kind, best is still ToDescription.
            target = best;
        }
        map.insert(source.Key, target);
        // taken only lowers the score of a field for later sources and never rules it out.
        if (target != ToDescription)
            taken.insert(target);
    }
    return map;
}

void VCardImport::Place(const Contact& Person, const Mapping& Map, const QList<Source>& Sources, FieldValues& Fields,
                        QString& Description)
{
    QMap<QString, QString> labels;
    for (const Source& source : Sources)
        labels.insert(source.Key, source.Label);
    QStringList description;
    if (!Person.Note.isEmpty())
        description << Person.Note;
    QSet<int> filled;
    for (const Value& value : Person.Values) {
        const int target = Map.value(value.Source, ToDescription);
        // The first value mapped to a field number fills it. Later values for the same field,
        // targets out of range and ToDescription all go to the description as "label: text".
        if (target >= 1 && target <= Schema::FieldCount && !filled.contains(target)) {
            filled.insert(target);
            // Field text is simplified into one line; description text keeps its newlines.
            Fields.append({target, value.Text.simplified()});
        } else {
            description << labels.value(value.Source, value.Source) + QStringLiteral(": ") + value.Text;
        }
    }
    Description = description.join(QLatin1Char('\n'));
}

VCardImport::Outcome VCardImport::Write(qint64 CatID, const Mapping& Map, Connection& Xcon,
                                        const ImportJob::Progress& Report) const
{
    constexpr qint64 ProgressEvery = 200;
    Outcome outcome;
    const qint64 total = contacts_.size();
    qint64 done = 0;
    for (const Contact& person : contacts_) {
        // Progress is reported before contacts 0, 200, 400 and so on, and once more as total of
        // total at the end.
        if (Report && done % ProgressEvery == 0)
            Report(done, total);
        ++done;
        // Nameless contacts are counted apart from refused ones and never reach the database.
        if (person.Name.isEmpty()) {
            ++outcome.Nameless;
            continue;
        }
        FieldValues fields;
        QString description;
        Place(person, Map, sources_, fields, description);
        // A NUL, which no phone book on a server keeps, refuses the contact
        // as the other imports do, instead of failing the whole import.
        QVariantList texts{person.Name, description};
        for (const auto& field : fields)
            texts << field.second;
        // The checks run in order and stop at the first failure, so refused text skips both
        // database calls. A taken name and a failed AddContact both count as refused.
        if (RefusedText(texts).isEmpty() && !ContactImport::Adder::NameTaken(person.Name, Xcon)
            && ContactImport::Adder::AddContact(CatID, person.Name, description, fields, Xcon))
            ++outcome.Added;
        else
            ++outcome.Refused;
    }
    if (Report)
        Report(total, total);
    return outcome;
}
