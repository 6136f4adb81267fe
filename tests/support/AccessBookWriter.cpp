/*
 * Builds a whole Jet 4 database image in memory from a phone book. tablesOf turns the Book into
 * three table descriptions. Writer lays out page 0 (the database header), page 1 (usage maps),
 * page 2 (the catalog's definition), one definition page per table, then rows, long values and
 * bitmap pages on pages appended as needed. JetFile only owns the list of zeroed pages, and
 * RowPages packs rows into the pages of one owner. Writer shares one RowPages for every usage map
 * and one, made on the first long memo, for every LVAL row. Each table's rows are placed before
 * its definition is written, since the definition carries the row count, the highest AutoNumber
 * and the row pointers of its two maps.
 */
#include "AccessBookWriter.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace AccessBookWriter {

namespace {

// Every page is this size, and the file is the pages laid end to end, so page n starts at byte n *
// PageSize.
constexpr int PageSize = 4096;
// A row may use at most this much of a data page, as in Access.
constexpr int MaxRowSize = 4060;
// Memos up to this many bytes stay in their row; longer ones go to LVAL
// pages, in one row up to LvalChunk bytes and in a chain of rows beyond.
constexpr int InlineMemo = 1024;
// 4000 plus a chain part's 4-byte next pointer is 4004, still under MaxRowSize, so every part fits
// a page.
constexpr int LvalChunk = 4000;
// A usage map row: its type, then a start page and a bitmap (type 0) or
// pointers to bitmap pages (type 1).
constexpr int MapRowSize = 69;
// Bits in an inline bitmap are the 64 bytes after the type byte and the 4-byte start page, so they
// cover 512 pages from the start page.
constexpr int MapBits = (MapRowSize - 5) * 8;
// Bits on a bitmap page after its 4-byte header are 32736 pages, so bitmap page i covers pages i *
// 32736 to (i + 1) * 32736 - 1.
constexpr int MapPageBits = (PageSize - 4) * 8;

// These values are written as the type byte of each column entry on a definition page.
enum class Type : quint8 { Bool = 0x01, Int = 0x03, Long = 0x04, Text = 0x0A, Ole = 0x0B, Memo = 0x0C };

struct Column
{
    QString Name;
    Type Kind;
    bool AutoNumber = false;
};

using Value = std::variant<std::monostate, qint32, bool, QString>;

// Rows hold one Value per column, in column order. A monostate is a null, qint32 serves Int and
// Long, bool serves Yes/No, and QString serves Text, Memo and Ole. Any other pairing makes
// std::get throw std::bad_variant_access while the row is encoded.
struct Table
{
    QString Name;
    QList<Column> Columns;
    std::vector<std::vector<Value>> Rows;
    // System tables get a different table-type byte in their definition.
    bool System = false;
};

// Values are stored little-endian, low byte first. put16 and put32 overwrite bytes already in
// place, so the array must be long enough; append16 and append32 grow it.
void put16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray& b, int at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

void append16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void append32(QByteArray& b, quint32 v)
{
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}

// Produces UCS-2 little-endian, two bytes per UTF-16 code unit with no byte-order mark, so a
// character outside the BMP becomes its two surrogates.
QByteArray ucs2(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text)
        append16(out, c.unicode());
    return out;
}

// Jet 4 text: compressed (0xFF 0xFE, then one byte a character) when every
// character is a Latin-1 letter other than NUL and that is shorter.
QByteArray encodeText(const QString& text)
{
    // Compression only pays from three characters: "abc" takes 6 bytes as UCS-2 but 5 compressed,
    // while two characters take 4 bytes either way.
    bool compressible = text.size() > 2;
    for (const QChar c : text)
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            compressible = false;
    if (!compressible)
        return ucs2(text);
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text)
        out.append(char(c.unicode()));
    return out;
}

