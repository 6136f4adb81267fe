#include "store/sqlite/SqliteBackup.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"
#include "store/engine/Sql.h"
#include "store/sqlite/SqliteReadConnection.h"

#include <sqlite3.h>

#include <future>
#include <memory>

namespace SqliteBackup {

namespace {

// Pages copied in one step, under one read lock of the book: a few
// megabytes, so a writer waits only a moment for it.
constexpr int PagesPerStep = 4096;
// A change made to the book between two steps starts the copy over; after
// this many starts the rest is copied in one step, so the copy ends even
// while contacts are saved without pause.
constexpr int StartsBeforeOneStep = 3;

[[noreturn]] void cannotWrite(const QString& target, const QString& reason)
{
    throw Failure(DataErrors::EngineFailed, QStringLiteral("نسخه پشتيبان «%1» نوشته نشد: %2").arg(target, reason));
}

struct Closer
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

// Copies every page of source into the file at path, the temporary file of
// the backup target.
void copyPages(sqlite3* source, const QString& path, const QString& target)
{
    sqlite3* opened = nullptr;
    const int openResult =
        sqlite3_open_v2(path.toUtf8().constData(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const Handle copy(opened);
    if (openResult != SQLITE_OK)
        cannotWrite(target, QString::fromUtf8(sqlite3_errmsg(copy.get())));
    // The file is renamed into place only once whole and written through to
    // the disk, so the copy needs no journal of its own.
    sqlite3_exec(copy.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup)
        cannotWrite(target, QString::fromUtf8(sqlite3_errmsg(copy.get())));
    int result = SQLITE_OK;
    int starts = 0;
    int remaining = -1;
    while (result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED) {
        result = sqlite3_backup_step(backup, starts < StartsBeforeOneStep ? PagesPerStep : -1);
        const int left = sqlite3_backup_remaining(backup);
        if (remaining >= 0 && left > remaining)
            ++starts;
        remaining = left;
        if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
            sqlite3_sleep(20);
    }
    sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE)
        cannotWrite(target, QString::fromUtf8(sqlite3_errstr(result)));
}

// Contacts, reading the pages in place where Mapped rather than copying
// them into the engine's cache: only for a file no one else shortens while
// it is read, as a file shortened under its map stops the program.
std::optional<qint64> checkedContacts(const QString& File, Check How, bool Mapped)
{
    try {
        const SqliteReadConnection file(File, "backup");
        if (Mapped)
            sqlite3_exec(file.Handle(), "PRAGMA mmap_size=1099511627776", nullptr, nullptr, nullptr);
        SqliteReadConnection::Statement check(
            file, How == Check::Whole ? Sql("PRAGMA integrity_check") : Sql("PRAGMA quick_check"));
        if (!check.Step() || qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0)), "ok") != 0)
            return std::nullopt;
        SqliteReadConnection::Statement count(file, "SELECT COUNT(*) FROM " + Sql(Schema::tblPhones));
        count.Step();
        return sqlite3_column_int64(count.Get(), 0);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

} // namespace

void Copy(const QString& Book, const QString& Target)
{
    const SqliteReadConnection source(Book, "backup");
    ReplacedFile file(Target);
    if (!file.Open())
        cannotWrite(Target, file.ErrorString());
    const QString temporary = file.TemporaryPath();
    if (temporary.isEmpty())
        cannotWrite(Target, file.ErrorString());
    copyPages(source.Handle(), temporary, Target);
    // The copy goes to the disk while it is checked: both read it whole.
    std::future<bool> written = std::async(std::launch::async, [&file] { return file.Flush(); });
    const bool sound = checkedContacts(temporary, Check::Quick, true).has_value();
    if (!written.get())
        cannotWrite(Target, file.ErrorString());
    if (!sound)
        cannotWrite(Target, QStringLiteral("نسخه نوشته شده سالم نيست."));
    if (!file.Commit())
        cannotWrite(Target, file.ErrorString());
}

std::optional<qint64> Contacts(const QString& File, Check How)
{
    return checkedContacts(File, How, false);
}

} // namespace SqliteBackup
