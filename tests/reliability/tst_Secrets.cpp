// A password in the connection text, or given to the connection, never
// reaches an error text, a report file or the trace log.

#include "ContactOracle.h"
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/SecretMask.h"
#include "errors/vbwProtector.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/Engines.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"

#include <QFile>
#include <QTest>

#include <functional>

// Checks the masking function directly, then checks the trace log, dialog reports and refusals
// from real attempts to open a connection.
class TstSecrets : public QObject
{
    Q_OBJECT
private slots:
    // Every way a connection text can hold a password: what report and trace
    // files write keeps none of it.
    void maskedInEveryForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Provider=SQLite;Password=Sekret-1;Data Source=/a.db";
        QTest::newRow("last, no ;") << "Data Source=/a.db;PWD=Sekret-1";
        QTest::newRow("blanks") << "Data Source=/a.db; password = Sekret-1 ;X=1";
        QTest::newRow("Jet") << "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=Sekret-1";
        QTest::newRow("quoted ;") << "Data Source=/a.db;Password=\"Sek;ret-1\";X=1";
        QTest::newRow("doubled quotes") << "Data Source=/a.db;Password=\"a\"\"Sek;ret-1\";X=1";
        QTest::newRow("doubled single quotes") << "Data Source=/a.db;Pwd='it''s Sek;ret-1';X=1";
        QTest::newRow("line break") << "Password=\"Sek\r\nret-1\"";
        // Here the password sits in a quoted provider name inside an error message, not in a
        // connection text.
        QTest::newRow("inside an error text")
            << "Error 3706\r\nDescription: The provider \"Jet;Password=Sekret-1\" is not supported.\r\n";
    }
    void maskedInEveryForm()
    {
        QFETCH(QString, text);
        // Both halves, "Sek" and "ret-1", are checked separately. A mask that stops at a quoted
        // ';' or a line break and leaves either half visible still fails.
        const QString masked = MaskSecrets(text);
        for (const char* part : {"Sek", "ret-1"})
            QVERIFY2(!masked.contains(QLatin1String(part)), qPrintable(masked));
    }

    void passwordsStayOutOfErrorsAndTrace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown provider")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=Sekret-1";
        QTest::newRow("missing file") << "Provider=SQLite;Data Source=%1.missing;Password=Sekret-1";
        // notes.txt itself contains "Password=Sekret-1", so if its contents are echoed into an
        // error, the checks catch it.
        QTest::newRow("not a database") << "Provider=SQLite;Data Source=%2;Password=Sekret-1;User ID=ali";
        QTest::newRow("opens") << "Provider=SQLite;Data Source=%1;Password=Sekret-1";
    }
    void passwordsStayOutOfErrorsAndTrace()
    {
        QFETCH(QString, text);
        TestFolder folder;
        const QString database = folder.CopyShippedDatabase();
        const QString notDatabase = folder.File(QStringLiteral("notes.txt"));
        QFile notes(notDatabase);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Password=Sekret-1\n");
        notes.close();
        // Rows without a %2 simply leave the second argument unused.
        text = text.arg(database, notDatabase);
        // The text is stored in Settings.ini and read back from there, the way the program reads
        // it at start.
        WriteToINI(QStringLiteral("Data Base"), QStringLiteral("Location"), text, SettingsPath());

        vbwProtector::ResetProtectorForTests();
        // The "/trace" command line makes the protector write the log file that is read below.
        vbwProtector::vbwInitializeProtector(QStringLiteral("phonebook /trace"));
        ScriptedErrorDialog dialog;
        {
            // The guard wraps only the opening. If the opening fails, it is reported to the dialog
            // and the test goes on, and the later calls on the unopened connection report in turn.
            Guard g(QStringLiteral("ModMain"), QStringLiteral("Main(Sub)"));
            Connection connection;
            g(8, [&] {
                // "Sekret-2" is passed apart from the text's "Sekret-1"; checking for "Sekret-"
                // covers both.
                connection.Open(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsPath()),
                                QStringLiteral("ali"), QStringLiteral("Sekret-2"));
            });
            ClsDataBase data;
            Recordset rs;
            data.GetAllPhones(rs, connection);
            // The search term "Sekret" has no dash, so it does not trip the "Sekret-" checks
            // below.
            ContactOracle::SearchName(QStringLiteral("Sekret"), rs, connection);
        }
        QFile log(vbwProtector::LogFileName);
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(vbwProtector::LogFileName));
        const QByteArray trace = log.readAll();
        // The protector is reset before the checks, so a failing check does not leave tracing on
        // for later tests.
        vbwProtector::ResetProtectorForTests();
        // The trace must show the GetAllPhones call, which proves that tracing really wrote to the
        // log.
        QVERIFY(trace.contains("ClsDataBase.GetAllPhones"));
        QVERIFY2(!trace.contains("Sekret-"), trace.constData());
        for (const ReportedFailure& report : dialog.Reports)
            QVERIFY2(!report.ErrorText.contains(QLatin1String("Sekret-")), qPrintable(report.ErrorText));
    }

    // A password written into a connection text (in Settings.ini, or given
    // on the command line, where anyone may read it) is refused in Persian,
    // naming the keyring where a server's password belongs, instead of being
    // passed over; the text's other parts are read without it, and nothing
    // opens.
    void passwordInTheTextIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("server") << "Provider=PostgreSQL;Host=/nonexistent;Database=book;User ID=ali;Password=Sekret-1";
        QTest::newRow("server, Pwd quoted") << "Provider=PostgreSQL;Database=book;PWD=\"Sek;ret-1\";User ID=ali";
        QTest::newRow("file") << "Provider=SQLite;Data Source=%1;pwd = Sekret-1";
        // Even an empty password counts as written.
        QTest::newRow("empty") << "Provider=PostgreSQL;Database=book;Password=";
    }
    void passwordInTheTextIsRefused()
    {
        QFETCH(QString, text);
        TestFolder folder;
        text = text.arg(folder.CopyShippedDatabase());
        // Parsing alone must set PasswordWritten and keep every part of the password out of each
        // of the other parts.
        const ConnectionParts parts = ParseConnectionText(text);
        QVERIFY(parts.PasswordWritten);
        for (const QString& part :
             {parts.Provider, parts.DataSource, parts.Host, parts.Port, parts.Database, parts.UserID, parts.SslMode})
            QVERIFY2(!part.contains(QLatin1String("Sek")), qPrintable(part));
        // Returns the thrown Failure, or Failure(0, "") if nothing is thrown. A number of 0 fails
        // the comparison below, so an open that succeeds fails the test.
        auto refusal = [](const std::function<void()>& open) {
            try {
                open();
            } catch (const Failure& failure) {
                return failure;
            }
            return Failure(0, QString());
        };
        Connection book;
        QList<Failure> failures{refusal([&] { book.Open(text); })};
        // For server providers, Engines::Create is also given the text and must refuse it the same
        // way.
        if (parts.IsServer())
            failures << refusal([&] { Engines::Create(text); });
        for (const Failure& failure : failures) {
            QCOMPARE(failure.Number(), DataErrors::PasswordInText);
            QVERIFY2(failure.Description().contains(QStringLiteral("جاکليدي ميز کار")),
                     qPrintable(failure.Description()));
            QVERIFY2(!failure.Description().contains(QLatin1String("Sek")), qPrintable(failure.Description()));
        }
        // After the refusal, the connection must still be closed.
        QVERIFY(!book.IsOpen());
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TstSecrets)
#include "tst_Secrets.moc"
