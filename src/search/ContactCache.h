#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <string>

class ContactIndex;

// The search's cache file of a phone-book file: every contact's folded texts
// as the search keeps them in memory (ContactIndex's blocks, in list order),
// so that a program started again has them in a fraction of the time that
// reading, folding and sorting the phone book takes, and shows the full
// list's first screenful from the cache's first block.
//
// - It lives in the user's cache folder (QStandardPaths::CacheLocation),
//   named by a digest of the phone book's full path: the book's folder may be
//   read-only or shared by several users, and a file beside the book would
//   travel with every copy of it. It is readable by its owner only.
// - Its header holds a stamp of the phone-book file (Stamp: size, change and
//   status-change times, file number, SQLite's file change counter, the -wal
//   file's size and time) and the versions of everything its texts depend on
//   (the fold, the Persian collation, the index's layout, this format). A
//   cache whose stamp or versions differ is never read.
// - Each block carries its length and its checksum (XXH3), so the first block
//   is trusted before the rest is read; a damaged or short file is dropped.
// - It is written to a temporary file beside it, in steps, and renamed when
//   whole, without waiting for the disk: a file cut short by a crash fails
//   its checksums and is read again from the phone book. The caches of the
//   few phone books written last are kept, older ones removed.
// Not for several threads.
class ContactCache
{
public:
    // What identifies one state of a phone-book file. Two stamps taken with
    // a write between them differ.
    struct Stamp
    {
        bool Valid = false;
        std::uint64_t Size = 0;
        std::int64_t ModifiedNs = 0;
        std::int64_t ChangedNs = 0;
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        // Bytes 24 to 27 of the file: SQLite counts every write there.
        std::uint32_t ChangeCounter = 0;
        // The write-ahead log's size and time; -1 and 0 when there is none.
        std::int64_t WalSize = -1;
        std::int64_t WalModifiedNs = 0;

        bool operator==(const Stamp& Other) const;
    };

    // The cache file of the phone-book file at BookPath.
    static QString PathFor(const QString& BookPath);
    // The phone-book file's stamp now; not Valid when it cannot be read.
    static Stamp StampOf(const QString& BookPath);
    static void Remove(const QString& Path);

    ContactCache();
    ~ContactCache();
    ContactCache(const ContactCache&) = delete;
    ContactCache& operator=(const ContactCache&) = delete;

    // Opens the cache at Path when it is one of this program's, of a phone
    // book with the stamp Expected; false otherwise.
    bool OpenToRead(const QString& Path, const Stamp& Expected);
    // Adds up to Blocks more blocks to Index; false when the file is damaged
    // (Index then holds some blocks).
    bool ReadBlocks(ContactIndex& Index, std::size_t Blocks);
    bool AllRead() const { return reading_ && blocksDone_ == blocks_; }
    // The contacts the cache holds.
    qint64 Contacts() const { return qint64(contacts_); }

    // Starts a new cache of Index's contacts, which match the phone book of
    // the stamp For; false when the temporary file cannot be made.
    bool StartWriting(const QString& Path, const Stamp& For, const ContactIndex& Index);
    // Writes up to Blocks more of Index's blocks; false on a failed write.
    bool WriteBlocks(const ContactIndex& Index, std::size_t Blocks);
    bool AllWritten() const { return writing_ && blocksDone_ == blocks_; }
    // Puts the whole cache in place of the old; false when it cannot.
    bool FinishWriting();

    // Ends the reading or writing; a cache not finished is removed.
    void Close();

private:
    int fd_ = -1;
    bool reading_ = false;
    bool writing_ = false;
    QString path_;
    QString temporary_;
    Stamp stamp_;
    std::uint64_t contacts_ = 0;
    std::uint64_t blocks_ = 0;
    std::uint64_t blocksDone_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint64_t offset_ = 0;
    std::string buffer_;
};
