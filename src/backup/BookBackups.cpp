/*
 * Makes, lists, restores and prunes the copies of one SQLite phone-book file in the Backups folder
 * beside it. Each copy's kind and time live only in its file name. named() reads the names back,
 * keeps those that match the pattern and carry a valid time, and sorts them newest first. make
 * writes a copy through SqliteBackup without pruning. rotate then deletes what BackupRotation
 * drops, along with unfinished copies left for over an hour. Daily, Before and Restore each end
 * with rotate; Into writes outside the folder and does not.
 */
#include "backup/BookBackups.h"

#include "backup/BackupRotation.h"
#include "base/Failure.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/sqlite/SqliteBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The time uses dashes in place of colons, so it can stand in a file name.
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH-mm-ss");
const QString DailyKind = QStringLiteral("daily");

// "daily-<time>.db" or "before-<operation>-<time>.db": the kind and the time.
const QString BackupNamePattern =
    QStringLiteral("^(daily|before-([a-z]+))-(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d)\\.db");
const QRegularExpression& backupName()
{
    // Group 2 is the operation's name, empty for a daily copy; group 3 is the time. The $ ends the
    // match at .db, so an unfinished copy's extra letters fail it.
    static const QRegularExpression name(BackupNamePattern + QLatin1Char('$'));
    return name;
}

// A copy still being written, under the name of its file to be and six
// letters (ReplacedFile); one older than an hour was left by a program
// stopped while writing it.
const QRegularExpression& unfinishedName()
{
    static const QRegularExpression name(BackupNamePattern + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    return name;
}
constexpr qint64 UnfinishedForSeconds = 3600;

QString operationName(BookBackups::Operation operation)
{
    switch (operation) {
    case BookBackups::Operation::Import: return QStringLiteral("import");
    case BookBackups::Operation::Restore: return QStringLiteral("restore");
    case BookBackups::Operation::Migration: return QStringLiteral("migration");
    }
    // Reached only by a value outside the three named operations.
    return {};
}

// The backups' files of folder, as their names tell them, not yet checked.
QList<BookBackups::Backup> named(const QString& folder)
{
    QList<BookBackups::Backup> found;
    // Only plain files ending in .db are looked at, so unfinished copies, whose names end in six
    // more characters, are never listed here.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = backupName().match(file.fileName());
        const QDateTime made = QDateTime::fromString(match.captured(3), TimeFormat);
        // A file needs both the name's shape and a time that parses (a month 13 fails). Any other
        // file is left out and so is never rotated.
        if (match.hasMatch() && made.isValid())
            found << BookBackups::Backup{file.absoluteFilePath(), made, match.captured(2), file.size(), std::nullopt};
    }
    // Newest first; stable, so copies of the same second keep their name order.
    std::stable_sort(found.begin(), found.end(),
                     [](const BookBackups::Backup& a, const BookBackups::Backup& b) { return a.Made > b.Made; });
    return found;
}

} // namespace

// book_ is made absolute first, so folder_ is always an absolute path beside the book.
BookBackups::BookBackups(const QString& Book)
    : book_(QFileInfo(Book).absoluteFilePath()), folder_(QFileInfo(book_).dir().filePath(QStringLiteral("Backups")))
{}

std::optional<BookBackups> BookBackups::Of(const QString& ConnectionText)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    // A server connection has no file beside which copies could be made.
    if (parts.IsServer())
        return std::nullopt;
    return BookBackups(parts.DataSource);
}

QString BookBackups::Daily(const QDateTime& Now)
{
    // Any daily copy whose date is Now's date counts, whatever its time; copies made before an
    // operation do not.
    for (const Backup& backup : named(folder_))
        if (backup.Operation.isEmpty() && backup.Made.date() == Now.date())
            return {};
    const QString path = make(DailyKind, Now);
    rotate();
    return path;
}

QString BookBackups::Before(Operation Operation, const QDateTime& Now)
{
    const QString path = make(QStringLiteral("before-") + operationName(Operation), Now);
    rotate();
    return path;
}

QString BookBackups::Into(const QString& Folder, const QDateTime& Now) const
{
    // completeBaseName drops only the last suffix: "DataB.db" gives "DataB". No rotation follows,
    // since Folder is not the book's Backups.
    const QString path = QDir(Folder).absoluteFilePath(QFileInfo(book_).completeBaseName() + QLatin1Char('-')
                                                       + Now.toString(TimeFormat) + QStringLiteral(".db"));
    SqliteBackup::Copy(book_, path);
    return path;
}

QList<BookBackups::Backup> BookBackups::List() const
{
    QList<Backup> backups = named(folder_);
    for (Backup& backup : backups)
        backup.Contacts = SqliteBackup::Contacts(backup.Path);
    return backups;
}

void BookBackups::Restore(const QString& File, const QDateTime& Now)
{
    // The backup is checked whole before anything changes; a damaged one throws here, leaving the
    // book as it was.
    ContactsOf(File);
    // The rotation comes after the restore, so that the copy made before it
    // never drops the backup being restored.
    if (SqliteBackup::Contacts(book_))
        make(QStringLiteral("before-") + operationName(Operation::Restore), Now);
    SqliteBackup::Copy(File, book_);
    rotate();
}

qint64 BookBackups::ContactsOf(const QString& File)
{
    const std::optional<qint64> contacts = SqliteBackup::Contacts(File, SqliteBackup::Check::Whole);
    if (!contacts)
        throw Failure(DataErrors::DamagedFile,
                      QStringLiteral("نسخه پشتيبان «%1» آسيب ديده است و بازگردانده نمي شود.").arg(File));
    return *contacts;
}

QString BookBackups::make(const QString& kind, const QDateTime& now)
{
    // mkpath also succeeds when the folder exists already.
    if (!QDir().mkpath(folder_))
        throw Failure(DataErrors::EngineFailed, QStringLiteral("پوشه نسخه هاي پشتيبان «%1» ساخته نشد.").arg(folder_));
    const QString path =
        QDir(folder_).filePath(kind + QLatin1Char('-') + now.toString(TimeFormat) + QStringLiteral(".db"));
    SqliteBackup::Copy(book_, path);
    return path;
}

void BookBackups::rotate()
{
    const QList<Backup> backups = named(folder_);
    QList<BackupRotation::Copy> copies;
    // copies are built in the order of backups, so each index Dropped returns names the same file.
    for (const Backup& backup : backups)
        copies << BackupRotation::Copy{backup.Made, backup.Operation.isEmpty()};
    for (int n : BackupRotation::Dropped(copies))
        QFile::remove(backups[n].Path);
    // Uses the clock, not the Now given to Daily or Before.
    const QDateTime stopped = QDateTime::currentDateTime().addSecs(-UnfinishedForSeconds);
    for (const QFileInfo& file : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden))
        if (unfinishedName().match(file.fileName()).hasMatch() && file.lastModified() < stopped)
            QFile::remove(file.absoluteFilePath());
}
