// The program folder on a full disk and on a read-only one: a save reports
// its failure and nothing already stored is lost; a copy started from a
// folder it cannot write keeps its files in the user's data folder. Needs a
// tiny tmpfs (root may mount one); without it a folder made read-only stands
// in, and where neither works (root cannot mount) the test is skipped.

#include "ContactOracle.h"
#include "ScriptedErrorDialog.h"
#include "SmallDisk.h"

#include "base/ProgramFolder.h"
#include "formats/csv/ContactExport.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>


namespace {

// The phone book and settings in folder, with three contacts.
void prepare(const QString& folder)
{
    SetProgramFolderForTests(folder);
    QDir(folder).mkpath(QStringLiteral("DataBase"));
    const QString database = folder + QStringLiteral("/DataBase/DataB.db");
    QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), database);
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    WriteNewINI();
    Connection connection;
    connection.Open(DefaultConnectionText());
    for (const char* name : {"مريم", "رضا", "سارا"})
        ClsDataBase().AddContact(1, QString::fromUtf8(name), {}, {{1, QStringLiteral("0912")}}, connection);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList storedNames()
{
    Connection connection;
    connection.Open(DefaultConnectionText());
    QSqlQuery query(connection.Database());
    query.exec(QStringLiteral("PRAGMA integrity_check"));
    query.next();
    if (query.value(0).toString() != QLatin1String("ok"))
        return {QStringLiteral("integrity: ") + query.value(0).toString()};
    QStringList names;
    query.exec(QStringLiteral("select Name from tblPhones order by ID"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

} // namespace

class TstDiskFull : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetProgramFolderForTests(QString()); }

    void fullDiskSaveFailsAndLosesNothing()
    {
        SmallDisk disk(512);
        if (!disk.Mounted())
            QSKIP("a tmpfs cannot be mounted here");
        prepare(disk.Path());
        const QStringList before = storedNames();
        const QString exportFile = disk.Path() + QStringLiteral("/Export.txt");
        {
            Connection connection;
            connection.Open(DefaultConnectionText());
            LstExport(exportFile, ContactExport::AllCategories, connection);
        }
        const QByteArray exported = contents(exportFile);
        QVERIFY(exported.contains("سارا"));
        {
            QFile filler(disk.Path() + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        ScriptedErrorDialog dialog;
        QStringList saved;
        {
            Connection connection;
            connection.Open(DefaultConnectionText());
            for (int n = 0; n < 50 && dialog.Reports.isEmpty(); ++n) {
                const QString name = QStringLiteral("تازه %1").arg(n);
                ClsDataBase().AddContact(1, name, QString(2000, QChar(0x0628)), {}, connection);
                if (dialog.Reports.isEmpty())
                    saved << name;
            }
        }
        QVERIFY2(!dialog.Reports.isEmpty(), "a save on a full disk reported nothing");
        QCOMPARE(dialog.Reports.first().Procedure, QStringLiteral("AddContact(Function)"));
        QVERIFY2(dialog.Reports.first().Description.contains(QLatin1String("full")),
                 qPrintable(dialog.Reports.first().Description));
        // A settings write on the full disk is refused silently, and the
        // file keeps what it held.
        WriteToINI(QStringLiteral("Options"), QStringLiteral("TXTCOMPANYNAME"), QString(600, QLatin1Char('n')),
                   SettingsPath());
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsPath()),
                 DefaultConnectionText());
        // An export on the full disk reports its failure and keeps the file
        // it would have replaced.
        const qsizetype reports = dialog.Reports.size();
        {
            Connection connection;
            connection.Open(DefaultConnectionText());
            LstExport(exportFile, ContactExport::AllCategories, connection);
        }
        QCOMPARE(dialog.Reports.size(), reports + 1);
        QCOMPARE(dialog.Reports.last().Procedure, QStringLiteral("LstExport(Sub)"));
        QCOMPARE(contents(exportFile), exported);
        QFile::remove(disk.Path() + QStringLiteral("/filler"));
        QCOMPARE(storedNames(), before + saved);
    }

    void readOnlyFolderSaveFailsAndLosesNothing()
    {
        SmallDisk disk(2048);
        prepare(disk.Path());
        const QStringList before = storedNames();
        if (!disk.MakeReadOnly())
            QSKIP("no read-only folder can be made here (root without mount)");
        ScriptedErrorDialog dialog;
        {
            Connection connection;
            connection.Open(DefaultConnectionText());
            ClsDataBase data;
            Recordset rs;
            QVERIFY(ContactOracle::SearchName(QStringLiteral("رضا"), rs, connection));
            QVERIFY(dialog.Reports.isEmpty());
            data.AddContact(1, QStringLiteral("تازه"), {}, {}, connection);
            data.DeletePhone(1, connection);
        }
        QCOMPARE(dialog.Reports.size(), 2);
        QVERIFY2(dialog.Reports.first().Description.contains(QLatin1String("readonly")),
                 qPrintable(dialog.Reports.first().Description));
        QCOMPARE(storedNames(), before);
    }

    // A copy of the program in a folder it cannot write finds its phone book
    // in the user's data folder, copied there on its first start.
    void startInReadOnlyFolderUsesTheUserDataFolder()
    {
        SmallDisk disk(2048);
        prepare(disk.Path());
        SetProgramFolderForTests(QString());
        if (!disk.MakeReadOnly())
            QSKIP("no read-only folder can be made here (root without mount)");
        QTemporaryDir user;
        QCOMPARE(ChooseProgramFolder(disk.Path(), user.path()), user.path());
        QVERIFY(QFile::exists(user.filePath(QStringLiteral("DataBase/DataB.db"))));
        SetProgramFolderForTests(user.path());
        QCOMPARE(storedNames().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TstDiskFull)
#include "tst_DiskFull.moc"