// Standard RC4, which encrypts or decrypts size bytes of data in place. The key must not be empty,
// since the schedule reads key[i % key.size()].
void rc4(const QByteArray& key, char* data, int size)
{
    std::array<quint8, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = quint8(i);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + quint8(key[i % key.size()])) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    int i = 0;
    j = 0;
    // Each output byte is XORed with the next keystream byte, so running this twice with the same
    // key restores the data.
    for (int n = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[size_t(i)]) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
        data[n] = char(quint8(data[n]) ^ s[size_t((s[size_t(i)] + s[size_t(j)]) & 0xFF)]);
    }
}

// A row pointer: page number and row number on it.
quint32 rowPointer(int page, int row)
{
    // The row number takes the low 8 bits, so it must be below 256; page 3, row 2 gives 0x302.
    return (quint32(page) << 8) | quint32(row);
}

// Holds the file as a list of zeroed pages. A page's number is its index, so pages must be created
// in the order they are to appear.
class JetFile
{
public:
    int NewPage()
    {
        pages_.emplace_back(PageSize, '\0');
        return int(pages_.size()) - 1;
    }
    // The reference stays valid only until the next NewPage, which may reallocate the vector.
    QByteArray& Page(int number) { return pages_[size_t(number)]; }
    int PageCount() const { return int(pages_.size()); }

    QByteArray Bytes() const
    {
        QByteArray all;
        all.reserve(qsizetype(pages_.size()) * PageSize);
        for (const QByteArray& page : pages_)
            all += page;
        return all;
    }

private:
    std::vector<QByteArray> pages_;
};

// Fills data pages (or LVAL pages) with rows, from the end of each page
// towards its header.
class RowPages
{
public:
    // owner is copied to bytes 4 to 7 of each page this starts: the definition page number for a
    // table's data, "LVAL" for long values, and zeros for usage maps.
    RowPages(JetFile& file, QByteArray owner) : file_(file), owner_(std::move(owner)) {}

    // Where the row was put: (page, row number).
    std::pair<int, int> Add(const QByteArray& row)
    {
        // MaxRowSize plus the 14-byte header and one 2-byte slot is 4076, so a row that passes
        // this check always fits on a fresh page.
        if (row.size() > MaxRowSize)
            throw std::runtime_error("a row does not fit in a page");
        // The room needed is the row plus one more 2-byte slot after the header and the existing
        // slots. Example: a page with 3 rows and end_ at 3000 has 3000 - 22 = 2978 bytes for the
        // next row.
        if (page_ < 0 || end_ - (14 + 2 * (rows_ + 1)) < row.size())
            start();
        QByteArray& p = file_.Page(page_);
        // Rows grow downward from the page end. Slot n at 14 + 2n holds row n's start, byte 12
        // holds the row count, and byte 2 holds the free space left between the slots and the
        // rows.
        end_ -= int(row.size());
        std::copy(row.begin(), row.end(), p.begin() + end_);
        put16(p, 14 + 2 * rows_, quint32(end_));
        ++rows_;
        put16(p, 12, quint32(rows_));
        put16(p, 2, quint32(end_ - (14 + 2 * rows_)));
        return {page_, rows_ - 1};
    }

    // Lists the pages in the order they were made, hence ascending, which usageMap relies on for
    // its first and last page.
    const std::vector<int>& Pages() const { return pages_; }

    // Starts the first page now, so that it takes the next page number.
    void Open() { start(); }

private:
    // Each call abandons the current page for a fresh one, and a page is never revisited, even if
    // a later smaller row would fit it.
    void start()
    {
        page_ = file_.NewPage();
        pages_.push_back(page_);
        QByteArray& p = file_.Page(page_);
        // Byte 0 marks the page kind (definition pages use 0x02, bitmap pages 0x05). The free
        // space is set for an empty page: 4096 - 14 = 4082.
        p[0] = 0x01;
        p[1] = 0x01;
        std::copy(owner_.begin(), owner_.end(), p.begin() + 4);
        rows_ = 0;
        end_ = PageSize;
        put16(p, 2, quint32(end_ - 14));
    }

