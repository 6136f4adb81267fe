#include "formats/csv/ExportFileReader.h"

#include "base/Failure.h"
#include "formats/csv/ContactExport.h"
#include "store/engine/DataErrors.h"

#include <QIODevice>
#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <optional>

namespace ExportFileReader {

namespace {

constexpr int ColumnCount = int(ContactExport::Columns.size());
constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

class Windows1256
{
public:
    Windows1256()
    {
        UErrorCode error = U_ZERO_ERROR;
        converter_.reset(ucnv_open("windows-1256", &error));
        if (U_FAILURE(error))
            throw Failure(DataErrors::NotImportable, QStringLiteral("The Windows-1256 converter is missing."));
    }

    QString Decode(QByteArrayView bytes) const
    {
        UErrorCode error = U_ZERO_ERROR;
        QString text(bytes.size(), Qt::Uninitialized);
        const int32_t length = ucnv_toUChars(converter_.get(), reinterpret_cast<UChar*>(text.data()),
                                             int32_t(text.size()), bytes.data(), int32_t(bytes.size()), &error);
        if (U_FAILURE(error))
            throw Failure(DataErrors::NotImportable, QStringLiteral("The file cannot be read as Windows-1256 text."));
        text.truncate(length);
        return text;
    }

private:
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter_{nullptr, ucnv_close};
};

// The length of the UTF-8 character of several bytes at At; 0 when the
// bytes there are none.
int utf8CharacterAt(QByteArrayView bytes, qsizetype at)
{
    const uchar first = uchar(bytes[at]);
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : low;   // no overlong form
        high = first == 0xED ? 0x9F : high; // no surrogate
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : low;
        high = first == 0xF4 ? 0x8F : high; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const uchar next = uchar(bytes[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// The evidence of UTF-8 in some bytes.
struct Utf8Evidence
{
    qsizetype Characters = 0; // of several bytes
    qsizetype Invalid = 0;    // bytes that are no UTF-8
};

Utf8Evidence utf8Evidence(QByteArrayView bytes)
{
    Utf8Evidence evidence;
    for (qsizetype at = 0; at < bytes.size();) {
        if (uchar(bytes[at]) < 0x80) {
            ++at;
        } else if (const int length = utf8CharacterAt(bytes, at)) {
            ++evidence.Characters;
            at += length;
        } else {
            ++evidence.Invalid;
            ++at;
        }
    }
    return evidence;
}

Encoding encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith(ByteOrderMark))
        return Encoding::Utf8;
    const Utf8Evidence evidence = utf8Evidence(bytes);
    return evidence.Invalid == 0 || evidence.Characters > evidence.Invalid ? Encoding::Utf8 : Encoding::Windows1256;
}

// A value's UTF-8 text; a U+FEFF that starts it is part of it (only the
// file's start holds a byte-order mark).
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

// One record of the file: its values as bytes, the lines it takes, and
// whether a quote in it was left open at the file's end.
struct Record
{
    QList<QByteArray> Values;
    qint64 Line = 0;
    qint64 LastLine = 0;
    qsizetype Begin = 0;
    qsizetype End = 0;
    bool Unclosed = false;
};

// The record of the old form at At: one line, every comma ends a value. At
// and Line move past it.
Record plainRecord(QByteArrayView bytes, qsizetype& at, qint64& line)
{
    Record record;
    record.Line = record.LastLine = line++;
    record.Begin = at;
    qsizetype end = bytes.indexOf('\n', at);
    if (end < 0)
        end = bytes.size();
    at = end + 1;
    record.End = end;
    if (end > record.Begin && bytes[end - 1] == '\r')
        --end;
    record.Values = bytes.sliced(record.Begin, end - record.Begin).toByteArray().split(',');
    return record;
}

// The record of our form at At: values in double quotes may hold commas,
// doubled quotes and line breaks. At and Line move past it.
Record quotedRecord(QByteArrayView bytes, qsizetype& at, qint64& line)
{
    Record record;
    record.Line = line;
    record.Begin = at;
    const qsizetype size = bytes.size();
    for (;;) {
        QByteArray value;
        if (at < size && bytes[at] == '"') {
            ++at;
            bool closed = false;
            while (at < size && !closed) {
                const char c = bytes[at++];
                if (c != '"') {
                    line += c == '\n';
                    value += c;
                } else if (at < size && bytes[at] == '"') {
                    value += c;
                    ++at;
                } else {
                    closed = true;
                }
            }
            record.Unclosed = record.Unclosed || !closed;
        }
        // Up to the next comma or the end of the line.
        for (; at < size && bytes[at] != ',' && bytes[at] != '\n'; ++at)
            if (bytes[at] != '\r' || (at + 1 < size && bytes[at + 1] != '\n'))
                value += bytes[at];
        record.Values << value;
        if (at >= size || bytes[at] == '\n')
            break;
        ++at;
    }
    record.LastLine = line++;
    record.End = at++;
    return record;
}

// Where each of the file's columns stands in a line: the header's names,
// matched without regard to case, each of ContactExport::Columns once.
std::optional<std::array<int, ColumnCount>> headerColumns(const QList<QByteArray>& names)
{
    if (names.size() != ColumnCount)
        return std::nullopt;
    std::array<int, ColumnCount> at{};
    at.fill(-1);
    for (int i = 0; i < ColumnCount; ++i) {
        for (int c = 0; c < ColumnCount; ++c) {
            const QString name = QString::fromLatin1(names[i].trimmed());
            if (name.compare(ContactExport::Columns[size_t(c)].Text(), Qt::CaseInsensitive) == 0) {
                if (at[size_t(c)] >= 0)
                    return std::nullopt;
                at[size_t(c)] = i;
            }
        }
    }
    for (const int i : at)
        if (i < 0)
            return std::nullopt;
    return at;
}

// The header's columns of the bytes' first line, and where the next starts.
std::optional<std::array<int, ColumnCount>> header(QByteArrayView bytes, qsizetype& at, qint64& line)
{
    if (bytes.startsWith(ByteOrderMark))
        at = ByteOrderMark.size();
    return headerColumns(plainRecord(bytes, at, line).Values);
}

// Why a record that fits the header cannot be read in the file's encoding;
// empty when it can.
QString encodingProblem(QByteArrayView bytes, Encoding encoding)
{
    const Utf8Evidence evidence = utf8Evidence(bytes);
    if (encoding == Encoding::Utf8 && evidence.Invalid > 0)
        return QStringLiteral("بايت هايي دارد که UTF-8 نيستند");
    if (encoding == Encoding::Windows1256 && evidence.Invalid == 0 && evidence.Characters > 0)
        return QStringLiteral("متن آن UTF-8 است، نه Windows-1256 مانند باقي فايل");
    return QString();
}

} // namespace

bool IsExportFile(const QByteArray& Head)
{
    qsizetype at = 0;
    qint64 line = 1;
    return header(Head, at, line).has_value();
}

QByteArray Contents(QIODevice& File)
{
    if (File.size() > MaxFileSize)
        throw Failure(DataErrors::NotImportable,
                      QStringLiteral("The file holds more than %1 MB, more than an export file of the phone book; "
                                     "nothing was imported.")
                          .arg(MaxFileSize >> 20));
    return File.readAll();
}

Result Read(const QByteArray& Bytes)
{
    Result result;
    qsizetype at = 0;
    qint64 line = 1;
    const auto columns = header(Bytes, at, line);
    if (!columns)
        throw Failure(DataErrors::NotImportable,
                      QStringLiteral("The file's first line is not the header of an export file (%1).")
                          .arg(ContactExport::Header));
    result.Found = encodingOf(Bytes);
    const bool utf8 = result.Found == Encoding::Utf8;
    std::optional<Windows1256> windows1256;
    if (!utf8)
        windows1256.emplace();
    // Where the file holds each value of a contact.
    const auto place = [&](const Schema::Identifier& column) {
        for (int c = 0; c < ColumnCount; ++c)
            if (ContactExport::Columns[size_t(c)].Text() == column.Text())
                return (*columns)[size_t(c)];
        return -1;
    };
    const int idAt = place(Schema::ID);
    const int nameAt = place(Schema::Name);
    const int descriptionAt = place(Schema::Description);
    const int catIdAt = place(Schema::CatID);
    std::array<int, Schema::FieldCount> fieldAt{};
    for (int n = 1; n <= Schema::FieldCount; ++n)
        fieldAt[size_t(n - 1)] = place(Schema::Field(n));
    while (at < Bytes.size()) {
        const Record record = utf8 ? quotedRecord(Bytes, at, line) : plainRecord(Bytes, at, line);
        if (record.Values.size() == 1 && record.Values.front().isEmpty())
            continue;
        const QString where = QStringLiteral("سطر %1").arg(record.Line);
        const auto refuse = [&](const QString& why) { result.Refused << QStringLiteral("%1: %2.").arg(where, why); };
        const bool fits = !record.Unclosed && record.Values.size() == ColumnCount;
        if (!fits && record.LastLine > record.Line) {
            // A quote left open took in the lines after its own: read on
            // from the next line.
            refuse(QStringLiteral("گيومه باز شده در اين سطر بسته نشده است"));
            at = Bytes.indexOf('\n', record.Begin) + 1;
            line = record.Line + 1;
            continue;
        }
        if (record.Unclosed) {
            refuse(QStringLiteral("گيومه باز شده بسته نشده است"));
            continue;
        }
        if (!fits) {
            refuse(QStringLiteral("%1 مقدار به جاي %2 مقدار دارد").arg(record.Values.size()).arg(ColumnCount));
            continue;
        }
        if (const QString problem =
                encodingProblem(QByteArrayView(Bytes).sliced(record.Begin, record.End - record.Begin), result.Found);
            !problem.isEmpty()) {
            refuse(problem);
            continue;
        }
        const auto value = [&](int at) {
            return utf8 ? fromUtf8(record.Values[at]) : windows1256->Decode(record.Values[at]);
        };
        ImportedContact contact;
        contact.Where = where;
        bool idNumber = false;
        bool catNumber = false;
        contact.ID = value(idAt).trimmed().toLongLong(&idNumber);
        const qint64 catId = value(catIdAt).trimmed().toLongLong(&catNumber);
        if (!idNumber || !catNumber) {
            refuse(
                QStringLiteral("%1 عدد نيست").arg(!idNumber ? QStringLiteral("شناسه") : QStringLiteral("شناسه گروه")));
            continue;
        }
        contact.CatID = catId;
        contact.Name = value(nameAt);
        for (int n = 0; n < Schema::FieldCount; ++n)
            contact.Fields[size_t(n)] = value(fieldAt[size_t(n)]);
        contact.Description = value(descriptionAt);
        result.Contacts << contact;
    }
    return result;
}

} // namespace ExportFileReader
