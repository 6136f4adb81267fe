#include "formats/csv/ExportJob.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"
#include "formats/csv/ContactExport.h"
#include "store/book/Connection.h"
#include "store/book/Recordset.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Sql.h"
#include "store/sqlite/SqliteReadConnection.h"
#include "text/ListOrder.h"

#include <QList>
#include <QVariant>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Error number of a file that cannot be written ("Path/File access error").
constexpr qint32 FileAccessError = 75;
constexpr int ColumnCount = int(ContactExport::Columns.size());
// The column of the name in the file's order (after the ID).
constexpr int NameColumn = 1;
// Contacts read into one chunk of lines, whose names then get their keys and
// whose contacts are put in order, before the next chunk is read.
constexpr std::size_t RowsPerChunk = 32768;
// Room for the lines of a chunk, in bytes a contact.
constexpr std::size_t LineBytesPerRow = 192;
constexpr std::size_t NameBytesPerRow = 32;
constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;
// Lines are written a block at a time.
constexpr std::size_t BlockSize = std::size_t(1) << 20;

Failure cannotWrite(const QString& path, const QString& reason)
{
    return Failure(FileAccessError, QStringLiteral("The export file \"%1\" cannot be written: %2").arg(path, reason));
}

void appendLineEnd(std::string& out)
{
    out.append("\r\n", 2);
}

// The file being written, from its header line on: a temporary file beside
// its final place, which CommitUnless renames into place. Dropped without
// that, it leaves nothing behind.
class ExportFile
{
public:
    explicit ExportFile(const QString& path) : file_(path)
    {
        // Written a block at a time straight to the file, so a full disk
        // fails the write of its block instead of leaving a short file that
        // commit would still rename into place.
        if (!file_.Open())
            throw cannotWrite(path, file_.ErrorString());
        block_.reserve(BlockSize + BlockSize / 4);
        const QByteArray header = ContactExport::Header.toUtf8();
        block_.append(header.constData(), std::size_t(header.size()));
        appendLineEnd(block_);
    }

    // The block the next lines are appended to.
    std::string& Block() { return block_; }

    void FlushIfFull()
    {
        if (block_.size() >= BlockSize)
            Flush();
    }

    // Puts the file in place, unless the export was cancelled: true when it is.
    bool CommitUnless(bool cancelled)
    {
        if (cancelled)
            return false;
        Flush();
        if (!file_.Commit())
            throw cannotWrite(file_.Path(), file_.ErrorString());
        return true;
    }

private:
    void Flush()
    {
        if (!file_.Write(block_.data(), qint64(block_.size())))
            throw cannotWrite(file_.Path(), file_.ErrorString());
        block_.clear();
    }

    ReplacedFile file_;
    std::string block_;
};

// What a byte asks of the value it is in: 1 quotes (ContactExport::Quotes),
// 2 is part of a character beyond ASCII.
constexpr std::array<unsigned char, 256> ByteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (std::size_t b = 0; b < 0x100; ++b)
        classes[b] = ContactExport::Quotes(static_cast<unsigned char>(b)) ? 1 : b >= 0x80 ? 2 : 0;
    return classes;
}();

// True when the engine and Qt pass the text on unchanged on its way to a
// QString and back to UTF-8: well-formed UTF-8 (no overlong form, surrogate
// or code beyond U+10FFFF) without U+FFFE and U+FFFF, which the engine turns
// into U+FFFD. Any other text takes their way, so that the file holds what
// the program has always written.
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

// One value of the current row, as ContactExport::AppendValue writes it.
void appendValue(std::string& out, sqlite3_stmt* statement, int column)
{
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL)
        return;
    if (type == SQLITE_TEXT || type == SQLITE_INTEGER) {
        const auto* text = sqlite3_column_text(statement, column);
        const auto size = std::size_t(sqlite3_column_bytes(statement, column));
        unsigned char classes = 0;
        for (std::size_t i = 0; i < size; ++i)
            classes |= ByteClasses[text[i]];
        if (!(classes & 2) || passesUnchanged(text, size)) {
            if (classes & 1)
                ContactExport::AppendQuoted(out, QByteArrayView(text, qsizetype(size)));
            else
                out.append(reinterpret_cast<const char*>(text), size);
            return;
        }
    }
    ContactExport::AppendValue(out, valueThroughQt(statement, column, type).toUtf8());
}

// The current row's line, ended by CR LF.
void appendLine(std::string& out, sqlite3_stmt* statement)
{
    for (int column = 0; column < ColumnCount; ++column) {
        if (column > 0)
            out += ',';
        appendValue(out, statement, column);
    }
    appendLineEnd(out);
}