    JetFile& file_;
    QByteArray owner_;
    std::vector<int> pages_;
    int page_ = -1;
    int rows_ = 0;
    int end_ = PageSize;
};

// Text, Memo and Ole live in the row's variable part. The other kinds live in its fixed part or,
// for Yes/No, only in the null mask.
bool isFixed(Type kind)
{
    return kind != Type::Text && kind != Type::Memo && kind != Type::Ole;
}

int fixedSize(Type kind)
{
    switch (kind) {
    case Type::Long:
        return 4;
    case Type::Int:
        return 2;
    default:
        return 0; // a Yes/No value lives in the null mask
    }
}

// Gives the length recorded in a column's definition entry. Text's 510 is the byte length of 255
// two-byte characters.
int columnLength(Type kind)
{
    switch (kind) {
    case Type::Bool:
        return 1;
    case Type::Int:
        return 2;
    case Type::Long:
        return 4;
    case Type::Text:
        return 510;
    case Type::Memo:
    case Type::Ole:
        return 0;
    }
    return 0;
}

// Owns the JetFile for one Write call, so each Writer produces a single file.
class Writer
{
public:
    // tables is only read, though it is passed by reference. Every definition page number is
    // handed out before any rows are written, so the catalog's rows can name them all.
    QByteArray Write(std::vector<Table>& tables)
    {
        const int header = file_.NewPage();
        // The maps' RowPages is created before the header is written but opened after it, so the
        // maps' first page is page 1.
        mapsPage_ = std::make_unique<RowPages>(file_, QByteArray(4, '\0'));
        writeHeader(file_.Page(header));
        // Page 1 holds the usage maps, page 2 the catalog's definition, then
        // the tables' definitions, then their rows.
        mapsPage_->Open();
        // The catalog is built here and written like any table. Each of its rows names a table and
        // gives its definition page in Id.
        Table catalog{QStringLiteral("MSysObjects"),
                      {{QStringLiteral("Id"), Type::Long},
                       {QStringLiteral("ParentId"), Type::Long},
                       {QStringLiteral("Name"), Type::Text},
                       {QStringLiteral("Type"), Type::Int},
                       {QStringLiteral("Flags"), Type::Long},
                       {QStringLiteral("LvProp"), Type::Ole}},
                      {},
                      true};
        const int catalogPage = file_.NewPage();
        std::vector<int> tdefs;
        for (size_t i = 0; i < tables.size(); ++i)
            tdefs.push_back(file_.NewPage());
        // Every row gets the same ParentId and Type, the catalog's own row included; only its
        // Flags differ.
        const qint32 tablesFolder = 0x0F000001;
        catalog.Rows.push_back({qint32(catalogPage), tablesFolder, catalog.Name, qint32(1), qint32(0x80000002), Value()});
        for (size_t i = 0; i < tables.size(); ++i)
            catalog.Rows.push_back({qint32(tdefs[i]), tablesFolder, tables[i].Name, qint32(1), qint32(0), Value()});
        // Tables are written in order, so their data, LVAL and bitmap pages follow the definition
        // pages in that order, and the catalog's data comes last.
        for (size_t i = 0; i < tables.size(); ++i)
            writeTable(tables[i], tdefs[i]);
        writeTable(catalog, catalogPage);
        return file_.Bytes();
    }

private:
    void writeHeader(QByteArray& p)
    {
        p[1] = 0x01;
        const QByteArray name("Standard Jet DB");
        std::copy(name.begin(), name.end(), p.begin() + 4);
        p[0x14] = 0x01; // Jet 4
        put16(p, 0x3C, 0x04E4);
        put32(p, 0x6E, 0x0409);
        // This must run last. It encrypts the 128 bytes from 0x18, which include the values put at
        // 0x3C and 0x6E, so any value written after it would be stored unencrypted.
        rc4(QByteArray("\xC7\xDA\x39\x6B", 4), p.data() + 0x18, 128);
    }

