/*
 * Reads an exported contact file back into contacts. decode strips a UTF-8 byte order mark and
 * keeps the bytes as UTF-8 when they decode without error, otherwise converting them from
 * Windows-1256 through ICU. headerColumns maps each expected column to its place in the header
 * line. Read then splits the remaining text into records, quoted for UTF-8 and plain for
 * Windows-1256, and turns each record into an ImportedContact or a refusal naming its line.
 * IsExportFile runs the same header check on the first line of a file's head.
 */
#include "data/ExportFileReader.h"

#include "base/Failure.h"
#include "data/ContactExport.h"
#include "data/DataErrors.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <array>
#include <memory>

namespace ExportFileReader {

namespace {

constexpr int ColumnCount = int(ContactExport::Columns.size());

QString fromWindows1256(const QByteArray& bytes)
{
    UErrorCode error = U_ZERO_ERROR;
    // The converter is closed by the unique_ptr on every return and throw.
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open("windows-1256", &error), ucnv_close);
    if (U_FAILURE(error))
        throw Failure(DataErrors::NotImportable, QStringLiteral("The Windows-1256 converter is missing."));
    // Windows-1256 is a single-byte code page, so each byte gives at most one UTF-16 unit and
    // bytes.size() is enough room. The text is cut to the real length afterwards.
    QString text(bytes.size(), Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &error);
    if (U_FAILURE(error))
        throw Failure(DataErrors::NotImportable, QStringLiteral("The file cannot be read as Windows-1256 text."));
    text.truncate(length);
    return text;
}

// The text of the bytes, and which encoding it was in.
QString decode(QByteArray bytes, Encoding& found)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A stateless decoder reports any invalid sequence in this one call through hasError.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        found = Encoding::Utf8;
        return text;
    }
    found = Encoding::Windows1256;
    return fromWindows1256(bytes);
}

// Where each of the file's columns stands in a line: the header's names,
// matched without regard to case, each of ContactExport::Columns once.
std::optional<std::array<int, ColumnCount>> headerColumns(const QString& line)
{
    const QStringList names = line.split(QLatin1Char(','));
    if (names.size() != ColumnCount)
        return std::nullopt;
    // at[c] holds the position in the line of expected column c, and -1 until it is found.
    std::array<int, ColumnCount> at{};
    at.fill(-1);
    for (int i = 0; i < ColumnCount; ++i) {
        for (int c = 0; c < ColumnCount; ++c) {
            if (names[i].trimmed().compare(ContactExport::Columns[size_t(c)].Text(), Qt::CaseInsensitive) == 0) {
                // A name that appears twice in the header rejects it.
                if (at[size_t(c)] >= 0)
                    return std::nullopt;
                at[size_t(c)] = i;
            }
        }
    }
    // An expected column that no name matched also rejects the header.
    for (const int i : at)
        if (i < 0)
            return std::nullopt;
    return at;
}

QString firstLine(const QString& text, qsizetype& end)
{
    // end becomes the newline's position, or the text's size when there is no newline. The caller
    // starts the records at end + 1.
    end = text.indexOf(QLatin1Char('\n'));
    if (end < 0)
        end = text.size();
    QString line = text.left(end);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// One record of the file: its values, the line it starts on and why it
// cannot be read, if it cannot.
struct Record
{
    QStringList Values;
    qint64 Line = 0;
    QString Broken;
};

// Our form: values in double quotes may hold commas, quotes and line breaks.
QList<Record> quotedRecords(const QString& text, qsizetype at, qint64 line)
{
    QList<Record> records;
    const qsizetype size = text.size();
    while (at < size) {
        Record record;
        record.Line = line;
        QString value;
        bool ended = false;
        while (!ended) {
            // Inside quotes, a doubled quote stands for one quote. Line breaks are kept in the
            // value and counted, so later records still carry their true line numbers.
            if (at < size && text[at] == QLatin1Char('"')) {
                ++at;
                bool closed = false;
                while (at < size) {
                    const QChar c = text[at++];
                    if (c == QLatin1Char('"')) {
                        if (at < size && text[at] == QLatin1Char('"')) {
                            value += c;
                            ++at;
                        } else {
                            closed = true;
                            break;
                        }
                    } else {
                        if (c == QLatin1Char('\n'))
                            ++line;
                        value += c;
                    }
                }
                // An unclosed quote marks the record broken, and the value takes the rest of the
                // text.
                if (!closed && record.Broken.isEmpty())
                    record.Broken = QStringLiteral("گيومه باز شده بسته نشده است");
            }
            // Up to the next comma or the end of the line.
            while (at < size && text[at] != QLatin1Char(',') && text[at] != QLatin1Char('\n')) {
                // A carriage return is dropped only right before a newline or at the very end of
                // the text. Text after a closing quote is appended as well, so "ab"c reads as abc.
                if (text[at] != QLatin1Char('\r') || (at + 1 < size && text[at + 1] != QLatin1Char('\n')))
                    value += text[at];
                ++at;
            }
            record.Values << value;
            value.clear();
            if (at >= size || text[at] == QLatin1Char('\n')) {
                ended = true;
                ++line;
            }
            // This skips the comma or newline that ended the value.
            ++at;
        }
        // A blank line yields one empty value. It is skipped, but its line has already been
        // counted.
        const bool empty = record.Values.size() == 1 && record.Values.front().isEmpty();
        if (!empty)
            records << record;
    }
    return records;
}

// The old form: every line is a record, every comma ends a value.
QList<Record> plainRecords(const QString& text, qsizetype at, qint64 line)
{
    QList<Record> records;
    // A value holding a comma adds a value to its line, which the count check in Read then
    // refuses.
    const QStringList lines = text.mid(at).split(QLatin1Char('\n'));
    for (QString current : lines) {
        if (current.endsWith(QLatin1Char('\r')))
            current.chop(1);
        if (!current.isEmpty())
            records << Record{current.split(QLatin1Char(',')), line, QString()};
        ++line;
    }
    return records;
}

} // namespace

