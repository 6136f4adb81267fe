// The copies of a phone-book file in its Backups folder: which of them the
// rotation keeps, a copy made while contacts are being saved, a damaged copy
// refused, a restore, and a copy the disk cannot take.

#include "ScriptedErrorDialog.h"
#include "SmallDisk.h"
#include "TestFolder.h"

#include "backup/BackupRotation.h"
#include "backup/BookBackups.h"
#include "backup/DailyBackup.h"
#include "base/Failure.h"
#include "errors/Guard.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// A connection of the test's own to the file at path.
class Book
{
public:
    explicit Book(const QString& path) : name_(QStringLiteral("test %1").arg(++opened))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
        db.open();
    }
    ~Book() { QSqlDatabase::removeDatabase(name_); }

    QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }
    qint64 Count() const
    {
        QSqlQuery query(Db());
        return query.exec(QStringLiteral("select count(*) from tblPhones")) && query.next()
            ? query.value(0).toLongLong()
            : -1;
    }
    bool Add(qint64 id, const QString& name, const QString& field = {}) const
    {
        QSqlQuery query(Db());
        query.prepare(QStringLiteral("insert into tblPhones (ID, Name, CatID, Field1) values (?, ?, 1, ?)"));
        query.addBindValue(id);
        query.addBindValue(name);
        query.addBindValue(field);
        return query.exec();
    }

private:
    static inline std::atomic<int> opened = 0;
    QString name_;
};

QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

QStringList backupNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The shipped phone book on a disk with no room for a copy of it.
struct BookOnFullDisk
{
    SmallDisk Disk{int(QFileInfo(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE)).size() / 1024) + 24};
    QString Path = Disk.Path() + QStringLiteral("/DataB.db");

    bool CopyBook() const { return QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), Path); }
};

} // namespace

class tst_BookBackups : public QObject
{
    Q_OBJECT

private slots:
    void Rotation_data();
    void Rotation();
    void DailyOncePerDay();
    void UnfinishedCopyOfAStoppedProgramRemoved();
    void CopyWhileSaving();
    void DamagedRefused_data();
    void DamagedRefused();
    void RestoreOldestBeforeOperation();
    void RestoreLostBook_data();
    void RestoreLostBook();
    void FullDiskReported();
    void DailyFailureReportedOnce();
    void DailyAtStart();
};

void tst_BookBackups::Rotation_data()
{
    QTest::addColumn<QStringList>("copies"); // "d <time>" daily, "o <time>" before an operation
    QTest::addColumn<QStringList>("dropped");
    QTest::newRow("few of each") << QStringList{"d 2026-12-01T08:00:00", "o 2026-12-01T09:00:00"} << QStringList{};
    // Ten days in a row: the seven last stay; of the three older ones, the
    // newest of each week (Thu 3 and Sun 6 are in one week, Mon 7 in the next).
    QTest::newRow("ten days") << QStringList{"d 2026-12-03T08:00:00", "d 2026-12-04T08:00:00", "d 2026-12-05T08:00:00",
                                             "d 2026-12-06T08:00:00", "d 2026-12-07T08:00:00", "d 2026-12-08T08:00:00",
                                             "d 2026-12-09T08:00:00", "d 2026-12-10T08:00:00", "d 2026-12-11T08:00:00",
                                             "d 2026-12-12T08:00:00"}
                              << QStringList{"d 2026-12-03T08:00:00", "d 2026-12-04T08:00:00"};
    // Older copies, one a week for six weeks: four weeks are kept.
    QTest::newRow("six older weeks") << QStringList{
        "d 2026-10-26T08:00:00", "d 2026-11-02T08:00:00", "d 2026-11-09T08:00:00", "d 2026-11-16T08:00:00",
        "d 2026-11-23T08:00:00", "d 2026-11-30T08:00:00", "d 2026-12-07T08:00:00", "d 2026-12-08T08:00:00",
        "d 2026-12-09T08:00:00", "d 2026-12-10T08:00:00", "d 2026-12-11T08:00:00", "d 2026-12-12T08:00:00",
        "d 2026-12-13T08:00:00"} << QStringList{"d 2026-10-26T08:00:00", "d 2026-11-02T08:00:00"};
    // Seven copies before operations, given out of order, and dailies beside
    // them: the five newest operations stay, the dailies are not counted with them.
    QTest::newRow("before operations") << QStringList{"o 2026-12-13T10:00:00", "o 2026-12-01T10:00:00",
                                                      "d 2026-12-13T08:00:00", "o 2026-12-12T10:00:00",
                                                      "o 2026-12-11T10:00:00", "o 2026-12-02T10:00:00",
                                                      "o 2026-12-10T10:00:00", "o 2026-12-09T10:00:00"}
                                       << QStringList{"o 2026-12-01T10:00:00", "o 2026-12-02T10:00:00"};
}

