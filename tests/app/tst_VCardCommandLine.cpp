// The vCard actions of the command line: the program itself without a
// display, and the phone book of Settings.ini when none is named.
#include "RunWithoutDisplay.h"
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"
#include "WatchedFifo.h"

#include "app/CommandLine.h"
#include "base/ProgramFolder.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

bool hasContact(Connection& db, const QString& name)
{
    Recordset rows;
    return ClsDataBase().CheckFoundName(name, rows, db);
}

} // namespace

class TstVCardCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // Out of one book and into another, without a display; the second import
    // refuses the names it finds.
    void exportsAndImportsWithoutADisplay()
    {
        TestFolder from;
        const QString source = from.CopyShippedDatabase();
        {
            Connection db;
            db.Open(ConnectionTextFor(source));
            ClsDataBase data;
            data.AddContact(data.GetCatID(QStringLiteral("دوستان"), db), QStringLiteral("سارا کريمي"), {},
                            {{1, QStringLiteral("021-555")}, {2, QStringLiteral("0912-555")}}, db);
        }
        const QString file = from.File(QStringLiteral("out.vcf"));
        const ProgramOutcome exported = RunWithoutDisplay({"--export", file, "--from", source, "--category", QStringLiteral("دوستان")});
        QCOMPARE(exported.status, 0);
        QVERIFY2(exported.out.contains(QLatin1String("1 contacts written")), qPrintable(exported.out + exported.err));

        TestFolder to;
        const QString target = to.CopyShippedDatabase();
        const ProgramOutcome imported = RunWithoutDisplay({"--import", file, "--into", target});
        QCOMPARE(imported.status, 0);
        QVERIFY2(imported.out.startsWith(QLatin1String("1 contacts added")), qPrintable(imported.out + imported.err));
        const ProgramOutcome again = RunWithoutDisplay({"--import", file, "--into", target});
        QVERIFY2(again.out.contains(QLatin1String("0 contacts added")), qPrintable(again.out));
        QVERIFY(again.out.contains(QLatin1String("1 refused")));
        // The report beside the file names the card refused.
        QVERIFY2(again.out.contains(QStringLiteral("report in %1").arg(from.File(QStringLiteral("out-import.txt")))),
                 qPrintable(again.out));

        Connection db;
        db.Open(ConnectionTextFor(target));
        Recordset rows;
        QVERIFY(ClsDataBase().CheckFoundName(QStringLiteral("سارا کريمي"), rows, db));
        QCOMPARE(rows.Fields(QStringLiteral("Field2")).toString(), QStringLiteral("0912-555"));

        QCOMPARE(RunWithoutDisplay({"--import", to.File("missing.vcf"), "--into", target}).status, 1);
        // A file without a card in it imports nothing, and says so.
        const QString zeros = to.File(QStringLiteral("zeros.vcf"));
        {
            QFile out(zeros);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(1 << 20, '\0'));
        }
        const ProgramOutcome fromZeros = RunWithoutDisplay({"--import", zeros, "--into", target});
        QCOMPARE(fromZeros.status, 1);
        QVERIFY2(fromZeros.err.contains(QLatin1String("no contacts were found")), qPrintable(fromZeros.err));
        // A FIFO is refused at once, never waited on.
        const WatchedFifo fifo(to.File(QStringLiteral("fifo.vcf")));
        QVERIFY(fifo.Made());
        const ProgramOutcome fromFifo = RunWithoutDisplay({"--import", to.File("fifo.vcf"), "--into", target});
        QCOMPARE(fromFifo.status, 1);
        QVERIFY2(fromFifo.err.contains(QLatin1String("not a regular file")), qPrintable(fromFifo.err));
        QVERIFY(!fifo.Unblocked());
        QCOMPARE(RunWithoutDisplay({"--export", file, "--from", to.File("missing.db")}).status, 1);
        QCOMPARE(RunWithoutDisplay({"--import", file, "--bogus"}).status, 2);
    }

    // The command line maps a Persian Android card as the import's window
    // proposes it: the second mobile, the home and work numbers, the company
    // and the birthday go to their inactive fields, which it makes active
    // and names.
    void mapsAsTheWindowProposes()
    {
        TestFolder to;
        const QString target = to.CopyShippedDatabase();
        const QString file = QStringLiteral(PHONEBOOK_VCARD_FIXTURES "/android-persian.vcf");
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        const ProgramOutcome imported = RunWithoutDisplay({"--import", file, "--into", target});
        QCOMPARE(imported.status, 0);
        QVERIFY2(imported.out.contains(QStringLiteral("fields made active: \"تلفن محل کار\", \"تلفن منزل\", "
                                                      "\"موبايل دوم\"")),
                 qPrintable(imported.out + imported.err));
        Connection db;
        db.Open(ConnectionTextFor(target));
        Recordset rows;
        QVERIFY(ClsDataBase().CheckFoundName(QStringLiteral("مریم احمدی"), rows, db));
        QCOMPARE(rows.Fields(QStringLiteral("Field7")).toString(), QStringLiteral("021-8877 6655"));
        QCOMPARE(rows.Fields(QStringLiteral("Field8")).toString(), QStringLiteral("+98 913 999 8877"));
        QCOMPARE(rows.Fields(QStringLiteral("Field13")).toString(),
                 QStringLiteral("شرکت داده‌پردازی نمونه، واحد فروش"));
        QCOMPARE(rows.Fields(QStringLiteral("Field17")).toString(), QStringLiteral("1370/05/12"));
    }

    // --export onto a symbolic link another user planted in a shared folder
    // replaces the link with the vCard file; the file it points to stays as
    // it was.
    void exportReplacesALinkNotWhatItPointsTo()
    {
        TestFolder shared;
        TestFolder victim;
        const QString important = victim.File(QStringLiteral("important.conf"));
        QFile file(important);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the victim's settings");
        file.close();
        const QString book = shared.CopyShippedDatabase();
        {
            Connection db;
            db.Open(ConnectionTextFor(book));
            ClsDataBase data;
            data.AddContact(data.GetCatID(QStringLiteral("دوستان"), db), QStringLiteral("سارا"), {}, {}, db);
        }
        const QString link = shared.File(QStringLiteral("contacts.vcf"));
        QVERIFY(QFile::link(important, link));
        const ProgramOutcome exported = RunWithoutDisplay({"--export", link, "--from", book});
        QCOMPARE(exported.status, 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the victim's settings"));
        QVERIFY(!QFileInfo(link).isSymLink());
        QFile written(link);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY2(written.readAll().startsWith("BEGIN:VCARD"), qPrintable(exported.out + exported.err));
    }

    // Without --into the contacts go to the phone book of Settings.ini.
    void usesThePhoneBookOfTheSettings()
    {
        ScriptedErrorDialog dialog;
        TestFolder folder;
        const QString book = folder.CopyShippedDatabase();
        SetProgramFolderForTests(folder.Path());
        const QString file = folder.File(QStringLiteral("in.vcf"));
        QFile vcf(file);
        QVERIFY(vcf.open(QIODevice::WriteOnly));
        vcf.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:ناهيد\r\nEND:VCARD\r\n").toUtf8());
        vcf.close();
        QCOMPARE(CommandLine::Run({QStringLiteral("--import"), file}), std::optional<int>(0));
        Connection db;
        db.Open(ConnectionTextFor(book));
        QVERIFY(hasContact(db, QStringLiteral("ناهيد")));
        SetProgramFolderForTests({});
        QVERIFY(dialog.Unexpected().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstVCardCommandLine)
#include "tst_VCardCommandLine.moc"
