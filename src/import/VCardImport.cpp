/*
 * Turns the cards of a vCard file into contacts whose values each carry the key of a source, then
 * sends those values into the phone book's fields. The constructors run every card through add,
 * which builds each value's key from its property name, telling types and group label. add numbers
 * a repeat within one card ("#2") and registers each new key once in keys_ and sources_, so
 * sources_ keeps the order the file first shows them. DefaultMapping scores every field against
 * each source with fitting, and Mapped applies a mapping to one contact, overflowing into the
 * description. Write runs Mapped for every contact through a ContactImport::Adder, then activates
 * the inactive fields that added contacts filled.
 */
#include "import/VCardImport.h"

#include "formats/vcard/Birthday.h"
#include "formats/vcard/VCardWriter.h"
#include "import/ContactImport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/Statement.h"

#include <QSet>
#include <QUrl>

#include <optional>

namespace {

// Properties that hold no data of the contact's own (or only repeat another
// property, as LABEL repeats ADR).
bool isBookkeeping(const QString& name)
{
    // FN and N are here because nameOf already makes them the contact's name; NOTE is caught by
    // add before this check, so it still reaches the description.
    static const QSet<QString> names{
        QStringLiteral("PRODID"), QStringLiteral("REV"), QStringLiteral("UID"), QStringLiteral("X-ABUID"),
        QStringLiteral("X-ABADR"), QStringLiteral("X-ABSHOWAS"), QStringLiteral("LABEL"), QStringLiteral("CLASS"),
        QStringLiteral("KIND"), QStringLiteral("SOURCE"), QStringLiteral("NAME"), QStringLiteral("PROFILE"),
        QStringLiteral("MAILER"), QStringLiteral("SORT-STRING"), QStringLiteral("X-ABLABEL"),
        QStringLiteral("X-MS-OL-DEFAULT-POSTAL-ADDRESS"), QStringLiteral("FN"), QStringLiteral("N"),
        QStringLiteral("NOTE")};
    return names.contains(name);
}

// Apple's own labels ("_$!<HomePage>!$_") in Persian; empty for those that
// say no more than their property.
QString appleLabel(const QString& label)
{
    // Keyed by the text between Apple's markers; an empty value means the property's own label
    // (labelOf) is used instead.
    static const QMap<QString, QString> persian{{QStringLiteral("HomePage"), QString()},
                                                {QStringLiteral("Home"), QString()},
                                                {QStringLiteral("Work"), QString()},
                                                {QStringLiteral("Mobile"), QString()},
                                                {QStringLiteral("Other"), QStringLiteral("ساير")},
                                                {QStringLiteral("Main"), QStringLiteral("تلفن اصلي")},
                                                {QStringLiteral("Anniversary"), QStringLiteral("سالگرد ازدواج")},
                                                {QStringLiteral("Spouse"), QStringLiteral("همسر")},
                                                {QStringLiteral("Child"), QStringLiteral("فرزند")},
                                                {QStringLiteral("Mother"), QStringLiteral("مادر")},
                                                {QStringLiteral("Father"), QStringLiteral("پدر")},
                                                {QStringLiteral("Friend"), QStringLiteral("دوست")},
                                                {QStringLiteral("Assistant"), QStringLiteral("دستيار")},
                                                {QStringLiteral("Manager"), QStringLiteral("مدير")}};
    // A label not in the table reads as itself, so "_$!<Pet>!$_" becomes "Pet".
    return persian.value(label, label);
}

// The label a card gives a grouped property (X-ABLabel) as a person reads
// it: "_$!<Spouse>!$_", as Apple writes its own labels, is "همسر", and its
// "_$!<HomePage>!$_" no label.
QString readableLabel(const QString& label)
{
    // mid(4, size - 8) drops the four-character marker at each end: "_$!<Spouse>!$_" (14
    // characters) gives mid(4, 6), "Spouse".
    if (label.startsWith(QLatin1String("_$!<")) && label.endsWith(QLatin1String(">!$_")))
        return appleLabel(label.mid(4, label.size() - 8)).simplified();
    return label.simplified();
}

bool isComma(QChar c)
{
    // The Latin and Arabic comma and semicolon; joinedParts strips them from the end of a part.
    return c == u',' || c == u'،' || c == u';' || c == u'؛';
}

// Whether the last letter of Text is of the Arabic script (Persian); empty
// when Text has no letter.
std::optional<bool> endsInArabicScript(const QString& text)
{
    // Scans from the end past digits, spaces and punctuation, so "Tehran 12" counts as Latin, and
    // "12" or "" gives nullopt.
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i].isLetter())
            return text[i].script() == QChar::Script_Arabic;
    return std::nullopt;
}

