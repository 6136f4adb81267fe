#include "search/ContactCache.h"

#include "search/ContactIndex.h"
#include "text/NameCollation.h"
#include "text/SearchFold.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

// Goes up with every change to the header or the blocks' framing.
constexpr std::uint32_t FormatVersion = 1;
constexpr char Magic[8] = {'P', 'B', 'S', 'E', 'A', 'R', 'C', 'H'};
// Written as it lies in memory: a machine of the other byte order reads it otherwise.
constexpr std::uint32_t ByteOrder = 0x01020304;
// The caches of this many phone books are kept; older ones are removed.
constexpr qsizetype KeptCaches = 4;
// No block of the index comes near this; a larger length is damage.
constexpr std::uint64_t LargestBlock = std::uint64_t(1) << 30;

struct StoredStamp
{
    std::uint64_t size;
    std::int64_t modifiedNs;
    std::int64_t changedNs;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint32_t changeCounter;
    std::uint32_t unused;
    std::int64_t walSize;
    std::int64_t walModifiedNs;
};

struct Header
{
    char magic[8];
    std::uint32_t byteOrder;
    std::uint32_t format;
    std::uint32_t layout;
    std::uint32_t fold;
    std::uint8_t collation[4];
    std::uint32_t sizeOfSize;
    StoredStamp stamp;
    std::uint64_t contacts;
    std::uint64_t blocks;
    // XXH3 of every byte above.
    std::uint64_t check;
};

// Each block: its length and the XXH3 of its bytes, then the bytes.
struct BlockHead
{
    std::uint64_t bytes;
    std::uint64_t check;
};

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

StoredStamp stored(const ContactCache::Stamp& stamp)
{
    StoredStamp s;
    std::memset(&s, 0, sizeof s);
    s.size = stamp.Size;
    s.modifiedNs = stamp.ModifiedNs;
    s.changedNs = stamp.ChangedNs;
    s.device = stamp.Device;
    s.inode = stamp.Inode;
    s.changeCounter = stamp.ChangeCounter;
    s.walSize = stamp.WalSize;
    s.walModifiedNs = stamp.WalModifiedNs;
    return s;
}

// The header of a cache of these contacts and blocks, as this program makes it now.
Header headerFor(const ContactCache::Stamp& stamp, std::uint64_t contacts, std::uint64_t blocks)
{
    Header header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, Magic, sizeof Magic);
    header.byteOrder = ByteOrder;
    header.format = FormatVersion;
    header.layout = ContactIndex::LayoutVersion;
    header.fold = SearchFold::Version;
    const std::array<std::uint8_t, 4> collation = NameCollation::Version();
    std::memcpy(header.collation, collation.data(), collation.size());
    header.sizeOfSize = sizeof(std::size_t);
    header.stamp = stored(stamp);
    header.contacts = contacts;
    header.blocks = blocks;
    header.check = XXH3_64bits(&header, offsetof(Header, check));
    return header;
}

// Reads exactly Size bytes at Offset; false at the file's end or on an error.
bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset)
{
    auto* to = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = pread(fd, to, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        size -= std::size_t(got);
        offset += std::uint64_t(got);
    }
    return true;
}

bool writeAt(int fd, const void* from, std::size_t size, std::uint64_t offset)
{
    const auto* bytes = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t put = pwrite(fd, bytes, size, off_t(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= std::size_t(put);
        offset += std::uint64_t(put);
    }
    return true;
}

} // namespace

bool ContactCache::Stamp::operator==(const Stamp& Other) const
{
    return Valid && Other.Valid && Size == Other.Size && ModifiedNs == Other.ModifiedNs
        && ChangedNs == Other.ChangedNs && Device == Other.Device && Inode == Other.Inode
        && ChangeCounter == Other.ChangeCounter && WalSize == Other.WalSize && WalModifiedNs == Other.WalModifiedNs;
}

QString ContactCache::PathFor(const QString& BookPath)
{
    const QFileInfo book(BookPath);
    const QString canonical = book.canonicalFilePath().isEmpty() ? book.absoluteFilePath() : book.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/search/")
        + QString::fromLatin1(digest.left(32)) + QStringLiteral(".cache");
}

ContactCache::Stamp ContactCache::StampOf(const QString& BookPath)
{
    Stamp stamp;
    const QByteArray path = QFile::encodeName(BookPath);
    // O_NONBLOCK: a FIFO in the book's place would block the open.
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return stamp;
    struct stat file {};
    unsigned char counter[4] = {};
    const bool read = fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && readAt(fd, counter, sizeof counter, 24);
    close(fd);
    if (!read)
        return stamp;
    stamp.Size = std::uint64_t(file.st_size);
    stamp.ModifiedNs = nanoseconds(file.st_mtim);
    stamp.ChangedNs = nanoseconds(file.st_ctim);
    stamp.Device = std::uint64_t(file.st_dev);
    stamp.Inode = std::uint64_t(file.st_ino);
    stamp.ChangeCounter = std::uint32_t(counter[0]) << 24 | std::uint32_t(counter[1]) << 16
        | std::uint32_t(counter[2]) << 8 | counter[3];
    // An empty log holds no change: the same as none.
    struct stat wal {};
    if (stat((path + "-wal").constData(), &wal) == 0 && wal.st_size > 0) {
        stamp.WalSize = std::int64_t(wal.st_size);
        stamp.WalModifiedNs = nanoseconds(wal.st_mtim);
    }
    stamp.Valid = true;
    return stamp;
}