    // Encodes every row into data pages owned by tdefPage, then adds the table's two usage maps
    // and writes its definition. Example for a tblCategory row: the 2-byte column count, ID at
    // offset 2, the text from offset 6, the end-of-data offset, one variable offset (6), the count
    // 1, and a 1-byte null mask with bits 0 and 1 set.
    void writeTable(const Table& table, int tdefPage)
    {
        const int columns = int(table.Columns.size());
        std::vector<int> fixedOffset(size_t(columns), 0);
        std::vector<int> varIndex(size_t(columns), 0);
        int fixedBytes = 0;
        int vars = 0;
        // Fixed columns get consecutive offsets in column order, and Yes/No takes no bytes.
        // Variable columns are numbered 0, 1 and so on in column order.
        for (int c = 0; c < columns; ++c) {
            const Type kind = table.Columns[c].Kind;
            if (isFixed(kind)) {
                fixedOffset[size_t(c)] = fixedBytes;
                fixedBytes += fixedSize(kind);
            } else {
                varIndex[size_t(c)] = vars++;
            }
        }
        QByteArray owner(4, '\0');
        put32(owner, 0, quint32(tdefPage));
        RowPages data(file_, owner);
        // lastAuto starts at 0, so negative or null AutoNumbers leave it at 0.
        qint32 lastAuto = 0;
        // Each row must hold a Value for every column, because values[c] is read without a bounds
        // check.
        for (const std::vector<Value>& values : table.Rows) {
            QByteArray row;
            append16(row, quint32(columns));
            row.append(QByteArray(fixedBytes, '\0'));
            QByteArray nulls((columns + 7) / 8, '\0');
            std::vector<int> varStart(size_t(vars), 0);
            for (int c = 0; c < columns; ++c) {
                const Column& column = table.Columns[c];
                const Value& value = values[size_t(c)];
                const bool present = !std::holds_alternative<std::monostate>(value);
                // A set mask bit means not null. For Yes/No the bit is the value itself, so false
                // and null both leave it clear.
                bool bit = present;
                if (column.Kind == Type::Bool)
                    bit = present && std::get<bool>(value);
                if (bit)
                    nulls[c / 8] = char(quint8(nulls[c / 8]) | (1 << (c % 8)));
                if (!isFixed(column.Kind)) {
                    // A null variable column still records its start, which equals the next one's,
                    // so its length comes out as zero.
                    varStart[size_t(varIndex[size_t(c)])] = int(row.size());
                    if (present)
                        row += column.Kind == Type::Text ? encodeText(std::get<QString>(value))
                                                         : memo(std::get<QString>(value));
                } else if (present && column.Kind != Type::Bool) {
                    const qint32 number = std::get<qint32>(value);
                    if (column.AutoNumber)
                        lastAuto = std::max(lastAuto, number);
                    // Fixed offsets count from after the 2-byte column count.
                    const int at = 2 + fixedOffset[size_t(c)];
                    if (column.Kind == Type::Long)
                        put32(row, at, quint32(number));
                    else
                        put16(row, at, quint32(number));
                }
            }
            // The trailer holds the end of data, then the variable offsets with the last column
            // first, then the variable count, then the null mask at the very end.
            const int eod = int(row.size());
            append16(row, quint32(eod));
            for (int v = vars - 1; v >= 0; --v)
                append16(row, quint32(varStart[size_t(v)]));
            append16(row, quint32(vars));
            row += nulls;
            data.Add(row);
        }
        // The used map is made after the rows so that it sees every data page. The second map,
        // free, is always an empty one.
        const quint32 used = usageMap(data.Pages());
        const auto [freePage, freeRow] = mapsPage_->Add(emptyMap());
        const quint32 free = rowPointer(freePage, freeRow);
        writeDefinition(table, tdefPage, fixedOffset, varIndex, vars, lastAuto, used, free);
    }

    QByteArray emptyMap() const { return QByteArray(MapRowSize, '\0'); }

