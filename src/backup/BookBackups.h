#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The copies of a phone-book file in the folder "Backups" beside it. Each
// copy's name tells its kind and when it was made: daily-2026-12-13T08-30-05.db
// for the first start of a day, before-import-2026-12-13T08-31-40.db before
// an operation (an import, a restore, bringing the book up to a new
// version of the program). A copy is written beside its
// place, checked and only then named (SqliteBackup), and each new copy drops
// those the rotation (BackupRotation) no longer keeps.
class BookBackups
{
public:
    // The operations a copy is made before; their names are the files'.
    enum class Operation { Import, Restore, Migration };

    struct Backup
    {
        QString Path;
        QDateTime Made;
        // Empty for a daily copy.
        QString Operation;
        qint64 Size = 0;
        // Nothing for a damaged copy, which is never restored.
        std::optional<qint64> Contacts;
    };

    // The backups of the phone-book file at Book.
    explicit BookBackups(const QString& Book);
    // The backups of the book ConnectionText names; nothing for a book on a
    // server, whose backups are the server's job.
    static std::optional<BookBackups> Of(const QString& ConnectionText);

    // The folder "Backups" beside the book.
    const QString& Folder() const { return folder_; }

    // Makes the day's copy unless the book has one of Now's day already:
    // its path, or empty when there was one. Fails as Make does.
    QString Daily(const QDateTime& Now = QDateTime::currentDateTime());
    // Makes the copy before Operation: its path. Fails, saying why, when the
    // folder cannot be made or the copy cannot be written or checked.
    QString Before(Operation Operation, const QDateTime& Now = QDateTime::currentDateTime());

    // Copies the book into Folder, under the book's name and the time:
    // "DataB-2026-12-13T08-30-05.db"; the copy's path. Fails as Before does.
    QString Into(const QString& Folder, const QDateTime& Now = QDateTime::currentDateTime()) const;

    // The backups, newest first, each checked for pages cut short or
    // overwritten (so this reads every copy).
    QList<Backup> List() const;

    // Puts the backup at File in the book's place, after a copy of the book
    // before the restore (none of a book that is missing or damaged, which
    // the restore brings back): the book is then either the old one or the
    // backup, whole, whenever the program stops. Fails, with the book as it
    // was, when the backup is damaged. The book must not be open meanwhile.
    void Restore(const QString& File, const QDateTime& Now = QDateTime::currentDateTime());

    // The number of contacts of the backup at File, checked whole (every
    // index against its table), as a restore checks it; fails when it is
    // damaged.
    static qint64 ContactsOf(const QString& File);

private:
    // Copies the book into a new backup of kind, without the rotation.
    QString make(const QString& kind, const QDateTime& now);
    void rotate();

    QString book_;
    QString folder_;
};