void ContactCache::Remove(const QString& Path)
{
    if (!Path.isEmpty())
        QFile::remove(Path);
}

ContactCache::ContactCache() = default;

ContactCache::~ContactCache()
{
    Close();
}

bool ContactCache::OpenToRead(const QString& Path, const Stamp& Expected)
{
    Close();
    if (!Expected.Valid)
        return false;
    // O_NONBLOCK: a FIFO in the cache's place would block the open; only a
    // regular file is read.
    fd_ = open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return false;
    struct stat file {};
    Header header;
    if (fstat(fd_, &file) != 0 || !S_ISREG(file.st_mode) || !readAt(fd_, &header, sizeof header, 0)) {
        Close();
        return false;
    }
    // Each contact takes more than its ID's eight bytes.
    Header expected = headerFor(Expected, header.contacts, header.blocks);
    if (std::memcmp(&header, &expected, sizeof header) != 0 || header.contacts > std::uint64_t(file.st_size) / 8
        || header.blocks > header.contacts) {
        Close();
        return false;
    }
    // Read from start to end: a cold disk reads ahead in large steps.
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    path_ = Path;
    reading_ = true;
    contacts_ = header.contacts;
    blocks_ = header.blocks;
    blocksDone_ = 0;
    fileSize_ = std::uint64_t(file.st_size);
    offset_ = sizeof header;
    return true;
}

bool ContactCache::ReadBlocks(ContactIndex& Index, std::size_t Blocks)
{
    if (!reading_)
        return false;
    for (std::size_t n = 0; n < Blocks && blocksDone_ < blocks_; ++n) {
        BlockHead head{};
        if (!readAt(fd_, &head, sizeof head, offset_))
            return false;
        offset_ += sizeof head;
        if (head.bytes > LargestBlock || head.bytes > fileSize_ - std::min(fileSize_, offset_))
            return false;
        buffer_.resize(head.bytes);
        if (!readAt(fd_, buffer_.data(), buffer_.size(), offset_))
            return false;
        offset_ += head.bytes;
        if (XXH3_64bits(buffer_.data(), buffer_.size()) != head.check || !Index.TakeBlock(buffer_))
            return false;
        ++blocksDone_;
    }
    if (blocksDone_ < blocks_)
        return true;
    // Whole: no bytes after the last block, and every contact the header counts.
    std::string().swap(buffer_);
    return offset_ == fileSize_ && std::uint64_t(Index.Count()) == contacts_;
}

bool ContactCache::StartWriting(const QString& Path, const Stamp& For, const ContactIndex& Index)
{
    Close();
    if (!For.Valid || !QDir().mkpath(QFileInfo(Path).absolutePath()))
        return false;
    // Temporary files a program ended while writing left behind.
    const QFileInfo cache(Path);
    for (const QFileInfo& left : cache.dir().entryInfoList({cache.fileName() + QStringLiteral(".??????")}, QDir::Files))
        QFile::remove(left.filePath());
    QByteArray name = QFile::encodeName(Path) + ".XXXXXX";
    // Made readable by its owner only, as the contacts are.
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    path_ = Path;
    temporary_ = QFile::decodeName(name);
    writing_ = true;
    stamp_ = For;
    contacts_ = std::uint64_t(Index.Count());
    blocks_ = Index.BlockCount();
    blocksDone_ = 0;
    // The header is written last, once every block is in.
    offset_ = sizeof(Header);
    return true;
}

bool ContactCache::WriteBlocks(const ContactIndex& Index, std::size_t Blocks)
{
    if (!writing_ || std::uint64_t(Index.Count()) != contacts_ || Index.BlockCount() != blocks_)
        return false;
    for (std::size_t n = 0; n < Blocks && blocksDone_ < blocks_; ++n) {
        buffer_.assign(sizeof(BlockHead), '\0');
        Index.AppendBlock(std::size_t(blocksDone_), buffer_);
        BlockHead head{};
        head.bytes = buffer_.size() - sizeof head;
        head.check = XXH3_64bits(buffer_.data() + sizeof head, head.bytes);
        std::memcpy(buffer_.data(), &head, sizeof head);
        if (!writeAt(fd_, buffer_.data(), buffer_.size(), offset_))
            return false;
        offset_ += buffer_.size();
        ++blocksDone_;
    }
    return true;
}

bool ContactCache::FinishWriting()
{
    if (!AllWritten())
        return false;
    std::string().swap(buffer_);
    const Header header = headerFor(stamp_, contacts_, blocks_);
    // No wait for the disk: a cache cut short by a crash fails its checks.
    const bool written = writeAt(fd_, &header, sizeof header, 0) && close(fd_) == 0;
    fd_ = -1;
    if (!written || std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(path_).constData()) != 0) {
        Close();
        return false;
    }
    temporary_.clear();
    Close();
    // The caches of phone books not opened for long (moved, deleted or
    // temporary) go: only the most recently written few are kept.
    const QFileInfoList caches =
        QFileInfo(path_).dir().entryInfoList({QStringLiteral("*.cache")}, QDir::Files, QDir::Time);
    for (qsizetype n = KeptCaches; n < caches.size(); ++n)
        QFile::remove(caches[n].filePath());
    return true;
}

void ContactCache::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty())
        QFile::remove(temporary_);
    temporary_.clear();
    reading_ = false;
    writing_ = false;
    blocksDone_ = 0;
    std::string().swap(buffer_);
}
