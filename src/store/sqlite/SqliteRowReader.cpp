#include "store/sqlite/SqliteRowReader.h"

#include <QVariant>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// True when no byte of the text is beyond ASCII; eight bytes at a time.
bool ascii(const unsigned char* text, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (word & 0x8080808080808080u)
            return false;
    }
    for (; i < size; ++i)
        if (text[i] & 0x80)
            return false;
    return true;
}

// True when the engine and Qt pass the text on unchanged on its way to a
// QString and back to UTF-8: well-formed UTF-8 (no overlong form, surrogate
// or code beyond U+10FFFF) without U+FFFE and U+FFFF, which the engine turns
// into U+FFFD.
bool passesUnchanged(const unsigned char* text, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (size - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (text[i + k] & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

// A value as the program reads it through Qt's driver, for the values that
// are not plain UTF-8 text or whole numbers.
QString valueThroughQt(sqlite3_stmt* statement, int column, int type)
{
    switch (type) {
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column)).toString();
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    default:
        return QString(static_cast<const QChar*>(sqlite3_column_text16(statement, column)),
                       sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
    }
}

} // namespace

SqliteRowReader::SqliteRowReader(const QString& FilePath, const char* Reader) : book_(FilePath, Reader) {}

void SqliteRowReader::Run(const Sql& Statement, std::initializer_list<qint64> Values)
{
    statement_.reset();
    statement_ = std::make_unique<SqliteReadConnection::Statement>(book_, Statement);
    int index = 0;
    for (const qint64 value : Values)
        sqlite3_bind_int64(statement_->Get(), ++index, value);
}

bool SqliteRowReader::Next()
{
    return statement_ && statement_->Step();
}

std::optional<std::string_view> SqliteRowReader::Text(int Column)
{
    sqlite3_stmt* statement = statement_->Get();
    const int type = sqlite3_column_type(statement, Column);
    if (type == SQLITE_NULL)
        return std::nullopt;
    if (type == SQLITE_TEXT || type == SQLITE_INTEGER) {
        const auto* text = sqlite3_column_text(statement, Column);
        const auto size = std::size_t(sqlite3_column_bytes(statement, Column));
        if (ascii(text, size) || passesUnchanged(text, size))
            return std::string_view(reinterpret_cast<const char*>(text), size);
    }
    converted_ = valueThroughQt(statement, Column, type).toStdString();
    return converted_;
}

qint64 SqliteRowReader::Integer(int Column)
{
    return sqlite3_column_int64(statement_->Get(), Column);
}
