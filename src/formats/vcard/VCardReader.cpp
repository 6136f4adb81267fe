#include "formats/vcard/VCardReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

bool isPicture(const QString& name)
{
    return name == QLatin1String("PHOTO") || name == QLatin1String("LOGO") || name == QLatin1String("SOUND")
        || name == QLatin1String("KEY");
}

QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator)
{
    QList<QByteArray> parts;
    QByteArray part;
    bool quoted = false;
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

QByteArray decodeQuotedPrintable(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            bool ok = false;
            const int code = text.sliced(i + 1, 2).toInt(&ok, 16);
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

// A value's text. Only the file's start holds a byte-order mark: a U+FEFF
// that starts a value is part of it.
QString decodeText(QByteArrayView bytes, const QString& charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData(), QStringConverter::Flag::ConvertInitialBom);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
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
        if (c != u'\\' || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        const QChar next = text[++i];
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
    const QByteArray fullName = parts.first().trimmed();
    const qsizetype dot = fullName.lastIndexOf('.');
    if (dot >= 0)
        property.Group = QString::fromUtf8(fullName.left(dot));
    property.Name = QString::fromUtf8(fullName.mid(dot + 1)).toUpper();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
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

// The file is read in parts of this size.
constexpr qint64 PartSize = 64 * 1024;

QString megabytes(qsizetype bytes)
{
    return QString::number(bytes >> 20);
}

} // namespace

VCardReader::VCardReader(QIODevice& File) : file_(File) {}

// Whether a byte is left to read; reads the next part of the file when
// none is. The file's first bytes decide its form: a UTF-8 byte-order mark
// is dropped, and UTF-16 is read as UTF-8.
bool VCardReader::available()
{
    while (at_ == buffer_.size()) {
        QByteArray part = file_.read(PartSize);
        if (part.isEmpty())
            return false;
        if (!started_) {
            started_ = true;
            if (part.startsWith("\xEF\xBB\xBF")) {
                part.remove(0, 3);
            } else if (part.startsWith("\xFF\xFE") || part.startsWith("\xFE\xFF")) {
                utf16_.emplace(part.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
                part.remove(0, 2);
            }
        }
        if (utf16_)
            part = QString(utf16_->decode(part)).toUtf8();
        buffer_ = std::move(part);
        at_ = 0;
    }
    return true;
}

// Adds the next physical line to Line, without its end (CR LF, LF or CR);
// beyond MaxLine its bytes are read and dropped. False at the file's end.
bool VCardReader::physicalLine(Line& line)
{
    if (!available())
        return false;
    ++lineNumber_;
    for (;;) {
        const char* begin = buffer_.constData() + at_;
        const char* end = buffer_.constData() + buffer_.size();
        const char* lineEnd = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        const qsizetype length = lineEnd - begin;
        const qsizetype kept = std::min(length, MaxLine - line.Bytes.size());
        line.Bytes.append(begin, kept);
        line.Cut = line.Cut || kept < length;
        line.Size += length;
        at_ += length;
        if (lineEnd != end) {
            const bool cr = *lineEnd == '\r';
            ++at_;
            if (cr && available() && buffer_[at_] == '\n')
                ++at_;
            return true;
        }
        if (!available())
            return true;
    }
}

// Looks for the colon that ends the property's name and parameters in the
// bytes not looked at before.
void VCardReader::findColon(Line& line) const
{
    for (; line.Colon < 0 && line.scanned < line.Bytes.size(); ++line.scanned) {
        const char c = line.Bytes[line.scanned];
        if (c == '"')
            line.quoted = !line.quoted;
        else if (c == ':' && !line.quoted)
            line.Colon = line.scanned;
    }
}

// The next logical line: a line that starts with a space or a tab continues
// the one before, and a quoted-printable value whose line ends with a soft
// break ("=") goes on in the next line. False at the file's end.
bool VCardReader::logicalLine(Line& line)
{
    line = Line();
    if (!physicalLine(line))
        return false;
    line.Number = lineNumber_;
    bool quotedPrintable = false;
    for (;;) {
        if (line.Colon < 0) {
            findColon(line);
            quotedPrintable = line.Colon > 0 && line.Bytes.first(line.Colon).toUpper().contains("QUOTED-PRINTABLE");
        }
        if (line.Cut || !available())
            break;
        if (quotedPrintable && line.Bytes.endsWith('=')) {
            line.Bytes.chop(1);
            line.scanned = std::min(line.scanned, line.Bytes.size());
        } else if (buffer_[at_] == ' ' || buffer_[at_] == '\t') {
            ++at_;
        } else {
            break;
        }
        physicalLine(line);
    }
    // A cut line's rest, folded lines included, is read over.
    while (line.Cut && available() && (buffer_[at_] == ' ' || buffer_[at_] == '\t'))
        physicalLine(line);
    return true;
}

void VCardReader::refuse(const QString& why)
{
    refused_ << QStringLiteral("%1: %2.").arg(card_.Where, why);
}

bool VCardReader::Next(VCardCard& Card)
{
    Line line;
    while (logicalLine(line)) {
        const qsizetype colon = line.Colon;
        if (colon <= 0)
            continue;
        VCardProperty property;
        QString encoding;
        QString charset;
        readHead(line.Bytes.first(colon), property, encoding, charset);
        const QByteArrayView rawValue = QByteArrayView(line.Bytes).sliced(colon + 1);
        if (property.Name == QLatin1String("BEGIN")) {
            if (rawValue.trimmed().compare("VCARD", Qt::CaseInsensitive) == 0 && depth_++ == 0) {
                card_ = VCardCard();
                ++cardNumber_;
                card_.Where = QStringLiteral("مخاطب %1 (سطر %2)").arg(cardNumber_).arg(line.Number);
                cardSize_ = 0;
                cardProblem_.clear();
            }
            continue;
        }
        if (depth_ == 0)
            continue;
        cardSize_ += line.Size;
        if (property.Name == QLatin1String("END")) {
            if (rawValue.trimmed().compare("VCARD", Qt::CaseInsensitive) == 0 && --depth_ == 0) {
                if (cardProblem_.isEmpty()) {
                    Card = std::move(card_);
                    return true;
                }
                refuse(cardProblem_);
            }
            continue;
        }
        if (cardProblem_.isEmpty()) {
            if (line.Cut)
                cardProblem_ = QStringLiteral("سطري بلندتر از %1 مگابايت دارد").arg(megabytes(MaxLine));
            else if (cardSize_ > MaxCard)
                cardProblem_ = QStringLiteral("بزرگ تر از %1 مگابايت است").arg(megabytes(MaxCard));
            else if (card_.Properties.size() >= MaxProperties)
                cardProblem_ = QStringLiteral("بيش از %1 ويژگي دارد").arg(MaxProperties);
            // What is read of a refused card is dropped at once.
            if (!cardProblem_.isEmpty())
                card_.Properties = {};
        }
        // A card inside a card (AGENT of vCard 2.1) is not a contact of the
        // file; nothing of a refused card is kept.
        if (depth_ > 1 || !cardProblem_.isEmpty())
            continue;
        if (property.Name == QLatin1String("VERSION")) {
            card_.Version = QString::fromLatin1(rawValue.trimmed());
            continue;
        }
        if (isPicture(property.Name)) {
            ++skippedPictures_;
            continue;
        }
        if (encoding == QLatin1String("B") || encoding == QLatin1String("BASE64"))
            continue;
        if (rawValue.size() > MaxValue) {
            cardProblem_ =
                QStringLiteral("مقدار %1 آن بلندتر از %2 مگابايت است").arg(property.Name, megabytes(MaxValue));
            card_.Properties = {};
            continue;
        }
        QString text = decodeText(encoding == QLatin1String("QUOTED-PRINTABLE") ? decodeQuotedPrintable(rawValue)
                                                                                : rawValue.toByteArray(),
                                  charset);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        property.Components = components(text);
        property.Value = unescape(text);
        card_.Properties << property;
    }
    if (depth_ == 0)
        return false;
    // The file ends inside a card.
    depth_ = 0;
    if (cardProblem_.isEmpty()) {
        Card = std::move(card_);
        return true;
    }
    refuse(cardProblem_);
    return false;
}

VCardReader::Result VCardReader::Read(QByteArrayView Bytes)
{
    QByteArray bytes = Bytes.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    VCardReader reader(buffer);
    Result result;
    for (VCardCard card; reader.Next(card);)
        result.Cards << std::move(card);
    result.SkippedPictures = reader.SkippedPictures();
    result.Refused = reader.Refused();
    return result;
}
