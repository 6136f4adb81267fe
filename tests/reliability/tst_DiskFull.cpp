// The program folder on a full disk and on a read-only one: a save reports
// its failure and nothing already stored is lost; a copy started from a
// folder it cannot write keeps its files in the user's data folder. Needs a
// tiny tmpfs (root may mount one); without it a folder made read-only stands
// in, and where neither works (root cannot mount) the test is skipped.

#include "ScriptedErrorDialog.h"

#include "data/ModrwINI.h"
#include "base/ProgramFolder.h"
#include "data/ClsDataBase.h"
#include "data/ContactExport.h"
#include "data/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// A folder on its own small file system while it lives, or an ordinary
// folder when mounting is not permitted.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes) : path_(base_.filePath(QStringLiteral("disk")))
    {
        QDir().mkpath(path_);
        mounted_ = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                 QStringLiteral("size=%1k,mode=0755").arg(kilobytes),
                                                 QStringLiteral("tmpfs"), path_});
    }
    ~SmallDisk()
    {
        if (mounted_)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), path_});
        else
            for (const QString& dir : {path_, path_ + QStringLiteral("/DataBase")})
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool Mounted() const { return mounted_; }
    QString Path() const { return path_; }

    // Read-only from now on: remounted so, or without write permission
    // (which binds everyone but root).
    bool MakeReadOnly()
    {
        if (mounted_)
            return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), path_});
        for (const QString& dir : {path_, path_ + QStringLiteral("/DataBase")})
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        return ::access(QFile::encodeName(path_).constData(), W_OK) != 0;
    }

private:
    QTemporaryDir base_;
    QString path_;
    bool mounted_ = false;
};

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
            QVERIFY(data.SearchName(QStringLiteral("رضا"), rs, connection));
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