    // The row pointer of a usage map of Pages: a bitmap in the row when
    // they fit in its window, else bitmap pages named by the row.
    quint32 usageMap(const std::vector<int>& pages)
    {
        // An empty page list gives start page 0 and no bits set.
        QByteArray map = emptyMap();
        const int first = pages.empty() ? 0 : pages.front();
        const int last = pages.empty() ? 0 : pages.back();
        // Type 0 example: pages 5, 6 and 9 give start page 5 and bits 0, 1 and 4 of byte 5.
        if (last - first < MapBits) {
            put32(map, 1, quint32(first));
            for (const int page : pages)
                map[5 + (page - first) / 8] = char(quint8(map[5 + (page - first) / 8]) | (1 << ((page - first) % 8)));
        } else {
            map[0] = 0x01;
            // Bitmap page i covers pages from i * MapPageBits. A pointer left at 0 means no page
            // in that range is used, and at most 17 pointers fit after the type byte.
            std::vector<int> bitmapPages((size_t(last) / MapPageBits) + 1, 0);
            if (bitmapPages.size() > size_t((MapRowSize - 1) / 4))
                throw std::runtime_error("the file is too large for its usage maps");
            for (const int page : pages) {
                int& holder = bitmapPages[size_t(page / MapPageBits)];
                if (holder == 0) {
                    holder = file_.NewPage();
                    QByteArray& p = file_.Page(holder);
                    p[0] = 0x05;
                    p[1] = 0x01;
                }
                QByteArray& p = file_.Page(holder);
                const int bit = page % MapPageBits;
                p[4 + bit / 8] = char(quint8(p[4 + bit / 8]) | (1 << (bit % 8)));
            }
            for (size_t i = 0; i < bitmapPages.size(); ++i)
                put32(map, 1 + int(i) * 4, quint32(bitmapPages[i]));
        }
        const auto [page, row] = mapsPage_->Add(map);
        return rowPointer(page, row);
    }

    // A memo's 12-byte header and, when it stays in the row, its text.
    QByteArray memo(const QString& text)
    {
        // A memo's length counts bytes of UCS-2, because memos are never compressed.
        const QByteArray bytes = ucs2(text);
        QByteArray field(12, '\0');
        const quint32 length = quint32(bytes.size());
        // The high bits of the length say where the text is. 0x80000000 means it is in the row,
        // and 0x40000000 means one LVAL row named at bytes 4 to 7.
        if (bytes.size() <= InlineMemo) {
            put32(field, 0, length | 0x80000000u);
            return field + bytes;
        }
        // Created on the first long memo of any table and shared afterwards, so LVAL pages appear
        // only when needed and sit among the data pages of the table being written.
        if (!lval_) {
            lval_ = std::make_unique<RowPages>(file_, QByteArray("LVAL"));
        }
        if (bytes.size() <= LvalChunk) {
            const auto [page, row] = lval_->Add(bytes);
            put32(field, 0, length | 0x40000000u);
            put32(field, 4, rowPointer(page, row));
            return field;
        }
        // A chain: written from its end, so that each part knows the next.
        quint32 next = 0;
        for (qsizetype end = bytes.size(); end > 0;) {
            // Example: 9000 bytes are written as [8000, 9000) with next 0, then [4000, 8000), then
            // [0, 4000). Each part points to the one written before it, and next ends at the first
            // part.
            const qsizetype start = ((end - 1) / LvalChunk) * LvalChunk;
            QByteArray part(4, '\0');
            put32(part, 0, next);
            part += bytes.mid(start, end - start);
            const auto [page, row] = lval_->Add(part);
            next = rowPointer(page, row);
            end = start;
        }
        // No flag bits are set, so the length alone marks a chain.
        put32(field, 0, length);
        put32(field, 4, next);
        return field;
    }

