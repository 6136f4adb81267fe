// A crash inside the database engine, and inside the memory allocator: what
// the program is left with, and that it goes on soundly or ends cleanly.

#include "ChildProcess.h"
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/vbwExceptionFilter.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sys/wait.h>

#include <cstdio>

namespace {

// Fills the phone book with enough contacts that a search reads several MB.
void fill(const Connection& connection)
{
    QSqlDatabase db = connection.Database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into tblPhones (Name, Field1, Description, CatID) values (?, ?, ?, 1)"));
    for (int n = 0; n < 6000; ++n) {
        insert.addBindValue(QStringLiteral("نام %1").arg(n));
        insert.addBindValue(QStringLiteral("0912%1").arg(n, 7, 10, QLatin1Char('0')));
        insert.addBindValue(QString(400, QChar(0x0627 + n % 20)));
        insert.exec();
    }
    db.commit();
}

// Another program writing to the phone book: the engine's error, or "written".
QString writeFromAnotherProgram(const QString& path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        result = query.exec(QStringLiteral("insert into tblCategory (CatName) values ('دیگر')"))
            ? QStringLiteral("written")
            : query.lastError().databaseText();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return result;
}

// Cuts the phone book short behind the program's back, as another program
// might, while the program walks a list of contacts; then gives the file back
// whole. Writes what happened to standard error, one line each.
void searchWhileCutShort(bool forceMap)
{
    vbwHandleException();
    TestFolder folder;
    const QString path = folder.CopyShippedDatabase();
    Connection connection;
    connection.Open(DefaultConnectionText());
    fill(connection);
    // Nothing of the file in the engine's page cache yet.
    connection.Open(DefaultConnectionText());
    if (forceMap)
        connection.Execute("PRAGMA mmap_size = 1073741824");
    // A category's contacts come in the order stored, so the engine reads
    // them from the file row by row as the result is walked.
    ClsDataBase data;
    Recordset rs;
    data.GetAllPhonesByCat(rs, 1, connection);

    QFile file(path);
    file.open(QIODevice::ReadWrite);
    const QByteArray whole = file.readAll();
    file.resize(8192);
    {
        ScriptedErrorDialog dialog;
        Guard g(QStringLiteral("FrmMain"), QStringLiteral("FillList(Sub)"));
        g(8, [&] {
            while (!rs.EOF())
                rs.MoveNext();
        });
        std::fprintf(stderr, "search: %d %s\n", dialog.Reports.value(0).Number,
                     qPrintable(dialog.Reports.value(0).Description));
    }
    rs = Recordset();
    file.seek(0);
    file.write(whole);
    file.close();
    const QList<Sql> statements{"insert into tblCategory (CatName) values ('x')", "VACUUM", "PRAGMA integrity_check"};
    for (const Sql& sql : statements) {
        try {
            connection.Execute(sql);
            std::fprintf(stderr, "same connection %s: done\n", sql.Utf8().constData());
        } catch (const Failure& failure) {
            std::fprintf(stderr, "same connection %s: %s\n", sql.Utf8().constData(),
                         qPrintable(failure.Description()));
        }
    }
    std::fprintf(stderr, "other program: %s\n", qPrintable(writeFromAnotherProgram(path)));
    connection.Open(DefaultConnectionText());
    std::fprintf(stderr, "reopened, other program: %s\n", qPrintable(writeFromAnotherProgram(path)));
}

} // namespace

class TstEngineCrash : public QObject
{
    Q_OBJECT
private slots:
    // Through a memory map (which the program no longer uses) the cut-short
    // file raises SIGBUS inside the engine, and the crash filter jumps out of
    // it. The jump leaves the statement half stepped inside its result, which
    // holds the file's read lock until the result is let go; letting it go
    // finalizes the statement, the lock is freed and the connection works on.
    // What cannot be seen from one thread stays behind: the engine counts its
    // connection mutex as held once more by this thread, for good.
    void crashInsideTheMappedEngine()
    {
        const ChildResult child = RunInChild([] { searchWhileCutShort(true); });
        QVERIFY2(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0, child.errors.constData());
        QVERIFY2(child.errors.contains("search: 65535 Exception: In Page Error\n"), child.errors.constData());
        QVERIFY2(child.errors.contains("same connection VACUUM: done\n"), child.errors.constData());
        QVERIFY2(child.errors.contains("\nother program: written\n"), child.errors.constData());
    }

    // The program reads without the map: the same damage is an ordinary
    // failure of the engine, and nothing stays locked.
    void fileCutShortUnderTheProgramIsAnOrdinaryFailure()
    {
        const ChildResult child = RunInChild([] { searchWhileCutShort(false); });
        QVERIFY2(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0, child.errors.constData());
        QVERIFY2(child.errors.startsWith("search: ") && !child.errors.startsWith("search: 0 ")
                     && !child.errors.startsWith("search: 65535"),
                 child.errors.constData());
        QVERIFY2(child.errors.contains("same connection PRAGMA integrity_check: done\n"), child.errors.constData());
        QVERIFY2(child.errors.contains("\nother program: written\n"), child.errors.constData());
    }
};

QTEST_GUILESS_MAIN(TstEngineCrash)
#include "tst_EngineCrash.moc"
