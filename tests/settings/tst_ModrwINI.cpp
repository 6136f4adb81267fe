/*
 * Tests the INI settings reader and writer through its public calls: WriteNewINI and SettingsPath
 * for the default file, and WriteToINI and ReadFromINI for single values. Each test creates a
 * TestFolder before anything else. Assertions read the file back with fileText, so they check the
 * text on disk as well as what ReadFromINI returns. Failing writes are caught by a
 * ScriptedErrorDialog, which is given the answer to make and keeps each report in Reports for
 * checking. One test forks a writer and kills it to show the file is replaced whole.
 */
#include "ScriptedErrorDialog.h"
#include "SmallDisk.h"
#include "TestFolder.h"
#include "WatchedFifo.h"
#include "errors/Guard.h"
#include "settings/ModrwINI.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Each private slot is a Qt test function, and each one that has a matching _data slot runs once
// per row.
class TstModrwINI : public QObject
{
    Q_OBJECT

    static QString fileText(const QString& path)
    {
        // Returns an empty string when the file cannot be opened, so a missing file and an empty
        // file compare the same. The content is decoded as UTF-8 so Persian text compares
        // character for character.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

private slots:
    void newFileHoldsTheFourDefaultsInOrder()
    {
        TestFolder folder;
        WriteNewINI();
        const QString path = folder.File(QStringLiteral("Settings.ini"));
        // SettingsPath must point into the test folder, so the default file lands where the test
        // can inspect it.
        QCOMPARE(SettingsPath(), path);

        const QString expected = QStringLiteral("[Options]\n"
                                                "CHKSTARTWINDOWS=0\n"
                                                "CHKCLOSE=0\n"
                                                "TXTCOMPANYNAME=دفترچه تلفن\n"
                                                "[Data Base]\n"
                                                "LOCATION=Provider=SQLite;Data Source=")
            + folder.Path() + QStringLiteral("/DataBase/DataB.db;Persist Security Info=False\n");
        // Both sides are split with empty parts skipped, so blank lines between sections do not
        // affect the match, but line order does.
        QCOMPARE(fileText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 expected.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        // The stored LOCATION line must read back, under the mixed-case key, exactly as
        // DefaultConnectionText.
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), path), DefaultConnectionText());
    }

    void namesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // The key is always written as "ChkClose". Only the spelling used for reading changes, so
        // every row must find the one stored value.
        QTest::newRow("as written by the program") << "Options" << "CHKCLOSE";
        QTest::newRow("mixed case key") << "Options" << "ChkClose";
        QTest::newRow("small letters") << "options" << "chkclose";
        QTest::newRow("capital section") << "OPTIONS" << "chkClose";
    }
    void namesMatchWithoutRegardToCase()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        TestFolder folder;
        const QString path = folder.File(QStringLiteral("Settings.ini"));
        WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), QStringLiteral("1"), path);
        QCOMPARE(ReadFromINI(section, key, path), QStringLiteral("1"));
        // Whatever case is passed in, the name is stored in capitals.
        QVERIFY(fileText(path).contains(QStringLiteral("CHKCLOSE=1")));
    }

    void missingFileSectionOrKeyReadsEmpty()
    {
        TestFolder folder;
        const QString path = folder.File(QStringLiteral("Settings.ini"));
        // Reading before any file exists yields an empty string rather than an error.
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), path), QString());
        WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), QStringLiteral("0"), path);
        // The file now holds only Options/CHKCLOSE, so both a missing section and a missing key in
        // a present section must read empty.
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), path), QString());
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), path), QString());
    }

    // A FIFO in place of the file reads as a missing file, at once.
    void fifoReadsEmptyAtOnce()
    {
        TestFolder folder;
        const QString path = folder.File(QStringLiteral("Settings.ini"));
        const WatchedFifo fifo(path);
        QVERIFY(fifo.Made());
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), path), QString());
        // The read must return without waiting on the FIFO; the watcher is expected to report that
        // nothing unblocked it.
        QVERIFY(!fifo.Unblocked());
    }

    void longValuesAreCutTo749Characters()
    {
        TestFolder folder;
        const QString path = folder.File(QStringLiteral("Settings.ini"));
        QString value;
        // The 760 characters alternate between a one-byte and a two-byte UTF-8 letter. Cutting at
        // 749 therefore shows the limit counts characters, not bytes. For example, index 748 is
        // even, so the kept value ends on 'a'.
        for (int i = 0; i < 760; ++i)
            value += QChar(i % 2 ? u'ب' : u'a');
        WriteToINI(QStringLiteral("Data Base"), QStringLiteral("Location"), value, path);
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), path), value.left(749));
    }

    void persianTextsSurviveAWriteAndARead()
    {
        TestFolder folder;
        const QString path = folder.File(QStringLiteral("Settings.ini"));
        // The text mixes Persian letters, guillemets and Persian digits, and both values hold
        // non-ASCII text.
        const QString company = QStringLiteral("شرکت کلواد «پارس» ۱۴۰۵");
        const QString location =
            QStringLiteral("Provider=SQLite;Data Source=/home/کاربر/دفترچه/DataB.db;Persist Security Info=False");
        WriteToINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), company, path);
        WriteToINI(QStringLiteral("Data Base"), QStringLiteral("Location"), location, path);
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), path), company);
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), path), location);
    }

    void aWriteReplacesInPlaceAndAddsWhatIsMissing()
    {
        TestFolder folder;
        WriteNewINI();
        const QString path = SettingsPath();
        // The names are all lower case, yet this must overwrite the existing CHKSTARTWINDOWS line
        // rather than add a second one.
        WriteToINI(QStringLiteral("options"), QStringLiteral("chkstartwindows"), QStringLiteral("1"), path);
        WriteToINI(QStringLiteral("Options"), QStringLiteral("NewKey"), QStringLiteral("x"), path);
        WriteToINI(QStringLiteral("Extra"), QStringLiteral("Key"), QStringLiteral("y"), path);

        const QStringList lines = fileText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.count(QStringLiteral("CHKSTARTWINDOWS=1")), 1);
        // Index 1 is the line directly after the [Options] header, which shows the value was
        // replaced where it stood and not appended.
        QCOMPARE(lines.indexOf(QStringLiteral("CHKSTARTWINDOWS=1")), 1);
        QVERIFY(!lines.contains(QStringLiteral("CHKSTARTWINDOWS=0")));
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("NewKey"), path), QStringLiteral("x"));
        QCOMPARE(ReadFromINI(QStringLiteral("Extra"), QStringLiteral("Key"), path), QStringLiteral("y"));
        // Adding a key and a section must leave the other defaults untouched.
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), path), QStringLiteral("0"));
    }

    // A value is one line: a line break would let the rest of the value pose
    // as keys of its own, here a second connection text.
    void valueWithALineBreakIsRefusedAndNothingWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("answer");
        const QString injected = QStringLiteral("Ali\n[Data Base]\nLocation=Provider=SQLite;Data Source=/tmp/x.db");
        // Skip and Leave are both tried for the same value, and under either answer the file must
        // be left byte for byte as it was.
        QTest::newRow("LF, skip") << injected << int(ActionCode::Skip);
        QTest::newRow("LF, leave") << injected << ScriptedErrorDialog::Leave;
        QTest::newRow("CR LF") << QStringLiteral("Ali\r\nLOCATION=x") << int(ActionCode::Skip);
        QTest::newRow("CR") << QStringLiteral("Ali\rCHKCLOSE=1") << int(ActionCode::Skip);
    }
    void valueWithALineBreakIsRefusedAndNothingWritten()
    {
        QFETCH(QString, value);
        QFETCH(int, answer);
        TestFolder folder;
        WriteNewINI();
        const QString path = SettingsPath();
        const QString before = fileText(path);
        ScriptedErrorDialog errors({answer});
        WriteToINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), value, path);
        QCOMPARE(errors.Reports.size(), 1);
        const ReportedFailure& report = errors.Reports.first();
        QCOMPARE(report.Module, QStringLiteral("ModrwINI"));
        QCOMPARE(report.Procedure, QStringLiteral("WriteToINI(Sub)"));
        QCOMPARE(report.Line, 9);
        QVERIFY2(report.Description.contains(QLatin1String("TXTCOMPANYNAME in [Options] holds a line break")),
                 qPrintable(report.Description));
        QCOMPARE(fileText(path), before);
        // The injected second connection text must not have reached the file.
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), path), DefaultConnectionText());
    }

    // A write the system refuses is reported through the guard, and the
    // file keeps what it held: a changed option is never lost without a word.
    void refusedWriteIsReportedAndTheFileKept_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("missing folder") << false;
    }
    void refusedWriteIsReportedAndTheFileKept()
    {
        QFETCH(bool, readOnly);
        SmallDisk sealed(64);
        TestFolder folder;
        // By default the path sits in a folder that does not exist, so fileText gives an empty
        // "before" and the file must stay absent.
        QString path = folder.File(QStringLiteral("missing/Settings.ini"));
        if (readOnly) {
            path = sealed.Path() + QStringLiteral("/Settings.ini");
            // In the read-only case, a first write of 0 creates the file while the folder can
            // still be written. Sealing the folder afterwards makes the later write of 1 fail.
            WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkStartWindows"), QStringLiteral("0"), path);
            if (!sealed.MakeReadOnly())
                QSKIP("no read-only folder can be made here (root without mount)");
        }
        const QString before = fileText(path);
        ScriptedErrorDialog errors({ActionCode::Skip});
        WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkStartWindows"), QStringLiteral("1"), path);
        QCOMPARE(errors.Reports.size(), 1);
        const ReportedFailure& report = errors.Reports.first();
        QCOMPARE(report.Module, QStringLiteral("ModrwINI"));
        QCOMPARE(report.Procedure, QStringLiteral("WriteToINI(Sub)"));
        QCOMPARE(report.Line, 11);
        // The description must name both the file path and the key, so the user can tell which
        // option was lost.
        QVERIFY2(report.Description.contains(path) && report.Description.contains(QLatin1String("CHKSTARTWINDOWS")),
                 qPrintable(report.Description));
        // In the read-only case the file must still hold CHKSTARTWINDOWS=0.
        QCOMPARE(fileText(path), before);
    }

    void everyReadGoesBackToTheFile()
    {
        TestFolder folder;
        WriteNewINI();
        const QString path = SettingsPath();
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), path), QStringLiteral("0"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is rewritten behind ReadFromINI's back, in lower case and with a new value. Any
        // cached earlier read would still give 0.
        file.write("[options]\nchkclose=1\n");
        file.close();
        QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), path), QStringLiteral("1"));
    }

    // A writer killed at a random moment never leaves a torn file: the value
    // read afterwards is one of the two it was writing, whole.
    void aKilledWriterLeavesAWholeFile()
    {
        TestFolder folder;
        const QString path = SettingsPath();
        // The first value is stored cut to 749 characters, while the second, at 700, is stored
        // whole. These two are the only results that count as whole.
        const QString first = QString(5000, QLatin1Char('a'));
        const QString second = QString(700, u'ب');
        WriteNewINI();
        WriteToINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), first, path);

        for (int round = 0; round < 15; ++round) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            // The child never leaves this loop. It writes the two values alternately, starting
            // with the second, until it is killed, so it never returns into the test framework.
            if (child == 0) {
                for (int i = 0;; ++i)
                    WriteToINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), i % 2 ? first : second,
                               path);
            }
            // bounded(20) gives 0 to 19, so the writer runs for 5 to 24 ms before SIGKILL, which
            // it cannot catch.
            QTest::qSleep(5 + int(QRandomGenerator::global()->bounded(20)));
            kill(child, SIGKILL);
            // Reaping the child before reading ensures the kill has taken effect and no write is
            // still in progress.
            waitpid(child, nullptr, 0);

            const QString value = ReadFromINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), path);
            QVERIFY2(value == first.left(749) || value == second, qPrintable(QString::number(value.size())));
            // The other section must also survive the kill intact.
            QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), path),
                     DefaultConnectionText());
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstModrwINI)
#include "tst_ModrwINI.moc"