    // Fills the definition page reserved in Write: a header, one 25-byte entry per column from
    // offset 63, then each column's name as a 2-byte byte length and UCS-2 text, closed by 0xFFFF.
    void writeDefinition(const Table& table, int tdefPage, const std::vector<int>& fixedOffset,
                         const std::vector<int>& varIndex, int vars, qint32 lastAuto, quint32 used, quint32 free)
    {
        QByteArray& p = file_.Page(tdefPage);
        const int columns = int(table.Columns.size());
        p[0] = 0x02;
        p[1] = 0x01;
        // Writes the row count, then the highest AutoNumber seen.
        put32(p, 16, quint32(table.Rows.size()));
        put32(p, 20, quint32(lastAuto));
        p[24] = 0x01;
        p[40] = char(table.System ? 0x53 : 0x4E);
        put16(p, 41, quint32(columns));
        put16(p, 43, quint32(vars));
        // This repeats the column count at 41, and WriteDeclaringColumns overwrites both together.
        put16(p, 45, quint32(columns));
        put32(p, 55, used);
        put32(p, 59, free);
        int at = 63;
        for (int c = 0; c < columns; ++c) {
            const Column& column = table.Columns[c];
            const bool text = column.Kind == Type::Text || column.Kind == Type::Memo;
            p[at] = char(column.Kind);
            put16(p, at + 5, quint32(c));
            put16(p, at + 7, quint32(isFixed(column.Kind) ? 0 : varIndex[size_t(c)]));
            put16(p, at + 9, quint32(c));
            put16(p, at + 11, text ? 0x0409 : 0);
            p[at + 15] = char(isFixed(column.Kind) ? (column.AutoNumber ? 0x07 : 0x03) : 0x02);
            p[at + 16] = char(column.Kind == Type::Text ? 0x01 : 0x00);
            // Variable columns record offset 0, and their data is found through the row's offset
            // table by the index at +7.
            put16(p, at + 21, quint32(isFixed(column.Kind) ? fixedOffset[size_t(c)] : 0));
            put16(p, at + 23, quint32(columnLength(column.Kind)));
            at += 25;
        }
        for (const Column& column : table.Columns) {
            const QByteArray name = ucs2(column.Name);
            // The check covers the names and keeps room for the closing 0xFFFF.
            if (at + 2 + name.size() + 2 > PageSize)
                throw std::runtime_error("a table definition does not fit in a page");
            put16(p, at, quint32(name.size()));
            std::copy(name.begin(), name.end(), p.begin() + at + 2);
            at += 2 + int(name.size());
        }
        put16(p, at, 0xFFFF);
        at += 2;
        // Example: for a 1000-byte definition, byte 8 holds 1000 and byte 2 holds 4096 - 1000 - 8
        // = 3088.
        put32(p, 8, quint32(at));
        put16(p, 2, quint32(PageSize - at - 8));
    }

    JetFile file_;
    std::unique_ptr<RowPages> mapsPage_;
    std::unique_ptr<RowPages> lval_;
};

// A missing text becomes a null.
Value text(const Text& value)
{
    return value ? Value(*value) : Value();
}

