/*
 * Turns one contact's name, field values and description into the bytes of a vCard. Card writes
 * each line through Folded, which splits the UTF-8 bytes into pieces of at most 75 octets; text
 * values pass through Escape first. propertyOf maps a field's title, through FieldTitleRules, to a
 * property name and TYPE parameters for the chosen version. Each written field gets its own
 * numbered group, so its X-ABLabel line pairs with it. The writer keeps only its field list and
 * version, so one writer can write any number of cards.
 */
#include "formats/vcard/VCardWriter.h"

#include "formats/vcard/Birthday.h"
#include "formats/vcard/FieldTitleRules.h"

namespace {

// The first physical line holds up to 75 octets; each continuation line holds 74 after its leading
// space, so every line is 75 octets before its CR LF.
constexpr qsizetype FoldWidth = 75;

// No types give no TYPE parameter at all; 4.0 writes the types in small letters, so
// {"WORK","CELL"} gives ";TYPE=work,cell" in 4.0 and ";TYPE=WORK,CELL" in 3.0.
QString typeText(const QStringList& types, VCardWriter::Version version)
{
    if (types.isEmpty())
        return {};
    const QString joined = types.join(QLatin1Char(','));
    return QStringLiteral(";TYPE=") + (version == VCardWriter::Version::V40 ? joined.toLower() : joined);
}

// The name and types of a field's property.
QString propertyOf(const FieldDefinition& field, VCardWriter::Version version)
{
    using Kind = FieldTitleRules::Kind;
    using Place = FieldTitleRules::Place;
    const Kind kind = FieldTitleRules::KindOf(field.Title);
    const Place place = FieldTitleRules::PlaceOf(field.Title);
    QStringList types;
    // The place goes in first, so a work mobile becomes TEL;TYPE=WORK,CELL.
    if (place == Place::Work)
        types << QStringLiteral("WORK");
    else if (place == Place::Home)
        types << QStringLiteral("HOME");
    switch (kind) {
    case Kind::Telephone:
        return QStringLiteral("TEL") + typeText(types << QStringLiteral("VOICE"), version);
    case Kind::Mobile:
        return QStringLiteral("TEL") + typeText(types << QStringLiteral("CELL"), version);
    case Kind::Fax:
        return QStringLiteral("TEL") + typeText(types << QStringLiteral("FAX"), version);
    case Kind::Email:
        // Only 3.0 gets INTERNET, and it goes before the place: a home e-mail is
        // EMAIL;TYPE=INTERNET,HOME.
        if (version == VCardWriter::Version::V30)
            types.prepend(QStringLiteral("INTERNET"));
        return QStringLiteral("EMAIL") + typeText(types, version);
    case Kind::Address:
        return QStringLiteral("ADR") + typeText(types, version);
    case Kind::WebSite:
        // A web site never carries the place types.
        return QStringLiteral("URL");
    case Kind::Birthday: return QStringLiteral("BDAY");
    case Kind::Company:
    case Kind::JobTitle:
    case Kind::Other:
        break;
    }
    // Company, job title and other kinds all fall through to the other-field property name.
    return VCardWriter::OtherField;
}

} // namespace

VCardWriter::VCardWriter(QList<FieldDefinition> Fields, Version Written) : fields_(std::move(Fields)), version_(Written)
{
}

QString VCardWriter::Escape(const QString& Text)
{
    QString escaped;
    escaped.reserve(Text.size() + 8);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\\' || c == u',' || c == u';') {
            escaped += u'\\';
            escaped += c;
        } else if (c == u'\r') {
            escaped += QLatin1String("\\n");
            // A CR LF pair becomes a single \n rather than two; a lone CR or a lone LF each give
            // one.
            if (i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            escaped += QLatin1String("\\n");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray VCardWriter::Folded(const QByteArray& Line)
{
    QByteArray out;
    // The reserve allows three bytes (CR, LF, space) for about every 70 bytes of input, plus the
    // final CR LF.
    out.reserve(Line.size() + Line.size() / 70 * 3 + 2);
    qsizetype start = 0;
    qsizetype room = FoldWidth;
    // A 200-byte ASCII line, for example, gives pieces of 75, 74 and 51 bytes; the last two each
    // follow a space.
    while (Line.size() - start > room) {
        qsizetype end = start + room;
        // Never between the bytes of one UTF-8 character.
        while (end > start + 1 && (uchar(Line[end]) & 0xC0) == 0x80)
            --end;
        out += Line.mid(start, end - start);
        // The space after CR LF marks the next physical line as a continuation. It counts against
        // that line's 75 octets, which is why room drops to 74.
        out += "\r\n ";
        start = end;
        room = FoldWidth - 1;
    }
    out += Line.mid(start);
    // Every line, folded or not, ends in CR LF, so Card can append lines one after the other.
    out += "\r\n";
    return out;
}

QByteArray VCardWriter::Card(const QString& Name, const QStringList& FieldValues, const QString& Description) const
{
    QByteArray card;
    // Each line is turned into UTF-8 before folding, so the fold width counts bytes, not
    // characters.
    const auto line = [&card](const QString& text) { card += Folded(text.toUtf8()); };
    line(QStringLiteral("BEGIN:VCARD"));
    line(version_ == Version::V40 ? QStringLiteral("VERSION:4.0") : QStringLiteral("VERSION:3.0"));
    const QString name = Name.trimmed();
    line(QStringLiteral("FN:") + Escape(name));
    // N splits the name at its last space: "First Middle Last" gives family "Last" and given
    // "First Middle". A name without a space is all given name, with an empty family name.
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
    const QString family = space < 0 ? QString() : name.mid(space + 1);
    const QString given = space < 0 ? name : name.left(space).trimmed();
    line(QStringLiteral("N:") + Escape(family) + QLatin1Char(';') + Escape(given) + QStringLiteral(";;;"));
    int item = 0;
    for (const FieldDefinition& field : fields_) {
        // Field numbers are 1-based. A value missing from FieldValues reads as empty, and its
        // field is skipped just like an inactive one.
        const QString value = FieldValues.value(field.Number - 1).trimmed();
        if (!field.Active || value.isEmpty())
            continue;
        // The item count rises only for fields that are written, so groups run item1, item2, ...
        // without gaps.
        const QString group = QStringLiteral("item") + QString::number(++item) + QLatin1Char('.');
        QString property = propertyOf(field, version_);
        QString text = Escape(value);
        if (property.startsWith(QLatin1String("ADR"))) {
            // The whole value goes into ADR's third component of seven; the other six stay empty.
            text = QStringLiteral(";;") + text + QStringLiteral(";;;;");
        } else if (property == QLatin1String("BDAY")) {
            // The Jalali date as a Gregorian one; a birthday that is no date
            // travels as any other field, under its title.
            const QString date =
                Birthday::ToVCard(value, version_ == Version::V40 ? Birthday::Form::Basic : Birthday::Form::Extended);
            // ToVCard handing back its input unchanged is taken as a failed conversion. The text
            // then stays the escaped value rather than a date.
            if (date == value)
                property = OtherField;
            else
                text = date;
        }
        // The property and its label share the group prefix, which is how a reader ties the label
        // to this value.
        line(group + property + QLatin1Char(':') + text);
        line(group + QStringLiteral("X-ABLabel:") + Escape(field.Title.trimmed()));
    }
    if (!Description.isEmpty())
        line(QStringLiteral("NOTE:") + Escape(Description));
    line(QStringLiteral("END:VCARD"));
    return card;
}