// The parts of a structured value (ADR, ORG), the lines of a part included,
// joined with the comma of their script: "، " after a Persian part, ", "
// after any other, and after a part without letters as after the part
// before it. A part that ends in a comma of its own gets no second.
QString joinedParts(const QStringList& components)
{
    QStringList parts;
    // Each component is split into its lines first, so a multi-line street is joined like separate
    // parts.
    for (const QString& component : components)
        for (const QString& line : component.split(QLatin1Char('\n'))) {
            QString part = line.trimmed();
            // Trailing separators are dropped, trimming after each, so "Main St , ;" becomes "Main
            // St" before a fresh separator is added.
            while (!part.isEmpty() && isComma(part.back()))
                part = part.chopped(1).trimmed();
            if (!part.isEmpty())
                parts << part;
        }
    QString text;
    // The start value only matters when the first part has no letter; it then takes the script of
    // the value's last letter.
    bool persian = endsInArabicScript(parts.join(QString())).value_or(false);
    for (const QString& part : parts) {
        if (!text.isEmpty())
            text += persian ? QStringLiteral("، ") : QStringLiteral(", ");
        text += part;
        // A part without letters keeps the previous script: {"Main St", "12", "Tehran"} gives
        // "Main St, 12, Tehran".
        persian = endsInArabicScript(part).value_or(persian);
    }
    return text;
}