std::vector<Table> tablesOf(const Book& content)
{
    Table categories{QStringLiteral("tblCategory"),
                     {{QStringLiteral("ID"), Type::Long, true}, {QStringLiteral("CatName"), Type::Text}},
                     {},
                     false};
    for (const Category& category : content.Categories)
        categories.Rows.push_back({category.ID, text(category.CatName)});

    Table fields{QStringLiteral("tblFieldName"), {}, {}, false};
    // There are three columns per field, in the order name, align, active, for fields 1 to
    // FieldCount.
    for (int n = 1; n <= Schema::FieldCount; ++n) {
        fields.Columns.push_back({Schema::FieldName(n), Type::Text});
        fields.Columns.push_back({Schema::FieldAlign(n), Type::Int});
        fields.Columns.push_back({Schema::FieldActive(n), Type::Bool});
    }
    // No fields gives a table with no rows, not a row of nulls.
    if (!content.Fields.isEmpty()) {
        std::vector<Value> row;
        for (const FieldDefinition& field : content.Fields) {
            row.push_back(field.Title);
            row.push_back(qint32(field.Align));
            row.push_back(field.Active);
        }
        // Pads with nulls up to 3 * FieldCount values or drops any beyond, so fewer fields leave
        // the later columns null.
        row.resize(size_t(3 * Schema::FieldCount));
        fields.Rows.push_back(row);
    }

    Table phones{QStringLiteral("tblPhones"),
                 {{QStringLiteral("ID"), Type::Long, true}, {QStringLiteral("Name"), Type::Text}},
                 {},
                 false};
    for (int n = 1; n <= Schema::FieldCount; ++n)
        phones.Columns.push_back({Schema::Field(n), Type::Text});
    phones.Columns.push_back({QStringLiteral("Description"), Type::Memo});
    phones.Columns.push_back({QStringLiteral("CatID"), Type::Long});
    // Each row follows the column order: ID, Name, the FieldCount fields, Description, CatID.
    for (const Contact& contact : content.Contacts) {
        std::vector<Value> row{contact.ID, text(contact.Name)};
        for (const Text& field : contact.Fields)
            row.push_back(text(field));
        row.push_back(text(contact.Description));
        row.push_back(contact.CatID ? Value(*contact.CatID) : Value());
        phones.Rows.push_back(std::move(row));
    }
    // This order is the order of the definition pages, which WriteDeclaringColumns relies on.
    return {std::move(categories), std::move(fields), std::move(phones)};
}

} // namespace

// A new Writer per call, so no pages carry over between files.
QByteArray Write(const Book& Content)
{
    std::vector<Table> tables = tablesOf(Content);
    return Writer().Write(tables);
}

void WriteFile(const QString& Path, const Book& Content)
{
    const QByteArray bytes = Write(Content);
    QFile file(Path);
    // Truncate drops any older content, and a short write also counts as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + Path.toStdString());
}

QByteArray WriteDeclaringColumns(const Book& Content, int Count)
{
    QByteArray bytes = Write(Content);
    // The tables are defined in the order tblCategory, tblFieldName,
    // tblPhones: tblPhones's definition is the last definition page.
    int phones = -1;
    // The last page whose first byte is 0x02 is tblPhones's definition, because the catalog's is
    // page 2, before every table's.
    for (int page = 0; page < bytes.size() / PageSize; ++page)
        if (bytes[page * PageSize] == 0x02)
            phones = page;
    const int at = phones * PageSize;
    // Bytes 4 to 7 of the definition page take its own page number, and the column counts at 41
    // and 45 take Count; nothing else changes.
    put32(bytes, at + 4, quint32(phones));
    put16(bytes, at + 41, quint32(Count));
    put16(bytes, at + 45, quint32(Count));
    return bytes;
}

QList<FieldDefinition> SeedFields()
{
    const QStringList titles = {
        QStringLiteral("تلفن"),        QStringLiteral("موبايل"),       QStringLiteral("آدرس"),
        QStringLiteral("ايميل"),       QStringLiteral("فکس"),          QStringLiteral("تلفن محل کار"),
        QStringLiteral("تلفن منزل"),   QStringLiteral("موبايل دوم"),   QStringLiteral("ايميل دوم"),
        QStringLiteral("آدرس محل کار"), QStringLiteral("کد پستي"),      QStringLiteral("وب سايت"),
        QStringLiteral("شرکت"),        QStringLiteral("سمت"),          QStringLiteral("شهر"),
        QStringLiteral("کشور"),        QStringLiteral("تاريخ تولد"),   QStringLiteral("فکس محل کار"),
        QStringLiteral("شماره حساب"),  QStringLiteral("ساير")};
    QList<FieldDefinition> fields;
    // Field n gets titles[n - 1] and align 1, and it is active only for n up to 5, so titles needs
    // FieldCount entries.
    for (int n = 1; n <= Schema::FieldCount; ++n)
        fields << FieldDefinition{n, titles[n - 1], 1, n <= 5};
    return fields;
}

} // namespace AccessBookWriter