bool IsExportFile(const QByteArray& Head)
{
    Encoding found = Encoding::Utf8;
    // Only the head's first line, within 4096 bytes, is decoded, so a header longer than that is
    // not recognised.
    QByteArray start = Head.left(4096);
    const qsizetype end = start.indexOf('\n');
    if (end >= 0)
        start.truncate(end);
    qsizetype lineEnd = 0;
    return headerColumns(firstLine(decode(start, found), lineEnd)).has_value();
}

Result Read(const QByteArray& Bytes)
{
    Result result;
    const QString text = decode(Bytes, result.Found);
    qsizetype end = 0;
    const auto columns = headerColumns(firstLine(text, end));
    if (!columns)
        throw Failure(DataErrors::NotImportable,
                      QStringLiteral("The file's first line is not the header of an export file (%1).")
                          .arg(ContactExport::Header));
    const QList<Record> records = result.Found == Encoding::Utf8 ? quotedRecords(text, end + 1, 2)
                                                                 : plainRecords(text, end + 1, 2);
    // The column's index in ContactExport::Columns is found by name and then mapped through the
    // header to the record's value. An unknown column gives an empty text.
    const auto value = [&](const Record& record, const Schema::Identifier& column) {
        for (int c = 0; c < ColumnCount; ++c)
            if (ContactExport::Columns[size_t(c)].Text() == column.Text())
                return record.Values[(*columns)[size_t(c)]];
        return QString();
    };
    for (const Record& record : records) {
        const QString where = QStringLiteral("سطر %1").arg(record.Line);
        if (!record.Broken.isEmpty()) {
            result.Refused << QStringLiteral("%1: %2.").arg(where, record.Broken);
            continue;
        }
        // For example, a plain record whose name held a comma has one value too many and is
        // refused here.
        if (record.Values.size() != ColumnCount) {
            result.Refused << QStringLiteral("%1: %2 مقدار به جاي %3 مقدار دارد.")
                                  .arg(where)
                                  .arg(record.Values.size())
                                  .arg(ColumnCount);
            continue;
        }
        ImportedContact contact;
        contact.Where = where;
        bool idNumber = false;
        bool catNumber = false;
        // Spaces around the number are trimmed, but an empty value is not a number.
        contact.ID = value(record, Schema::ID).trimmed().toLongLong(&idNumber);
        const qint64 catId = value(record, Schema::CatID).trimmed().toLongLong(&catNumber);
        if (!idNumber || !catNumber) {
            // The ID is tested first, so when both fail only the ID is named.
            result.Refused << QStringLiteral("%1: %2 عدد نيست.")
                                  .arg(where, !idNumber ? QStringLiteral("شناسه") : QStringLiteral("شناسه گروه"));
            continue;
        }
        contact.CatID = catId;
        contact.Name = value(record, Schema::Name);
        // Fields are numbered from 1 in the schema and stored from index 0.
        for (int n = 1; n <= Schema::FieldCount; ++n)
            contact.Fields[size_t(n - 1)] = value(record, Schema::Field(n));
        contact.Description = value(record, Schema::Description);
        result.Contacts << contact;
    }
    return result;
}

} // namespace ExportFileReader