void tst_BookBackups::Rotation()
{
    QFETCH(QStringList, copies);
    QFETCH(QStringList, dropped);
    QList<BackupRotation::Copy> given;
    for (const QString& copy : copies)
        given << BackupRotation::Copy{at(qPrintable(copy.mid(2))), copy.startsWith(QLatin1Char('d'))};
    QStringList found;
    for (int n : BackupRotation::Dropped(given))
        found << copies[n];
    std::sort(found.begin(), found.end());
    std::sort(dropped.begin(), dropped.end());
    QCOMPARE(found, dropped);
}

void tst_BookBackups::DailyOncePerDay()
{
    TestFolder folder;
    BookBackups backups(folder.CopyShippedDatabase());
    const QString first = backups.Daily(at("2026-12-13T08:00:00"));
    QVERIFY2(QFile::exists(first), qPrintable(first));
    QCOMPARE(backups.Daily(at("2026-12-13T23:59:00")), QString());
    backups.Before(BookBackups::Operation::Import, at("2026-12-13T23:59:30"));
    QVERIFY(!backups.Daily(at("2026-12-14T00:00:10")).isEmpty());
    const QList<BookBackups::Backup> listed = backups.List();
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed[0].Made, at("2026-12-14T00:00:10"));
    QCOMPARE(listed[1].Operation, QStringLiteral("import"));
    QCOMPARE(listed[2].Path, first);
    QCOMPARE(listed[2].Size, QFileInfo(first).size());
    QVERIFY(listed[2].Contacts.has_value());
}

