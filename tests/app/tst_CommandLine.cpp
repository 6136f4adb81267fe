// The program's command-line actions, run as an administrator runs them: the
// program itself, without a display.
#include "PgTestServer.h"
#include "RunWithoutDisplay.h"
#include "TestFolder.h"

#include "data/ClsDataBase.h"
#include "data/Connection.h"
#include "data/ConnectionParts.h"
#include "data/ContactExport.h"

#include <QFile>
#include <QTest>

class TstCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // The shared phone book is made once; a second run refuses and changes
    // nothing, and a text that names no server is refused as misuse.
    void createSharedMakesThePhoneBookOnce()
    {
        const QString text = PgTestServer::NewDatabase();
        const ProgramOutcome made = RunWithoutDisplay({QStringLiteral("--create-shared"), text});
        QCOMPARE(made.status, 0);
        QVERIFY2(made.out.contains(QLatin1String("tblPhones")), qPrintable(made.out + made.err));

        Connection desk;
        desk.Open(text);
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), desk), QStringLiteral("سارا"), {}, {}, desk);

        const ProgramOutcome again = RunWithoutDisplay({QStringLiteral("--create-shared"), text});
        QCOMPARE(again.status, 1);
        QVERIFY2(again.err.contains(QLatin1String("already holds a phone book")), qPrintable(again.err));
        Recordset rs;
        QVERIFY(data.CheckFoundName(QStringLiteral("سارا"), rs, desk));

        QCOMPARE(RunWithoutDisplay({QStringLiteral("--create-shared"), QStringLiteral("Provider=SQLite;Data Source=/tmp/x.db")})
                     .status,
                 2);
        QCOMPARE(RunWithoutDisplay({QStringLiteral("--create-shared")}).status, 2);
    }

    // A refused contact's line on standard error is whole: a NUL or another
    // control character of its name is shown by its picture. The report
    // beside the file that names it is printed.
    void refusalShowsControlCharacters()
    {
        TestFolder folder;
        const QString book = folder.CopyShippedDatabase();
        const QString file = folder.File(QStringLiteral("names.txt"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write((ContactExport::Header + QStringLiteral("\r\n1,علي")).toUtf8());
            out.write(QByteArray("\0\x1B", 2) + QStringLiteral("رضا").toUtf8() + QByteArray(22, ',') + "1\r\n");
        }
        const ProgramOutcome refused =
            RunWithoutDisplay({QStringLiteral("--import"), file, QStringLiteral("--into"), book});
        QVERIFY2(refused.err.contains(QStringLiteral("سطر 2 (علي\u2400\u241Bرضا): ")), qPrintable(refused.err));
        const QString report = folder.File(QStringLiteral("names-import.txt"));
        QVERIFY2(refused.out.contains(QStringLiteral("report in ") + report), qPrintable(refused.out));
        QFile written(report);
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(report));
        QVERIFY(QString::fromUtf8(written.readAll()).contains(QStringLiteral("سطر 2 (علي\u2400\u241Bرضا): ")));
    }

    // A phone book nobody may write is refused at once, in Persian, for an
    // export file and for a vCard file: no error block for each contact, no
    // false count of duplicate names, a status that is not 0, and the book
    // as it was. (A server role that may only read: tst_ExportImport.)
    void importIntoAWriteProtectedBook_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contents");
        QTest::newRow("export file") << "Export.txt"
                                     << ContactExport::Header + QStringLiteral("\r\n1,سارا,,,,,,,,,,,,,,,,,,,,,,1\r\n");
        QTest::newRow("vCard") << "phone.vcf"
                               << QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:سارا\r\nEND:VCARD\r\n");
    }
    void importIntoAWriteProtectedBook()
    {
        QFETCH(QString, name);
        QFETCH(QString, contents);
        TestFolder folder;
        const QString file = folder.File(name);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contents.toUtf8());
        out.close();
        const QString book = folder.CopyShippedDatabase();
        QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const ProgramOutcome refused =
            RunWithoutDisplay({QStringLiteral("--import"), file, QStringLiteral("--into"), book});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("اين دفترچه تلفن فقط خواندني است")), qPrintable(refused.err));
        QVERIFY2(!refused.err.contains(QLatin1String("unexpected error")), qPrintable(refused.err));
        QVERIFY2(!refused.out.contains(QLatin1String("refused")), qPrintable(refused.out));
        Connection db;
        db.Open(ConnectionTextFor(book));
        Recordset rs;
        QVERIFY(!ClsDataBase().CheckFoundName(QStringLiteral("سارا"), rs, db));
    }

    // A server that does not answer is said so, and the status is not 0.
    void createSharedOnAServerThatDoesNotAnswer()
    {
        const ProgramOutcome refused = RunWithoutDisplay({QStringLiteral("--create-shared"),
                                           QStringLiteral("Provider=PostgreSQL;Host=/nonexistent;Database=x")});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QLatin1String("No PostgreSQL server answers")), qPrintable(refused.err));
    }
};

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_CommandLine.moc"
