// Kills a process at random moments while it copies a phone-book file into
// its Backups folder and restores copies into it, then checks that the book
// is whole and is one of the books it could be, and that every file under a
// backup's name is a whole, sound copy.

#include "TestFolder.h"

#include "backup/BookBackups.h"
#include "base/Failure.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#ifdef PHONEBOOK_SANITIZED
constexpr int Rounds = 10;
#else
constexpr int Rounds = 60;
#endif

// Fills the book at path with count contacts, long enough to take the copy
// some time.
bool fill(const QString& path, int count)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        done = db.open() && db.transaction();
        QSqlQuery query(db);
        query.prepare(QStringLiteral("insert into tblPhones (Name, CatID, Field1) values (?, 1, ?)"));
        for (int n = 0; done && n < count; ++n) {
            query.addBindValue(QStringLiteral("مخاطب %1-%2").arg(count).arg(n));
            query.addBindValue(QString(300, QLatin1Char('9')));
            done = query.exec();
        }
        done = done && db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return done;
}

// The killed process: copies the book before an operation and restores the
// two copies in turn, without end.
[[noreturn]] void copyAndRestore(const QString& book, const QString& first, const QString& second)
{
    try {
        BookBackups backups(book);
        QDateTime at = QDateTime::currentDateTime();
        for (int n = 0;; ++n) {
            at = at.addSecs(1);
            if (n % 2 == 0)
                backups.Before(BookBackups::Operation::Import, at);
            else
                backups.Restore(n % 4 == 1 ? first : second, at);
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.Description()));
        std::_Exit(3);
    }
}

} // namespace

class tst_BackupCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedDuringBackupsAndRestores()
    {
        TestFolder folder;
        const QString book = folder.CopyShippedDatabase();
        // Two copies to restore, of 3000 and 5000 contacts, kept apart from
        // the Backups folder; the book holds 5000 as well.
        BookBackups backups(book);
        const QString first = folder.File(QStringLiteral("first.db"));
        const QString second = folder.File(QStringLiteral("second.db"));
        QVERIFY(fill(book, 3000));
        QVERIFY(QFile::rename(backups.Into(folder.Path()), first));
        QVERIFY(fill(book, 2000));
        QVERIFY(QFile::rename(backups.Into(folder.Path()), second));
        const QList<qint64> sound{3000, 5000};

        QRandomGenerator random(20261213);
        int killedMidway = 0;
        for (int round = 0; round < Rounds; ++round) {
            const pid_t child = ::fork();
            if (child == 0)
                copyAndRestore(book, first, second);
            ::usleep(random.bounded(400000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            QVERIFY2(WIFSIGNALED(status),
                     qPrintable(QStringLiteral("round %1: the process ended by itself").arg(round)));
            ++killedMidway;

            const std::optional<qint64> inBook = [&]() -> std::optional<qint64> {
                try {
                    return BookBackups::ContactsOf(book);
                } catch (const Failure&) {
                    return std::nullopt;
                }
            }();
            QVERIFY2(inBook && sound.contains(*inBook),
                     qPrintable(QStringLiteral("round %1: the book holds %2").arg(round).arg(inBook.value_or(-1))));
            for (const BookBackups::Backup& backup : backups.List())
                QVERIFY2(backup.Contacts.has_value(),
                         qPrintable(QStringLiteral("round %1: %2 is not whole").arg(round).arg(backup.Path)));
        }
        QVERIFY(killedMidway > 0);
    }
};

QTEST_GUILESS_MAIN(tst_BackupCrashSafety)
#include "tst_BackupCrashSafety.moc"
