/*
 * Parses vCard bytes into cards. It removes a UTF-8 byte order mark or converts UTF-16 to UTF-8,
 * splits the bytes into physical lines and joins those into logical lines. Each line is cut at the
 * first unquoted colon into a head and a value. The head yields the group, name and parameters,
 * and the value is decoded from quoted-printable and its charset, then unescaped. A BEGIN/END
 * depth count keeps nested cards out, pictures are counted and dropped, and a card left open at
 * the end is still returned.
 */
#include "data/VCardReader.h"

#include <QByteArray>
#include <QStringDecoder>

#include <utility>

namespace {

bool isPicture(const QString& name)
{
    // These properties carry binary data and are counted in SkippedPictures instead of being read.
    return name == QLatin1String("PHOTO") || name == QLatin1String("LOGO") || name == QLatin1String("SOUND")
        || name == QLatin1String("KEY");
}

// The bytes in lines, whatever ends them (CR LF, LF or CR).
QList<QByteArray> physicalLines(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // Each CR or LF ends a line, and a CR LF pair counts once. Example: "A\r\nB\rC\n" gives "A",
    // "B", "C", and consecutive breaks leave empty lines.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << bytes.sliced(start, i - start).toByteArray();
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << bytes.sliced(start).toByteArray();
    return lines;
}

// Where the property's name and parameters end: the first colon outside
// double quotes; -1 when the line has none.
qsizetype valueColon(const QByteArray& line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // Quotes toggle, so a colon inside a quoted parameter value does not end the head.
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

bool isQuotedPrintable(const QByteArray& line)
{
    const qsizetype colon = valueColon(line);
    // The head is uppercased so "encoding=quoted-printable" matches, and so does the bare
    // QUOTED-PRINTABLE of vCard 2.1.
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// The logical lines: folded lines joined again (a line that starts with a
// space or a tab continues the one before), and quoted-printable values
// whose line ends with a soft break ("=") joined with the next line.
QList<QByteArray> logicalLines(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    bool softBreak = false;
    for (const QByteArray& line : physicalLines(bytes)) {
        if (!lines.isEmpty() && softBreak) {
            // chop drops the trailing "=" before the next physical line is appended whole, even
            // when that line starts with a space.
            lines.last().chop(1);
            lines.last() += line;
        } else if (!lines.isEmpty() && !line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            // Only the single folding space or tab is removed.
            lines.last() += line.mid(1);
        } else {
            lines << line;
        }
        // This is worked out again on the joined line, so a chain of soft breaks keeps joining.
        softBreak = lines.last().endsWith('=') && isQuotedPrintable(lines.last());
    }
    return lines;
}

QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator)
{
    QList<QByteArray> parts;
    QByteArray part;
    bool quoted = false;
    // Quote characters stay in the parts for unquote to remove. An empty text still gives one
    // empty part.
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

QByteArray unquote(QByteArray text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        return text.mid(1, text.size() - 2);
    return text;
}

QByteArray decodeQuotedPrintable(const QByteArray& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "=" needs two more characters to be decoded. Invalid hex, or an "=" too near the end, is
        // copied as it stands.
        if (text[i] == '=' && i + 2 < text.size()) {
            bool ok = false;
            const int code = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes += char(code);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return bytes;
}

QString decodeText(const QByteArray& bytes, const QString& charset)
{
    // A declared charset that Qt knows wins. Otherwise the bytes are read as strict UTF-8, and on
    // any error as windows-1252, or Latin-1 if that codec is missing.
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    return western.isValid() ? QString(western.decode(bytes)) : QString::fromLatin1(bytes);
}

QString unescape(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash as the last character is kept as it is.
        if (c != u'\\' || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        const QChar next = text[++i];
        // \n and \N become a newline and escaped punctuation loses its backslash. Any other
        // escape, such as "\t", is kept as both characters.
        if (next == u'n' || next == u'N')
            plain += u'\n';
        else if (next == u'\\' || next == u',' || next == u';' || next == u':' || next == u'"')
            plain += next;
        else
            plain += c, plain += next;
    }
    return plain;
}

// The components of a structured value: split at each ";" that no backslash
// escapes, each then unescaped.
QStringList components(const QString& text)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The escaped character is skipped so that "\;" does not split. Example: "A\;B;C" gives
        // "A;B" and "C".
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == u';') {
            parts << unescape(QStringView(text).sliced(start, i - start));
            start = i + 1;
        }
    }
    parts << unescape(QStringView(text).sliced(start));
    return parts;
}

// The parts of "group.NAME;PARAM=...;BARE" before the colon.
void readHead(const QByteArray& head, VCardProperty& property, QString& encoding, QString& charset)
{
    const QList<QByteArray> parts = splitOutsideQuotes(head, ';');
    // The group is everything before the last dot. Example: "item1.TEL" gives group "item1" and
    // name "TEL"; without a dot, mid(0) keeps the whole name.
    const QByteArray fullName = parts.first().trimmed();
    const qsizetype dot = fullName.lastIndexOf('.');
    if (dot >= 0)
        property.Group = QString::fromUtf8(fullName.left(dot));
    property.Name = QString::fromUtf8(fullName.mid(dot + 1)).toUpper();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        // A parameter without "=" has an empty name, which marks it as a bare vCard 2.1 value.
        QString name = equals < 0 ? QString() : QString::fromUtf8(parts[i].left(equals)).trimmed().toUpper();
        const QByteArray values = equals < 0 ? parts[i] : parts[i].mid(equals + 1);
        QStringList pieces;
        // TYPE="work,voice" of vCard 4.0 is a list in quotes.
        for (const QByteArray& raw : splitOutsideQuotes(values, ','))
            pieces << (name == QLatin1String("TYPE") ? QString::fromUtf8(unquote(raw)).split(QLatin1Char(','))
                                                     : QStringList{QString::fromUtf8(unquote(raw))});
        for (QString value : std::as_const(pieces)) {
            value = value.trimmed();
            if (name.isEmpty()) {
                // vCard 2.1 writes types and encodings bare: "TEL;CELL;VOICE".
                const QString upper = value.toUpper();
                const bool isEncoding = upper == QLatin1String("QUOTED-PRINTABLE") || upper == QLatin1String("BASE64")
                    || upper == QLatin1String("8BIT") || upper == QLatin1String("7BIT");
                // A bare value is stored, uppercased, as an ENCODING or TYPE parameter.
                property.Parameters.append({isEncoding ? QStringLiteral("ENCODING") : QStringLiteral("TYPE"), upper});
                if (isEncoding)
                    encoding = upper;
                continue;
            }
            if (name == QLatin1String("TYPE") || name == QLatin1String("ENCODING"))
                value = value.toUpper();
            if (name == QLatin1String("ENCODING"))
                encoding = value;
            else if (name == QLatin1String("CHARSET"))
                charset = value;
            property.Parameters.append({name, value});
        }
    }
}

} // namespace