using Statement = SqliteReadConnection::Statement;

// "ID,Name,Field1,...,Field20,Description,CatID".
Sql columnList()
{
    return Sql::Join(QList<Sql>(ContactExport::Columns.begin(), ContactExport::Columns.end()), ",");
}

// A contact's place in the sorted file: the first sixteen bytes of its key
// (zero-padded, as two numbers), the whole key, its ID and its line.
struct SortEntry
{
    std::uint64_t high;
    std::uint64_t low;
    const unsigned char* key;
    std::uint32_t keyLength;
    std::uint32_t row;
    qint64 id;
    std::uint32_t chunk;
};

std::uint64_t keyPart(const unsigned char* key, std::size_t length, std::size_t from)
{
    std::uint64_t part = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        part = (part << 8) | (i < length ? key[i] : 0u);
    return part;
}

// In the list's order (ListOrder); the keys' first sixteen bytes settle most
// comparisons at once.
bool before(const SortEntry& a, const SortEntry& b)
{
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    return ListOrder::Before(std::string_view(reinterpret_cast<const char*>(a.key), a.keyLength), a.id,
                             std::string_view(reinterpret_cast<const char*>(b.key), b.keyLength), b.id);
}

// Asks the system for large pages under a buffer about to be filled: fewer
// page faults for the many megabytes of lines.
void preferLargePages(const char* data, std::size_t size)
{
    const std::uintptr_t start = (std::uintptr_t(data) + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(LargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Contacts read one after another: their lines, their names and their IDs;
// the key maker adds the names' keys in the list's order.
struct Chunk
{
    std::uint32_t index = 0;
    std::string lines;
    std::vector<std::uint32_t> lineEnds;
    std::string names;
    std::vector<std::uint32_t> nameEnds;
    std::vector<unsigned char> named; // 0 for a contact without a name (NULL)
    std::vector<qint64> ids;
    std::string keys;
    std::vector<std::uint32_t> keyEnds;
    // The contacts in order.
    std::vector<SortEntry> order;

    std::size_t Rows() const { return lineEnds.size(); }
    std::string_view Line(std::size_t row) const
    {
        const std::uint32_t start = row ? lineEnds[row - 1] : 0;
        return {lines.data() + start, lineEnds[row] - start};
    }
};

// The names' keys of a chunk, and its contacts put in order.
void makeKeys(Chunk& chunk)
{
    chunk.keys.reserve(chunk.names.size() * 2);
    chunk.keyEnds.reserve(chunk.Rows());
    std::uint32_t start = 0;
    for (std::size_t row = 0; row < chunk.Rows(); ++row) {
        const std::uint32_t end = chunk.nameEnds[row];
        chunk.keys += ListOrder::Key(
            chunk.named[row] ? std::optional(std::string_view(chunk.names.data() + start, end - start)) : std::nullopt);
        chunk.keyEnds.push_back(std::uint32_t(chunk.keys.size()));
        start = end;
    }
    chunk.order.reserve(chunk.Rows());
    std::uint32_t keyStart = 0;
    for (std::uint32_t row = 0; row < chunk.Rows(); ++row) {
        const auto* key = reinterpret_cast<const unsigned char*>(chunk.keys.data()) + keyStart;
        const std::uint32_t length = chunk.keyEnds[row] - keyStart;
        chunk.order.push_back(
            {keyPart(key, length, 0), keyPart(key, length, 8), key, length, row, chunk.ids[row], chunk.index});
        keyStart = chunk.keyEnds[row];
    }
    std::sort(chunk.order.begin(), chunk.order.end(), before);
}

// The next contact of each chunk's order, the first of them on top.
class Merge
{
public:
    explicit Merge(const std::vector<const std::vector<SortEntry>*>& runs)
    {
        for (const std::vector<SortEntry>* run : runs)
            if (!run->empty())
                heap_.push_back({run->data(), run->data() + run->size()});
        for (std::size_t i = heap_.size() / 2; i-- > 0;)
            siftDown(i);
    }

    bool Empty() const { return heap_.empty(); }
    const SortEntry& Top() const { return *heap_.front().at; }

    void Pop()
    {
        if (++heap_.front().at == heap_.front().end) {
            heap_.front() = heap_.back();
            heap_.pop_back();
        }
        if (!heap_.empty())
            siftDown(0);
    }

private:
    struct Cursor
    {
        const SortEntry* at;
        const SortEntry* end;
    };

    void siftDown(std::size_t i)
    {
        for (;;) {
            std::size_t first = i;
            for (const std::size_t child : {2 * i + 1, 2 * i + 2})
                if (child < heap_.size() && before(*heap_[child].at, *heap_[first].at))
                    first = child;
            if (first == i)
                return;
            std::swap(heap_[i], heap_[first]);
            i = first;
        }
    }

    std::vector<Cursor> heap_;
};

} // namespace

// The contacts of one range of IDs, read on a thread of their own over a
// connection of their own, in chunks.
struct ExportJob::Part
{
    qint64 from = 0;
    qint64 to = -1;
    std::deque<Chunk> chunks;
};

ExportJob::ExportJob(const QString& FileName, const Connection& Xcon, bool All, qint64 CatID)
    : fileName_(FileName), filePath_(Xcon.FilePath()), connectionText_(Xcon.ConnectionText()), server_(Xcon.IsServer()),
      all_(All), catId_(CatID)
{
    if (!Xcon.IsOpen())
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The phone book to export is not open."));
}

bool ExportJob::Run()
{
    done_ = 0;
    total_ = 0;
    // The many megabytes of lines are gone once the job ends: give them back
    // to the system.
    struct GiveBack
    {
        ~GiveBack() { malloc_trim(0); }
    } giveBack;
    return server_ ? runOnServer() : runOnFile();
}

qint64 ExportJob::Contacts() const
{
    // Every contact of a file is a step when it is read and again when it is
    // written in order.
    return all_ && !server_ ? done_ / 2 : done_.load();
}

bool ExportJob::runOnFile()
{
    ExportFile file(fileName_);
    SqliteReadConnection book(filePath_, "export");
    const Sql where = all_ ? Sql("") : Sql(" WHERE CatID=?1");
    {
        Statement count(book, "SELECT count(*) FROM tblPhones" + where);
        if (!all_)
            sqlite3_bind_int64(count.Get(), 1, catId_);
        const qint64 rows = count.Step() ? sqlite3_column_int64(count.Get(), 0) : 0;
        total_ = all_ ? 2 * rows : rows;
    }
    std::string& block = file.Block();

    if (!all_) {
        // A category's contacts in the engine's own order.
        Statement rows(book, "SELECT " + columnList() + " FROM tblPhones" + where);
        sqlite3_bind_int64(rows.Get(), 1, catId_);
        while (rows.Step()) {
            if (cancelled_)
                return false;
            appendLine(block, rows.Get());
            file.FlushIfFull();
            ++done_;
        }
        return file.CommitUnless(cancelled_);
    }

    // Two halves of the IDs, each read and put in order on a core of its own.
    std::array<Part, 2> parts;
    {
        Statement range(book, "SELECT min(ID), max(ID) FROM tblPhones");
        if (range.Step() && sqlite3_column_type(range.Get(), 0) != SQLITE_NULL) {
            const qint64 lowest = sqlite3_column_int64(range.Get(), 0);
            const qint64 highest = sqlite3_column_int64(range.Get(), 1);
            const qint64 middle = lowest + qint64((quint64(highest) - quint64(lowest)) / 2);
            parts[0].from = lowest;
            parts[0].to = middle;
            parts[1].from = middle + 1;
            parts[1].to = highest;
        }
    }
    std::atomic<bool> stopped = false;
    std::exception_ptr secondFailure;
    {
        std::thread second([&] {
            try {
                readPart(parts[1], 0x80000000u, stopped);
            } catch (...) {
                secondFailure = std::current_exception();
                stopped = true;
            }
        });
        try {
            readPart(parts[0], 0, stopped);
        } catch (...) {
            stopped = true;
            second.join();
            throw;
        }
        second.join();
    }
    if (secondFailure)
        std::rethrow_exception(secondFailure);
    if (cancelled_)
        return false;

    std::vector<const std::vector<SortEntry>*> runs;
    for (const Part& part : parts)
        for (const Chunk& chunk : part.chunks)
            runs.push_back(&chunk.order);
    const auto lineOf = [&](const SortEntry& entry) {
        const Part& part = parts[entry.chunk >> 31];
        return part.chunks[entry.chunk & 0x7FFFFFFF].Line(entry.row);
    };
    qint64 written = 0;
    const auto write = [&](const SortEntry& entry) {
        const std::string_view line = lineOf(entry);
        block.append(line.data(), line.size());
        ++written;
        if (block.size() >= BlockSize) {
            file.FlushIfFull();
            done_ += written;
            written = 0;
            return !cancelled_;
        }
        return true;
    };
    for (Merge merge(runs); !merge.Empty(); merge.Pop())
        if (!write(merge.Top()))
            return false;
    done_ += written;
    return file.CommitUnless(cancelled_);
}

void ExportJob::readPart(Part& part, std::uint32_t partBit, const std::atomic<bool>& stopped)
{
    if (part.to < part.from)
        return;
    SqliteReadConnection book(filePath_, "export");
    Statement rows(book, "SELECT " + columnList() + " FROM tblPhones WHERE ID >= ?1 AND ID <= ?2");
    sqlite3_bind_int64(rows.Get(), 1, part.from);
    sqlite3_bind_int64(rows.Get(), 2, part.to);
    Chunk* chunk = nullptr;
    std::size_t expected = std::size_t(total_ / 4) + 1;
    while (rows.Step()) {
        if (cancelled_ || stopped)
            return;
        if (!chunk) {
            chunk = &part.chunks.emplace_back();
            chunk->index = partBit | std::uint32_t(part.chunks.size() - 1);
            const std::size_t room = std::clamp<std::size_t>(expected, 1, RowsPerChunk);
            chunk->lines.reserve(room * LineBytesPerRow);
            preferLargePages(chunk->lines.data(), chunk->lines.capacity());
            chunk->lineEnds.reserve(room);
            chunk->names.reserve(room * NameBytesPerRow);
            chunk->nameEnds.reserve(room);
            chunk->named.reserve(room);
            chunk->ids.reserve(room);
        }
        sqlite3_stmt* statement = rows.Get();
        appendLine(chunk->lines, statement);
        chunk->lineEnds.push_back(std::uint32_t(chunk->lines.size()));
        chunk->ids.push_back(sqlite3_column_int64(statement, 0));
        const bool named = sqlite3_column_type(statement, NameColumn) != SQLITE_NULL;
        if (named)
            chunk->names.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, NameColumn)),
                                std::size_t(sqlite3_column_bytes(statement, NameColumn)));
        chunk->named.push_back(named ? 1 : 0);
        chunk->nameEnds.push_back(std::uint32_t(chunk->names.size()));
        expected = expected > 1 ? expected - 1 : 1;
        if (chunk->Rows() == RowsPerChunk) {
            makeKeys(*chunk);
            done_ += qint64(chunk->Rows());
            chunk = nullptr;
        }
    }
    if (chunk) {
        makeKeys(*chunk);
        done_ += qint64(chunk->Rows());
    }
}

