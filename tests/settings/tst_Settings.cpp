/*
 * Checks Settings against the INI file it wraps. Each case builds a Settings over a file in a
 * temporary folder, or uses the program-wide instance, and drives the typed setters and getters or
 * the generic set(). The results are compared with what ReadFromINI, WriteToINI or the raw file
 * bytes show. Data-driven cases pass the accessor under test as a std::function column, so one
 * body serves each option. A conversion error arrives as a thrown Failure with a number, and
 * TestFolder cases move the program folder that Settings::program() follows.
 */
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"
#include "base/Failure.h"
#include "errors/Guard.h"
#include "settings/ModrwINI.h"
#include "settings/Settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Lets Settings::Key travel in a QVariant, so the QSignalSpy in changedFollowsTheFile can read the
// key that changed() carried.
Q_DECLARE_METATYPE(Settings::Key)

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// as empty instead of stopping the case here.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTemporaryDir removes its folder when destroyed, so every file named through throwaway lives
// only as long as this test object.
class TstSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // Only builds a path inside dir_ and creates nothing, and the same name gives the same path
    // each time, so cases that need a fresh file remove it first.
    QString throwaway(const QString& name) const { return dir_.filePath(name); }

private slots:
    // The typed setters write where the program's other readers look (the
    // names the settings file has always held, in its capitals), and the
    // typed getters read what a plain WriteToINI left there.
    void accessorsUseTheFilesNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        // The accessor pair of each row is called with the Settings under test, so the body needs
        // no knowledge of which option it is checking.
        QTest::addColumn<std::function<void(Settings&)>>("write");
        QTest::addColumn<std::function<QString(const Settings&)>>("read");
        // Both texts hold Persian letters, spaces and punctuation, and the location also holds =
        // and ;, so a stored value must keep the file's own separators inside it unchanged.
        const QString company = QStringLiteral("شرکت کلواد «پارس»");
        const QString location = QStringLiteral("Provider=SQLite;Data Source=/tmp/دفترچه/DataB.db");
        // Boolean options are stored as 1, and the read lambda turns the bool back into text
        // through QString::number, so true must compare as "1".
        QTest::newRow("start with the session") << "Options" << "CHKSTARTWINDOWS" << "1"
            << std::function<void(Settings&)>([](Settings& s) { s.setStartWithSession(true); })
            << std::function<QString(const Settings&)>(
                   [](const Settings& s) { return QString::number(s.startWithSession()); });
        QTest::newRow("exit on close") << "Options" << "CHKCLOSE" << "1"
            << std::function<void(Settings&)>([](Settings& s) { s.setExitOnClose(true); })
            << std::function<QString(const Settings&)>(
                   [](const Settings& s) { return QString::number(s.exitOnClose()); });
        QTest::newRow("company name") << "Options" << "TXTCOMPANYNAME" << company
            << std::function<void(Settings&)>([company](Settings& s) { s.setCompanyName(company); })
            << std::function<QString(const Settings&)>([](const Settings& s) { return s.companyName(); });
        // This is the only row outside the Options section.
        QTest::newRow("database location") << "Data Base" << "LOCATION" << location
            << std::function<void(Settings&)>([location](Settings& s) { s.setDatabaseLocation(location); })
            << std::function<QString(const Settings&)>([](const Settings& s) { return s.databaseLocation(); });
    }
    void accessorsUseTheFilesNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(std::function<void(Settings&)>, write);
        QFETCH(std::function<QString(const Settings&)>, read);
        // Every row uses the same file name, so the file is removed first and each row starts with
        // no file.
        const QString path = throwaway(QStringLiteral("names.ini"));
        QFile::remove(path);
        Settings settings(path);

        // First direction: the typed setter must leave the value under the file's own section and
        // key, as ReadFromINI finds it.
        write(settings);
        QCOMPARE(ReadFromINI(section, name, path), stored);
        // The raw bytes are checked as well: the key must sit directly under its bracketed
        // section, in these capitals, ending in a newline, with the UTF-8 text unescaped. The file
        // is printed on failure.
        QVERIFY2(fileBytes(path).contains((QLatin1Char('[') + section + QStringLiteral("]\n") + name + QLatin1Char('=')
                                           + stored + QLatin1Char('\n'))
                                              .toUtf8()),
                 fileBytes(path).constData());

        // Second direction: the file is removed and written only by WriteToINI, and the same
        // Settings object must then read the value back through the typed getter.
        QFile::remove(path);
        WriteToINI(section, name, stored, path);
        QCOMPARE(read(settings), stored);
    }

    // The two options the program reads as numbers convert as CInt does:
    // blanks ignored, fractions rounded half to even, an empty or wrong text
    // or one out of range a failure for the caller's guard.
    void numbersConvertAsTheProgramAlwaysDid_data()
    {
        QTest::addColumn<QString>("text");
        // failure is the Failure number the read must throw, or 0 when it must not throw; the two
        // bools are what each getter returns otherwise.
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("startsWithSession");
        QTest::addColumn<bool>("exitsOnClose");
        QTest::newRow("0") << "0" << 0 << false << false;
        QTest::newRow("1") << "1" << 0 << true << true;
        // Only 1 turns start-with-session on, while exit-on-close reads any nonzero number as
        // true, as the rows for 2 and -1 show.
        QTest::newRow("2: not 1, not 0") << "2" << 0 << false << true;
        QTest::newRow("-1") << "-1" << 0 << false << true;
        QTest::newRow("blanks") << " 1 " << 0 << true << true;
        QTest::newRow("1.4 rounds to 1") << "1.4" << 0 << true << true;
        // Both options read off here, because 0.5 rounds to the even 0; 1.4 above rounds to 1.
        QTest::newRow("0.5 rounds to even 0") << "0.5" << 0 << false << false;
        // Empty and non-numeric text fail with number 13, and 40000, beyond the accepted range,
        // fails with 6.
        QTest::newRow("missing") << "" << 13 << false << false;
        QTest::newRow("not a number") << "on" << 13 << false << false;
        QTest::newRow("out of range") << "40000" << 6 << false << false;
    }
    void numbersConvertAsTheProgramAlwaysDid()
    {
        QFETCH(QString, text);
        QFETCH(int, failure);
        QFETCH(bool, startsWithSession);
        QFETCH(bool, exitsOnClose);
        Settings settings(throwaway(QStringLiteral("numbers.ini")));
        // Stores the raw text through the generic set() instead of the boolean setters, so text
        // those setters would never write can be tried.
        settings.set(Settings::Key::StartWithSession, text);
        settings.set(Settings::Key::ExitOnClose, text);
        // Reads each option in turn. Either the getter returns the expected value and no failure
        // was expected, or it throws a Failure whose number must match.
        for (const auto& [read, expected] :
             {std::pair{std::function<bool()>([&] { return settings.startWithSession(); }), startsWithSession},
              std::pair{std::function<bool()>([&] { return settings.exitOnClose(); }), exitsOnClose}}) {
            try {
                QCOMPARE(read(), expected);
                // Reached only when the read did not throw, so a row that expects a failure fails
                // here.
                QCOMPARE(failure, 0);
            } catch (const Failure& failed) {
                QCOMPARE(failed.Number(), failure);
            }
        }
    }

    // A file from before the trash keeps its contacts 30 days; a wrong
    // number is a failure, as the other numbers' are.
    void trashDaysReadWithItsDefault_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("days");
        QTest::newRow("missing") << QByteArray("[Options]\nCHKCLOSE=1\n") << 30;
        QTest::newRow("set") << QByteArray("[Options]\nTRASHDAYS=7\n") << 7;
        QTest::newRow("any case") << QByteArray("[options]\ntrashdays=90\n") << 90;
        // A failing read is given as the negated Failure number, so -13 means the read must throw
        // 13. This row's mixed-case key and the lower-case row above show that section and key
        // lookup ignore case.
        QTest::newRow("not a number") << QByteArray("[Options]\nTrashDays=many\n") << -13;
    }
    void trashDaysReadWithItsDefault()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, days);
        const QString path = throwaway(QStringLiteral("trash.ini"));
        QFile written(path);
        // Writes the bytes as given, so each row controls the capitals of section and key; the
        // path is shown if the write falls short.
        QVERIFY2(written.open(QIODevice::WriteOnly) && written.write(file) == file.size(), qPrintable(path));
        written.close();
        try {
            // A fresh Settings reads each row. A throw is compared as -Number, so a row with
            // positive days fails if anything throws.
            QCOMPARE(Settings(path).trashDays(), days);
        } catch (const Failure& failed) {
            QCOMPARE(-failed.Number(), days);
        }
    }

    // changed() tells of a value that is now different in the file, once,
    // and keeps quiet about a write that stored the same or was refused.
    void changedFollowsTheFile()
    {
        Settings settings(throwaway(QStringLiteral("changed.ini")));
        QSignalSpy changed(&settings, &Settings::changed);

        // The first write of a new value signals once, carrying Settings::Key::CompanyName.
        settings.setCompanyName(QStringLiteral("کلواد"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().value(0).value<Settings::Key>(), Settings::Key::CompanyName);

        // Writing the same text again changes nothing in the file, so no signal.
        settings.setCompanyName(QStringLiteral("کلواد"));
        QCOMPARE(changed.size(), 0);

        // The scripted dialog answers the next reported error with Skip and records the report in
        // Reports.
        ScriptedErrorDialog errors({ActionCode::Skip});
        // A value holding a newline and a section header is refused: one report, the old name
        // still read back, and no signal.
        settings.setCompanyName(QStringLiteral("کلواد\n[Data Base]"));
        QCOMPARE(errors.Reports.size(), 1);
        QCOMPARE(settings.companyName(), QStringLiteral("کلواد"));
        QCOMPARE(changed.size(), 0);

        // A different key written after the refused write still signals once, with its own key.
        settings.setExitOnClose(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().value(0).value<Settings::Key>(), Settings::Key::ExitOnClose);
    }

    // A file of its own is the only file an instance touches; the program's
    // follows the program folder.
    void anInstanceKeepsToItsFile()
    {
        TestFolder folder;
        // WriteNewINI writes the program's settings file in the folder TestFolder set up; its
        // bytes are kept to compare after the other instance's writes.
        WriteNewINI();
        const QByteArray program = fileBytes(SettingsPath());
        const QString path = throwaway(QStringLiteral("own.ini"));
        Settings own(path);
        own.setCompanyName(QStringLiteral("جاي ديگر"));
        own.setStartWithSession(true);
        // Writes through an instance given its own path leave the program's file byte for byte as
        // it was.
        QCOMPARE(fileBytes(SettingsPath()), program);
        QCOMPARE(own.filePath(), path);
        QCOMPARE(Settings::program().filePath(), SettingsPath());
        // The program's instance reads the company name that WriteNewINI wrote.
        QCOMPARE(Settings::program().companyName(), QStringLiteral("دفترچه تلفن"));

        // A second TestFolder moves the program folder. Settings::program() now names that
        // folder's Settings.ini and reads an empty company name from it.
        TestFolder other;
        QCOMPARE(Settings::program().filePath(), other.File(QStringLiteral("Settings.ini")));
        QCOMPARE(Settings::program().companyName(), QString());
    }

    // A new file, written from the table, reads back as the defaults.
    void aNewFileReadsAsTheDefaults()
    {
        TestFolder folder;
        WriteNewINI();
        const Settings& settings = Settings::program();
        QCOMPARE(settings.startWithSession(), false);
        QCOMPARE(settings.exitOnClose(), false);
        QCOMPARE(settings.companyName(), QStringLiteral("دفترچه تلفن"));
        QCOMPARE(settings.databaseLocation(), DefaultConnectionText());
        // Each entry of the definitions table must read back from the new file as its own default,
        // so the table and a newly written file agree.
        for (const Settings::Definition& option : Settings::definitions())
            QCOMPARE(settings.get(option.key), option.defaultValue());
    }
};

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_Settings.moc"