// A copy half-written by a program killed in the middle keeps its
// temporary name; the next backup removes it once it is an hour old, and
// leaves one that may still be written by another program, and other files.
void tst_BookBackups::UnfinishedCopyOfAStoppedProgramRemoved()
{
    TestFolder folder;
    BookBackups backups(folder.CopyShippedDatabase());
    QVERIFY(QDir().mkpath(backups.Folder()));
    const QDir dir(backups.Folder());
    const QStringList left{QStringLiteral("daily-2026-12-12T08-00-00.db.Ab12Cd"),
                           QStringLiteral("before-import-2026-12-12T09-00-00.db.x9Y8z7")};
    const QStringList kept{QStringLiteral("daily-2026-12-13T07-59-00.db.Qw12Er"), QStringLiteral("notes.db.Ab12Cd")};
    for (const QString& name : left + kept) {
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
        if (name != kept.first())
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    backups.Before(BookBackups::Operation::Import, at("2026-12-13T08:00:00"));
    for (const QString& name : left)
        QVERIFY2(!dir.exists(name), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(dir.exists(name), qPrintable(name));
}

// The book is large enough to be copied in several steps, and another
// connection adds contacts all the while: the copy ends, passes the check and
// holds every contact committed before it began.
void tst_BookBackups::CopyWhileSaving()
{
    TestFolder folder;
    const QString path = folder.CopyShippedDatabase();
    Book book(path);
    QSqlQuery(book.Db()).exec(QStringLiteral("delete from tblPhones"));
    const QString padding(400, QLatin1Char('x'));
    book.Db().transaction();
    for (qint64 id = 1; id <= 60000; ++id)
        QVERIFY(book.Add(id, QStringLiteral("contact %1").arg(id), padding));
    QVERIFY(book.Db().commit());

    std::atomic<bool> stop = false;
    std::atomic<qint64> added = 0;
    std::thread writer([&] {
        Book other(path);
        for (qint64 id = 100000; !stop; ++id)
            if (other.Add(id, QStringLiteral("later %1").arg(id)))
                ++added;
    });
    while (added < 5)
        QThread::msleep(1);
    const qint64 before = 60000 + added;
    QString copy;
    try {
        copy = BookBackups(path).Before(BookBackups::Operation::Import);
    } catch (const Failure& failure) {
        stop = true;
        writer.join();
        QFAIL(qPrintable(failure.Description()));
    }
    const qint64 during = added;
    stop = true;
    writer.join();
    QVERIFY2(during > 5, "the writer went on while the copy was made");
    Book copied(copy);
    const std::optional<qint64> contacts = BookBackups::ContactsOf(copy);
    QVERIFY(contacts.has_value());
    QVERIFY2(*contacts >= before, qPrintable(QStringLiteral("%1 of %2").arg(*contacts).arg(before)));
}

void tst_BookBackups::DamagedRefused_data()
{
    QTest::addColumn<QByteArray>("damage"); // what the copy's file is made into
    QTest::newRow("not a database") << QByteArray("BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("half");
    QTest::newRow("pages overwritten") << QByteArray("pages");
    QTest::newRow("no phone book") << QByteArray("table");
}

void tst_BookBackups::DamagedRefused()
{
    QFETCH(QByteArray, damage);
    TestFolder folder;
    const QString path = folder.CopyShippedDatabase();
    BookBackups backups(path);
    const QString copy = backups.Before(BookBackups::Operation::Import, at("2026-12-13T08:00:00"));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (damage == "half") {
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == "pages") {
        // Every page after the first, whose header still names a database.
        QVERIFY(file.seek(4096));
        file.write(QByteArray(int(file.size() - 4096), '\x5a'));
    } else if (damage == "table") {
        file.close();
        Book other(copy);
        QVERIFY(QSqlQuery(other.Db()).exec(QStringLiteral("drop table tblPhones")));
    } else {
        QVERIFY(file.resize(0));
        file.write(damage);
    }
    file.close();

    const QList<BookBackups::Backup> listed = backups.List();
    QCOMPARE(listed.size(), 1);
    QVERIFY(!listed[0].Contacts.has_value());
    const QByteArray bookBefore = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY_THROWS_EXCEPTION(Failure, backups.Restore(copy));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QVERIFY(after.readAll() == bookBefore);
    QCOMPARE(backupNames(backups.Folder()).size(), 1);
}

// The oldest of five copies before operations is restored: the copy made
// before the restore would be the sixth, and must not drop it first.
void tst_BookBackups::RestoreOldestBeforeOperation()
{
    TestFolder folder;
    const QString path = folder.CopyShippedDatabase();
    BookBackups backups(path);
    QString oldest;
    {
        Book book(path);
        for (int n = 1; n <= BackupRotation::BeforeOperationKept; ++n) {
            QVERIFY(book.Add(1000 + n, QStringLiteral("contact %1").arg(n)));
            const QString copy = backups.Before(BookBackups::Operation::Import, at("2026-12-13T08:00:00").addSecs(n));
            if (oldest.isEmpty())
                oldest = copy;
        }
    }
    const qint64 inOldest = BookBackups::ContactsOf(oldest);
    backups.Restore(oldest, at("2026-12-13T09:00:00"));
    QCOMPARE(Book(path).Count(), inOldest);
    const QList<BookBackups::Backup> listed = backups.List();
    QCOMPARE(listed.size(), BackupRotation::BeforeOperationKept);
    QCOMPARE(listed[0].Operation, QStringLiteral("restore"));
    QCOMPARE(*listed[0].Contacts, inOldest + BackupRotation::BeforeOperationKept - 1);
}

void tst_BookBackups::RestoreLostBook_data()
{
    QTest::addColumn<bool>("removed"); // the book is gone, else overwritten
    QTest::newRow("missing") << true;
    QTest::newRow("damaged") << false;
}

// A book that is gone or damaged is what a restore is for: it is brought
// back, with no copy of what stood there.
void tst_BookBackups::RestoreLostBook()
{
    QFETCH(bool, removed);
    TestFolder folder;
    const QString path = folder.CopyShippedDatabase();
    QVERIFY(Book(path).Add(1000, QStringLiteral("سارا")));
    BookBackups backups(path);
    const QString copy = backups.Daily(at("2026-12-13T08:00:00"));
    if (removed) {
        QVERIFY(QFile::remove(path));
    } else {
        QFile book(path);
        QVERIFY(book.open(QIODevice::ReadWrite) && book.seek(4096));
        book.write(QByteArray(int(book.size() - 4096), '\x5a'));
    }
    backups.Restore(copy, at("2026-12-13T09:00:00"));
    QCOMPARE(BookBackups::ContactsOf(path), BookBackups::ContactsOf(copy));
    QCOMPARE(backupNames(backups.Folder()), QStringList{QFileInfo(copy).fileName()});
}

// A disk too small for the copy: the backup fails saying so, and leaves no
// file under a backup's name.
void tst_BookBackups::FullDiskReported()
{
    BookOnFullDisk full;
    if (!full.Disk.Mounted())
        QSKIP("no small file system can be mounted here");
    QVERIFY(full.CopyBook());
    BookBackups backups(full.Path);
    try {
        backups.Before(BookBackups::Operation::Restore);
        QFAIL("a backup larger than the disk was made");
    } catch (const Failure& failure) {
        QVERIFY2(failure.Description().contains(backups.Folder()), qPrintable(failure.Description()));
    }
    QCOMPARE(backupNames(backups.Folder()), QStringList());
}

// The day's copy at start runs off the thread and, on a full disk, is
// reported once through the guard, even when the report is answered Retry.
void tst_BookBackups::DailyFailureReportedOnce()
{
    BookOnFullDisk full;
    if (!full.Disk.Mounted())
        QSKIP("no small file system can be mounted here");
    QVERIFY(full.CopyBook());
    ScriptedErrorDialog dialog({ActionCode::Retry});
    DailyBackup backup(QStringLiteral("Provider=SQLite;Data Source=") + full.Path);
    QSignalSpy ended(&backup, &DailyBackup::Ended);
    QVERIFY(ended.wait(20000));
    QCOMPARE(dialog.Reports.size(), 1);
    QCOMPARE(dialog.Reports[0].Procedure, QStringLiteral("Thread_Finished(Sub)"));
    QVERIFY2(dialog.Reports[0].Description.contains(QStringLiteral("Backups")),
             qPrintable(dialog.Reports[0].Description));
}

// The day's copy at start: made off the thread without a word, and not again
// at a second start of the same day.
void tst_BookBackups::DailyAtStart()
{
    TestFolder folder;
    const QString path = folder.CopyShippedDatabase();
    ScriptedErrorDialog dialog;
    for (int start = 0; start < 2; ++start) {
        DailyBackup backup(QStringLiteral("Provider=SQLite;Data Source=") + path);
        QSignalSpy ended(&backup, &DailyBackup::Ended);
        QVERIFY(ended.wait(20000));
    }
    QVERIFY2(dialog.Reports.isEmpty(), qPrintable(dialog.Unexpected()));
    const QList<BookBackups::Backup> listed = BookBackups(path).List();
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed[0].Operation.isEmpty() && listed[0].Contacts.has_value());
}

QTEST_GUILESS_MAIN(tst_BookBackups)
#include "tst_BookBackups.moc"