bool ExportJob::runOnServer()
{
    ExportFile file(fileName_);
    Connection book;
    book.Open(connectionText_);
    Recordset records;
    if (all_)
        records.Open("select * from tblPhones", book);
    else
        records.Open("select * from tblPhones where CatID=?", book, {catId_});
    total_ = records.RecordCount();
    std::array<int, ColumnCount> columns{};
    for (int i = 0; i < ColumnCount; ++i) {
        const QString name = ContactExport::Columns[std::size_t(i)];
        columns[std::size_t(i)] = records.ColumnIndex(name);
        if (columns[std::size_t(i)] < 0)
            throw Failure(DataErrors::ColumnNotFound, QStringLiteral("The contacts have no column \"%1\".").arg(name));
    }
    // Every contact's line, put in the list's order here when all are
    // written (the server orders names that sort together by their bytes),
    // else in the database's order.
    struct Line
    {
        std::string key;
        qint64 id;
        std::string text;
    };
    std::vector<Line> lines;
    lines.reserve(std::size_t(total_));
    for (; !records.EOF(); records.MoveNext()) {
        if (cancelled_)
            return false;
        Line& line = lines.emplace_back();
        line.id = records.Value(columns[0]).toLongLong();
        for (int i = 0; i < ColumnCount; ++i) {
            if (i > 0)
                line.text += ',';
            const QVariant value = records.Value(columns[std::size_t(i)]);
            const QByteArray utf8 = value.toString().toUtf8();
            ContactExport::AppendValue(line.text, utf8);
            if (i == NameColumn && all_)
                line.key = ListOrder::Key(value.isNull() ? std::nullopt
                                                         : std::optional(std::string_view(utf8.data(), utf8.size())));
        }
        appendLineEnd(line.text);
        ++done_;
    }
    if (all_)
        std::sort(lines.begin(), lines.end(),
                  [](const Line& a, const Line& b) { return ListOrder::Before(a.key, a.id, b.key, b.id); });
    std::string& block = file.Block();
    for (const Line& line : lines) {
        if (cancelled_)
            return false;
        block += line.text;
        file.FlushIfFull();
    }
    return file.CommitUnless(cancelled_);
}
