#include "PgTestServer.h"
#include "TestFolder.h"

#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/book/Migration.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Statements on a phone-book file through a connection of its own, as another
// program runs them; the first column of the last statement's first row.
QVariant onFile(const QString& path, const QStringList& statements)
{
    const QString name = QUuid::createUuid().toString();
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            for (const QString& statement : statements)
                result = query.exec(statement) ? (query.next() ? query.value(0) : QVariant(QStringLiteral("<no row>")))
                                               : QVariant(query.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QString serverVersionTables(const QString& text)
{
    Connection desk;
    desk.Open(text);
    QSqlQuery query(desk.Database());
    query.exec(QStringLiteral("select count(*) from pg_tables where tablename in ('tblchangelog', 'tbltrash', "
                              "'tblundostep', 'tblbookversion')"));
    return query.next() ? query.value(0).toString() : query.lastError().text();
}

} // namespace

class TstMigration : public QObject
{
    Q_OBJECT
private slots:
    // The shipped book is of version 0: opened, it is brought up to date,
    // its contacts and categories untouched.
    void shippedBookIsBroughtUpToDate()
    {
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        QCOMPARE(onFile(path, {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
        const QVariant categories = onFile(path, {QStringLiteral("select count(*) from tblCategory")});
        {
            Connection desk;
            desk.Open(ConnectionTextFor(path));
            QVERIFY(!desk.ReadOnly());
        }
        QCOMPARE(onFile(path, {QStringLiteral("PRAGMA user_version")}).toInt(), Migration::CurrentVersion);
        QCOMPARE(onFile(path, {QStringLiteral("select count(*) from tblChangeLog")}).toInt(), 0);
        QCOMPARE(onFile(path, {QStringLiteral("select count(*) from tblCategory")}), categories);
        // The book as it was is kept beside it first.
        const QDir backups(QFileInfo(path).absolutePath() + QStringLiteral("/Backups"));
        const QStringList copies = backups.entryList({QStringLiteral("before-migration-*.db")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(onFile(backups.filePath(copies.first()), {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
    }

    // A book that cannot be copied first (a file stands where its backups'
    // folder would be) is only read, as it was.
    void bookNotCopiedIsOnlyRead()
    {
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        QFile blocker(QFileInfo(path).absolutePath() + QStringLiteral("/Backups"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            Connection desk;
            desk.Open(ConnectionTextFor(path));
            QVERIFY2(desk.ReadOnlyReason().startsWith(Migration::NotCopied), qPrintable(desk.ReadOnlyReason()));
            try {
                desk.Execute("delete from tblCategory");
                QFAIL("a book not copied was written");
            } catch (const Failure& failure) {
                QCOMPARE(failure.Number(), DataErrors::ReadOnlyBook);
            }
        }
        QCOMPARE(onFile(path, {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
    }

    // A migration that fails half way (a table of its own name is there
    // already) leaves the book as it was: version 0, no table of the log.
    void failedMigrationChangesNothing()
    {
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        onFile(path, {QStringLiteral("CREATE TABLE tblTrash (x)")});
        Connection desk;
        try {
            desk.Open(ConnectionTextFor(path));
            QFAIL("a book whose migration failed was opened");
        } catch (const Failure& failure) {
            QVERIFY2(failure.Description().contains(QLatin1String("tblTrash")), qPrintable(failure.Description()));
        }
        QCOMPARE(onFile(path, {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
        QCOMPARE(
            onFile(path, {QStringLiteral("select count(*) from sqlite_master where name = 'tblChangeLog'")}).toInt(),
            0);
    }

    void newerBookOpensReadOnly()
    {
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        onFile(path, {QStringLiteral("PRAGMA user_version = %1").arg(Migration::CurrentVersion + 1)});
        Connection desk;
        desk.Open(ConnectionTextFor(path));
        QCOMPARE(desk.ReadOnlyReason(), Migration::NewerBook);
        try {
            desk.Execute("delete from tblPhones");
            QFAIL("a newer book was written");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::ReadOnlyBook);
        }
    }

    // A file nobody may write is read as it is: never migrated.
    void writeProtectedOldBookIsOnlyRead()
    {
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        {
            Connection desk;
            desk.Open(ConnectionTextFor(path));
            QVERIFY(desk.ReadOnly());
            QVERIFY(desk.ReadOnlyReason() != Migration::NewerBook);
        }
        QCOMPARE(onFile(path, {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
    }

    // Killed at any moment of its migration, the book is whole: either as it
    // was, or up to date with every table and trigger of the log.
    void killedMidwayLeavesTheBookWhole()
    {
        QRandomGenerator random(20261213);
        int migrated = 0;
        for (int round = 0; round < 30; ++round) {
            TestFolder folder;
            const QString path = folder.CopyShippedDatabase();
            const pid_t child = ::fork();
            if (child == 0) {
                try {
                    Connection desk;
                    desk.Open(ConnectionTextFor(path));
                } catch (const Failure&) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            ::usleep(random.bounded(40000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            QVERIFY2(!WIFEXITED(status) || WEXITSTATUS(status) == 0, qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(onFile(path, {QStringLiteral("PRAGMA integrity_check")}).toString(), QStringLiteral("ok"));
            const int version = onFile(path, {QStringLiteral("PRAGMA user_version")}).toInt();
            const int objects =
                onFile(path,
                       {QStringLiteral("select count(*) from sqlite_master where name in ('tblChangeLog', "
                                       "'tblTrash', 'tblUndoStep') or type = 'trigger'")})
                    .toInt();
            QCOMPARE(objects, version == 0 ? 0 : 10);
            migrated += version;
        }
        qInfo("%d of 30 books were migrated before the kill", migrated);
    }

    // A new shared book comes out up to date; an older one is brought up to
    // date at its first opening; a newer one is only read.
    void serverBooks()
    {
        const QString text = PgTestServer::NewPhoneBook();
        QCOMPARE(serverVersionTables(text), QStringLiteral("4"));
        PgTestServer::Administer(text,
                                 {QStringLiteral("DROP TABLE tblChangeLog, tblTrash, tblUndoStep, tblBookVersion "
                                                 "CASCADE"),
                                  QStringLiteral("DROP FUNCTION phonebook_log_change() CASCADE")});
        QCOMPARE(serverVersionTables(text), QStringLiteral("4"));
        PgTestServer::Administer(
            text, {QStringLiteral("UPDATE tblBookVersion SET Version = %1").arg(Migration::CurrentVersion + 1)});
        Connection desk;
        desk.Open(text);
        QCOMPARE(desk.ReadOnlyReason(), Migration::NewerBook);
        QVERIFY_THROWS_EXCEPTION(Failure, desk.Execute("delete from tblPhones"));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TstMigration test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Migration.moc"