// A number of vCard 4.0 as a URI ("tel:+1-418-656-9254;ext=102") as a person
// writes it ("+1-418-656-9254 ext. 102").
QString writtenNumber(const QString& value)
{
    if (!value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        return value.trimmed();
    // The first piece is the number and the rest are parameters; only ext= is kept, so other
    // parameters are dropped.
    const QStringList parts = value.mid(4).split(QLatin1Char(';'));
    // Percent-decoding turns "%20" back into a space; a bare "tel:" yields an empty number, which
    // add then skips.
    QString number = QUrl::fromPercentEncoding(parts.first().toUtf8()).trimmed();
    for (const QString& parameter : parts.mid(1))
        if (parameter.startsWith(QLatin1String("ext="), Qt::CaseInsensitive))
            number += QStringLiteral(" ext. ") + QUrl::fromPercentEncoding(parameter.mid(4).toUtf8()).trimmed();
    return number;
}

// The value's text as a field keeps it.
QString textOf(const VCardProperty& property)
{
    // Structured properties use Components, not Value, so their parts are joined rather than the
    // raw text kept.
    if (property.Name == QLatin1String("ADR") || property.Name == QLatin1String("ORG"))
        return joinedParts(property.Components);
    if (property.Name == QLatin1String("TEL"))
        return writtenNumber(property.Value);
    if (property.Name == QLatin1String("BDAY"))
        return Birthday::FromVCard(property.Value.trimmed()); // the Jalali date the birthday field holds
    return property.Value.trimmed();
}

// The types that tell values apart (the rest, PREF, VOICE, INTERNET..., do not).
QStringList tellingTypes(const VCardProperty& property)
{
    QStringList types;
    // The fixed order keeps keys stable: a card writing "TYPE=WORK,CELL" still gives
    // "TEL;CELL;WORK".
    for (const char* type : {"CELL", "FAX", "PAGER", "WORK", "HOME"})
        if (property.HasType(QString::fromLatin1(type)))
            types << QString::fromLatin1(type);
    return types;
}

// FN returns at once, even when an N came earlier; otherwise the first N wins, then the first ORG,
// EMAIL or TEL; it is empty when the card has none of these.
QString nameOf(const VCardCard& card)
{
    QString byN;
    QString fallback;
    for (const VCardProperty& property : card.Properties) {
        if (property.Name == QLatin1String("FN") && !property.Value.trimmed().isEmpty())
            return property.Value.simplified();
        if (property.Name == QLatin1String("N") && byN.isEmpty()) {
            // Persian order: the given names, then the family name.
            const QStringList parts = property.Components;
            // N is family;given, so "Doe;John" gives "John Doe"; a missing part is empty and
            // simplified() removes the extra space, so "Doe" alone gives "Doe".
            byN = (parts.value(1) + QLatin1Char(' ') + parts.value(0)).simplified();
        }
        if (fallback.isEmpty()
            && (property.Name == QLatin1String("ORG") || property.Name == QLatin1String("EMAIL")
                || property.Name == QLatin1String("TEL")))
            fallback = textOf(property).simplified();
    }
    return byN.isEmpty() ? fallback : byN;
}

// The kind of field a value belongs in, by its property and its label.
FieldTitleRules::Kind kindOf(const QString& name, const QStringList& types, const QString& label)
{
    using Kind = FieldTitleRules::Kind;
    // Types outrank the label, and FAX outranks CELL: "TEL;CELL;FAX" is a fax.
    if (name == QLatin1String("TEL")) {
        if (types.contains(QLatin1String("FAX")))
            return Kind::Fax;
        if (types.contains(QLatin1String("CELL")))
            return Kind::Mobile;
        if (types.contains(QLatin1String("PAGER")))
            return Kind::Other;
        // A label can only turn a plain number into a mobile or fax; any other kind it names still
        // makes a telephone.
        const Kind byLabel = FieldTitleRules::KindOf(label);
        return byLabel == Kind::Mobile || byLabel == Kind::Fax ? byLabel : Kind::Telephone;
    }
    static const QMap<QString, Kind> byName{
        {QStringLiteral("EMAIL"), Kind::Email},    {QStringLiteral("ADR"), Kind::Address},
        {QStringLiteral("URL"), Kind::WebSite},    {QStringLiteral("ORG"), Kind::Company},
        {QStringLiteral("TITLE"), Kind::JobTitle}, {QStringLiteral("ROLE"), Kind::JobTitle},
        {QStringLiteral("BDAY"), Kind::Birthday}};
    // The property decides first; only properties outside the table take their kind from the
    // label, and Other when there is none.
    return byName.value(name, label.isEmpty() ? Kind::Other : FieldTitleRules::KindOf(label));
}

FieldTitleRules::Place placeOf(const QStringList& types, const QString& label)
{
    // WORK is checked before HOME, so a value typed with both is of work.
    if (types.contains(QLatin1String("WORK")))
        return FieldTitleRules::Place::Work;
    if (types.contains(QLatin1String("HOME")))
        return FieldTitleRules::Place::Home;
    return FieldTitleRules::PlaceOf(label);
}

// What a person reads for a value the card gives no label: "موبايل",
// "تلفن محل کار", "ايميل منزل"; a property this knows nothing of by its name.
QString labelOf(const QString& name, const QStringList& types)
{
    static const QMap<QString, QString> persian{
        {QStringLiteral("EMAIL"), QStringLiteral("ايميل")},
        {QStringLiteral("ADR"), QStringLiteral("آدرس")},
        {QStringLiteral("URL"), QStringLiteral("وب سايت")},
        {QStringLiteral("ORG"), QStringLiteral("شرکت")},
        {QStringLiteral("TITLE"), QStringLiteral("سمت")},
        {QStringLiteral("ROLE"), QStringLiteral("شغل")},
        {QStringLiteral("BDAY"), QStringLiteral("تاريخ تولد")},
        {QStringLiteral("ANNIVERSARY"), QStringLiteral("سالگرد ازدواج")},
        {QStringLiteral("X-ANNIVERSARY"), QStringLiteral("سالگرد ازدواج")},
        {QStringLiteral("X-MS-ANNIVERSARY"), QStringLiteral("سالگرد ازدواج")},
        {QStringLiteral("X-EVOLUTION-ANNIVERSARY"), QStringLiteral("سالگرد ازدواج")},
        {QStringLiteral("NICKNAME"), QStringLiteral("نام مستعار")},
        {QStringLiteral("CATEGORIES"), QStringLiteral("گروه")},
        {QStringLiteral("GEO"), QStringLiteral("موقعيت جغرافيايي")},
        {QStringLiteral("TZ"), QStringLiteral("منطقه زماني")},
        {QStringLiteral("GENDER"), QStringLiteral("جنسيت")},
        {QStringLiteral("LANG"), QStringLiteral("زبان")},
        {QStringLiteral("IMPP"), QStringLiteral("پيام رسان")},
        {QStringLiteral("X-SPOUSE"), QStringLiteral("همسر")},
        {QStringLiteral("X-EVOLUTION-SPOUSE"), QStringLiteral("همسر")},
        {QStringLiteral("X-MS-MANAGER"), QStringLiteral("مدير")},
        {QStringLiteral("X-EVOLUTION-MANAGER"), QStringLiteral("مدير")},
        {QStringLiteral("X-MS-ASSISTANT"), QStringLiteral("دستيار")},
        {QStringLiteral("X-EVOLUTION-ASSISTANT"), QStringLiteral("دستيار")}};
    // Numbers are built from their types alone; WORK again wins over HOME for the suffix.
    if (name == QLatin1String("TEL")) {
        QString label = types.contains(QLatin1String("FAX")) ? QStringLiteral("فکس")
            : types.contains(QLatin1String("CELL"))          ? QStringLiteral("موبايل")
            : types.contains(QLatin1String("PAGER"))         ? QStringLiteral("پيجر")
                                                             : QStringLiteral("تلفن");
        if (types.contains(QLatin1String("WORK")))
            return label + QStringLiteral(" محل کار");
        return types.contains(QLatin1String("HOME")) ? label + QStringLiteral(" منزل") : label;
    }
    const QString label = persian.value(name);
    // A property without a Persian name shows its own name, as "X-FOO".
    if (label.isEmpty())
        return name;
    // Checked before the general suffixes, so URL;HOME never becomes the website label with the
    // home suffix.
    if (name == QLatin1String("URL") && types.contains(QLatin1String("HOME")))
        return QStringLiteral("وب سايت شخصي");
    if (name == QLatin1String("EMAIL") || name == QLatin1String("ADR") || name == QLatin1String("URL")) {
        if (types.contains(QLatin1String("WORK")))
            return label + QStringLiteral(" محل کار");
        if (types.contains(QLatin1String("HOME")))
            return label + QStringLiteral(" منزل");
    }
    return label;
}

// "دوم" for the second value of a kind in one card, and so on.
QString ordinalWord(int n)
{
    static const QStringList words{QStringLiteral("دوم"),  QStringLiteral("سوم"), QStringLiteral("چهارم"),
                                   QStringLiteral("پنجم"), QStringLiteral("ششم"), QStringLiteral("هفتم"),
                                   QStringLiteral("هشتم"), QStringLiteral("نهم"), QStringLiteral("دهم")};
    // Only called with n of 2 or more: n = 2 gives words[0], n = 10 words[8], and n = 11 falls
    // back to "11م".
    return n - 2 < words.size() ? words[n - 2] : QString::number(n) + QStringLiteral("م");
}

// How well Field fits Source's kind, place and being active; -1 when not at all.
int fitting(const VCardImport::Source& source, const FieldDefinition& field)
{
    using Kind = FieldTitleRules::Kind;
    using Place = FieldTitleRules::Place;
    // An active field wins a tie against an inactive one of the same fit.
    const int active = field.Active ? 1 : 0;
    // A title match scores 8 or 9, above any kind match (at most 3), so a card's own label
    // outranks kind and place.
    if (source.Labelled && FieldTitleRules::Normalised(field.Title) == FieldTitleRules::Normalised(source.Label))
        return 8 + active;
    if (source.Kind == Kind::Other || FieldTitleRules::KindOf(field.Title) != source.Kind)
        return -1;
    // A company, job title or birthday has no place ("شرکت" names work).
    if (source.Kind == Kind::Company || source.Kind == Kind::JobTitle || source.Kind == Kind::Birthday)
        return active;
    // A number of home goes to a field of home or one that names no place,
    // never to a field of work.
    const Place place = FieldTitleRules::PlaceOf(field.Title);
    // A source with no place also refuses a field of work or home; only fields naming no place
    // take it.
    if (place != Place::Unsaid && place != source.Place)
        return -1;
    // A home number scores 3 for an active home field, 1 for an active field naming no place, 0
    // for an inactive one.
    return (place == source.Place ? 2 : 0) + active;
}

} // namespace