VCardReader::Result VCardReader::Read(QByteArrayView Bytes)
{
    Result result;
    QByteArray utf8Bytes;
    // A UTF-16 file is converted whole into utf8Bytes, which outlives the loop because Bytes then
    // only views it.
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        Bytes = Bytes.sliced(3);
    } else if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(Bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        utf8Bytes = QString(utf16.decode(Bytes.sliced(2))).toUtf8();
        Bytes = utf8Bytes;
    }

    int depth = 0;
    VCardCard card;
    for (const QByteArray& line : logicalLines(Bytes)) {
        const qsizetype colon = valueColon(line);
        // A line with no colon, or with nothing before it, is skipped.
        if (colon <= 0)
            continue;
        VCardProperty property;
        QString encoding;
        QString charset;
        readHead(line.left(colon), property, encoding, charset);
        const QByteArray rawValue = line.mid(colon + 1);
        if (property.Name == QLatin1String("BEGIN")) {
            // Only the outermost BEGIN:VCARD starts a new card; a nested one only deepens.
            if (rawValue.trimmed().toUpper() == "VCARD" && depth++ == 0)
                card = VCardCard();
            continue;
        }
        if (depth == 0)
            continue;
        if (property.Name == QLatin1String("END")) {
            // Only the END that returns to depth 0 closes a card. A stray END outside a card was
            // already skipped by the depth check.
            if (rawValue.trimmed().toUpper() == "VCARD" && --depth == 0)
                result.Cards << card;
            continue;
        }
        // A card inside a card (AGENT of vCard 2.1) is not a contact of the file.
        if (depth > 1)
            continue;
        if (property.Name == QLatin1String("VERSION")) {
            card.Version = QString::fromLatin1(rawValue.trimmed());
            continue;
        }
        if (isPicture(property.Name)) {
            ++result.SkippedPictures;
            continue;
        }
        // Other base64 values are dropped without being counted.
        if (encoding == QLatin1String("B") || encoding == QLatin1String("BASE64"))
            continue;
        const QByteArray bytes =
            encoding == QLatin1String("QUOTED-PRINTABLE") ? decodeQuotedPrintable(rawValue) : rawValue;
        QString text = decodeText(bytes, charset);
        // Line breaks are made uniform after quoted-printable decoding, which may itself produce
        // CR LF.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Both the components and the whole unescaped value are kept for the importer to choose
        // from.
        property.Components = components(text);
        property.Value = unescape(text);
        card.Properties << property;
    }
    // A card still open at the end of the bytes is kept as it stands.
    if (depth > 0)
        result.Cards << card;
    return result;
}
