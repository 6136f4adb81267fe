#include "formats/csv/ExportJob.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"
#include "formats/csv/ContactExport.h"
#include "store/book/Connection.h"
#include "store/book/Engines.h"
#include "store/engine/DataErrors.h"
#include "store/engine/RowReader.h"
#include "store/engine/Sql.h"
#include "text/ListOrder.h"

#include <QList>
#include <QVariant>

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The row's line, ended by CR LF.
void appendLine(std::string& out, RowReader& rows)
{
    for (int column = 0; column < ColumnCount; ++column) {
        if (column > 0)
            out += ',';
        if (const std::optional<std::string_view> value = rows.Text(column))
            ContactExport::AppendValue(out, QByteArrayView(value->data(), qsizetype(value->size())));
    }
    appendLineEnd(out);
}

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
    : fileName_(FileName), readerText_(Xcon.ReaderConnectionText()), all_(All), catId_(CatID)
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
    return read();
}

qint64 ExportJob::Contacts() const
{
    // Every contact is a step when it is read and again when it is written
    // in order.
    return all_ ? done_ / 2 : done_.load();
}

bool ExportJob::read()
{
    ExportFile file(fileName_);
    const std::unique_ptr<RowReader> book = Engines::OpenRowReader(readerText_, "export");
    if (all_)
        book->Run("SELECT count(*) FROM tblPhones");
    else
        book->Run("SELECT count(*) FROM tblPhones WHERE CatID=$1", {catId_});
    const qint64 rows = book->Next() ? book->Integer(0) : 0;
    total_ = all_ ? 2 * rows : rows;
    std::string& block = file.Block();

    if (!all_) {
        // A category's contacts in the engine's own order.
        book->Run("SELECT " + columnList() + " FROM tblPhones WHERE CatID=$1", {catId_});
        while (book->Next()) {
            if (cancelled_)
                return false;
            appendLine(block, *book);
            file.FlushIfFull();
            ++done_;
        }
        return file.CommitUnless(cancelled_);
    }

    // Two halves of the IDs, each read and put in order on a core of its own.
    std::array<Part, 2> parts;
    {
        book->Run("SELECT min(ID), max(ID) FROM tblPhones");
        if (book->Next() && book->Text(0)) {
            const qint64 lowest = book->Integer(0);
            const qint64 highest = book->Integer(1);
            const qint64 middle = lowest + qint64((quint64(highest) - quint64(lowest)) / 2);
            parts[0].from = lowest;
            parts[0].to = middle;
            parts[1].from = middle + 1;
            parts[1].to = highest;
        }
    }
    RunOnTwoCores([&](int half, const std::atomic<bool>& stopped) {
        readPart(parts[std::size_t(half)], half == 0 ? 0 : 0x80000000u, stopped);
    });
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
    const std::unique_ptr<RowReader> rows = Engines::OpenRowReader(readerText_, "export");
    rows->Run("SELECT " + columnList() + " FROM tblPhones WHERE ID >= $1 AND ID <= $2", {part.from, part.to});
    Chunk* chunk = nullptr;
    std::size_t expected = std::size_t(total_ / 4) + 1;
    while (rows->Next()) {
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
        appendLine(chunk->lines, *rows);
        chunk->lineEnds.push_back(std::uint32_t(chunk->lines.size()));
        chunk->ids.push_back(rows->Integer(0));
        const std::optional<std::string_view> name = rows->Text(NameColumn);
        if (name)
            chunk->names.append(name->data(), name->size());
        chunk->named.push_back(name ? 1 : 0);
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