VCardImport::VCardImport(VCardReader& Reader)
{
    // The reader's counts are read only after the last card, so they cover the whole file.
    for (VCardCard card; Reader.Next(card);)
        add(card);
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
    person.Where = card.Where;
    person.Name = nameOf(card);
    // Groups are compared lowercased, so "item1.X-ABLabel" labels "ITEM1.TEL".
    QMap<QString, QString> labels; // group -> X-ABLabel
    for (const VCardProperty& property : card.Properties)
        if (property.Name == QLatin1String("X-ABLABEL") && !property.Group.isEmpty())
            labels.insert(property.Group.toLower(), property.Value);
    // Counts are per card, so the first mobile of every card shares one key and only a card's
    // second one gets "#2".
    QMap<QString, int> seen; // key -> values of it in this card
    // Taken by value so an Android nickname can be rewritten as a NICKNAME property, keeping its
    // group and taking the second component as its value.
    for (VCardProperty property : card.Properties) {
        // Android writes a nickname as
        // "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;the name;1;;;...".
        if (property.Name == QLatin1String("X-ANDROID-CUSTOM")
            && property.Components.value(0) == QLatin1String("vnd.android.cursor.item/nickname"))
            property = {property.Group, QStringLiteral("NICKNAME"), {}, property.Components.value(1), {}};
        if (property.Name == QLatin1String("NOTE")) {
            // Several NOTEs are joined one per line.
            person.Note += (person.Note.isEmpty() ? QString() : QStringLiteral("\n")) + property.Value.trimmed();
            continue;
        }
        if (isBookkeeping(property.Name))
            continue;
        const QString text = textOf(property);
        // A property with no text makes no value and, if no other card has it, no source.
        if (text.isEmpty())
            continue;
        const QString label =
            readableLabel(property.Group.isEmpty() ? QString() : labels.value(property.Group.toLower()));
        const QStringList types = tellingTypes(property);
        // OtherField properties are keyed by types and label only, so a labelled one becomes
        // "«label»"; with neither, the property name is used below.
        QString key = property.Name == VCardWriter::OtherField ? QString() : property.Name;
        for (const QString& type : types)
            key += QLatin1Char(';') + type;
        if (!label.isEmpty())
            key +=
                (key.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("«") + label + QStringLiteral("»");
        if (key.isEmpty())
            key = property.Name;
        // A repeat gets both a numbered key and a numbered label: the second "TEL;CELL" becomes
        // "TEL;CELL #2" with the ordinal word appended.
        const int n = ++seen[key];
        QString readable = label.isEmpty() ? labelOf(property.Name, types) : label;
        if (n > 1) {
            key += QStringLiteral(" #") + QString::number(n);
            readable += QLatin1Char(' ') + ordinalWord(n);
        }
        // Every value of a kind shares its key's text.
        auto known = keys_.constFind(key);
        // The first card to show a key fixes its label, example, kind and place; later cards only
        // add values to it.
        if (known == keys_.cend()) {
            known = keys_.insert(key);
            sources_.append(
                {key, readable, text, kindOf(property.Name, types, label), placeOf(types, label), !label.isEmpty()});
        }
        person.Values.append({*known, text});
    }
    contacts_ << person;
}

// Greedy in source order: an earlier source takes its best field first, and a tie keeps the first
// field, since only a higher score replaces it.
VCardImport::Mapping VCardImport::DefaultMapping(const QList<Source>& Sources, const QList<FieldDefinition>& Fields)
{
    Mapping map;
    QSet<int> taken;
    for (const Source& source : Sources) {
        int best = ToDescription;
        // Starting at -1 means a field that fits not at all is never chosen; a source with no
        // fitting field goes to the description.
        int bestScore = -1;
        for (const FieldDefinition& field : Fields) {
            // A taken field scores -1, so no two sources share a field.
            const int score = taken.contains(field.Number) ? -1 : fitting(source, field);
            if (score > bestScore) {
                best = field.Number;
                bestScore = score;
            }
        }
        map.insert(source.Key, best);
        if (best != ToDescription)
            taken.insert(best);
    }
    return map;
}

ImportedContact VCardImport::Mapped(const Contact& Person, const Mapping& Map, const QList<Source>& Sources)
{
    ImportedContact contact;
    contact.Where = Person.Where;
    contact.Name = Person.Name;
    QMap<QString, QString> labels;
    for (const Source& source : Sources)
        labels.insert(source.Key, source.Label);
    QStringList description;
    if (!Person.Note.isEmpty())
        description << Person.Note;
    for (const Value& value : Person.Values) {
        // A key missing from Map goes to the description.
        const int target = Map.value(value.Source, ToDescription);
        // The range check keeps indices inside Fields; a field already filled by an earlier value
        // sends this one to the description.
        if (target >= 1 && target <= Schema::FieldCount && contact.Fields[size_t(target - 1)].isEmpty())
            contact.Fields[size_t(target - 1)] = value.Text.simplified();
        else
            description << labels.value(value.Source, value.Source) + QStringLiteral(": ") + value.Text;
    }
    contact.Description = description.join(QLatin1Char('\n'));
    return contact;
}

namespace {

// What Person brings to a contact of its name: its note's lines, then each
// value under its label, of its source's kind, in the field Map sends it to.
QList<BroughtValues::Value> brought(const VCardImport::Contact& Person, const VCardImport::Mapping& Map,
                                   const QMap<QString, const VCardImport::Source*>& byKey)
{
    QList<BroughtValues::Value> values;
    // Note lines go first with no label, of kind Other and to the description (0).
    for (const QString& line : Person.Note.split(QLatin1Char('\n')))
        values.append({QString(), FieldTitleRules::Kind::Other, 0, line});
    for (const VCardImport::Value& value : Person.Values) {
        const VCardImport::Source* source = byKey.value(value.Source);
        values.append({source ? source->Label : value.Source, source ? source->Kind : FieldTitleRules::Kind::Other,
                       Map.value(value.Source, VCardImport::ToDescription), value.Text});
    }
    return values;
}

} // namespace

VCardImport::Outcome VCardImport::Write(qint64 CatID, const Mapping& Map, Connection& Xcon,
                                        const ImportJob::Progress& Report, const ContactImport::Decide& Decider) const
{
    // Progress is told at 0, 200, 400... contacts done, and once more at total.
    constexpr qint64 ProgressEvery = 200;
    Outcome outcome;
    const qint64 total = contacts_.size();
    qint64 done = 0;
    // Only fields of contacts whose Add returned true count towards activating a field.
    QSet<int> filled; // by the contacts added
    QMap<QString, const Source*> sources; // by key
    for (const Source& source : sources_)
        sources.insert(source.Key, &source);
    ContactImport::Adder adder(Xcon, Decider);
    // The reader's refusals are given to the adder first, so they lead the import's report.
    for (const QString& refusal : refused_)
        adder.Refuse(refusal);
    for (const Contact& person : contacts_) {
        if (Report && done % ProgressEvery == 0)
            Report(done, total);
        ++done;
        ImportedContact contact = Mapped(person, Map, sources_);
        contact.CatID = CatID;
        if (adder.Add(contact, brought(person, Map, sources)))
            for (int n = 1; n <= Schema::FieldCount; ++n)
                if (!contact.Fields[size_t(n - 1)].isEmpty())
                    filled.insert(n);
    }
    outcome.Report = adder.Outcome();
    outcome.Added = int(outcome.Report.Added);
    outcome.Nameless = int(outcome.Report.Nameless);
    outcome.Merged = int(outcome.Report.Merged);
    // Derived from the others: 100 cards with 80 added, 5 merged and 3 nameless give 12 refused.
    outcome.Refused = int(total - outcome.Report.Added - outcome.Report.Merged - outcome.Report.Nameless);
    // The field definitions are read after adding, and each inactive field that received a value
    // is saved active with its title, number and alignment unchanged.
    for (const FieldDefinition& field : FieldDefinitions::Read(Xcon))
        if (!field.Active && filled.contains(field.Number)) {
            ClsDataBase().EditFields(field.Title, quint8(field.Number), quint8(field.Align), true, Xcon);
            outcome.Activated << field.Title.trimmed();
        }
    if (Report)
        Report(total, total);
    return outcome;
}
