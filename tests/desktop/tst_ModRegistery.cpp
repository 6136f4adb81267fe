/*
 * Checks that the start-with-system option, and the registry-style calls on RunKey's RunValueName,
 * are carried out as a desktop autostart entry under XDG_CONFIG_HOME. Each test gets an emptied
 * configuration folder from init. It then sets the option through the settings file and calls
 * ApplyStartWithWindows, or calls WriteRegistry and DeleteRegistry directly, and reads the entry
 * file back line by line. Writes to other keys or other value names, and writes the file system
 * refuses, leave no entry behind and raise nothing.
 */
#include "TestFolder.h"
#include "base/Failure.h"
#include "desktop/ModRegistery.h"
#include "settings/ModrwINI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstModRegistery : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;

    // Follows XDG_CONFIG_HOME, which init points at config_, as runValueIsTheUsersAutostartEntry
    // confirms.
    static QString entryPath() { return AutostartEntryPath(RunValueName); }

    // A missing or unreadable entry gives an empty list, so before and after can be compared
    // whether or not the file exists. Blank lines are dropped.
    static QStringList entryLines()
    {
        QFile file(entryPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Writes the option as raw text, so values that are not numbers can be tried too.
    static void writeOption(const QString& value)
    {
        WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkStartWindows"), value, SettingsPath());
    }

private slots:
    // Emptying and recreating the same folder keeps config_'s path valid, while nothing an earlier
    // test wrote is left in it.
    void init()
    {
        QDir(config_.path()).removeRecursively();
        QDir().mkpath(config_.path());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    void runValueIsTheUsersAutostartEntry()
    {
        QCOMPARE(entryPath(), config_.path() + QStringLiteral("/autostart/Kelvad Phone Book.desktop"));
    }

    void optionOnWritesAnEntryThatStartsHidden()
    {
        TestFolder folder;
        WriteNewINI();
        writeOption(QStringLiteral("1"));
        ApplyStartWithWindows();
        const QStringList lines = entryLines();
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=Kelvad Phone Book")));
        // The program folder is elsewhere; the entry starts the executable itself.
        QVERIFY2(lines.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath()
                                + QStringLiteral("\" -auto")),
                 qPrintable(lines.join(QLatin1Char('|'))));
    }

    // Any number other than 1 turns the option off, whether or not an entry was there before; 0, 2
    // and -1 are tried.
    void optionOffLeavesNoEntry_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("existedBefore");
        QTest::newRow("0, entry there") << "0" << true;
        QTest::newRow("0, no entry") << "0" << false;
        QTest::newRow("2, entry there") << "2" << true;
        QTest::newRow("-1, no entry") << "-1" << false;
    }
    void optionOffLeavesNoEntry()
    {
        QFETCH(QString, option);
        QFETCH(bool, existedBefore);
        TestFolder folder;
        WriteNewINI();
        // Writing the run value is what creates the entry, as the next check confirms.
        if (existedBefore)
            WriteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName, StartHiddenCommand());
        QCOMPARE(QFileInfo::exists(entryPath()), existedBefore);
        writeOption(option);
        ApplyStartWithWindows();
        QVERIFY(!QFileInfo::exists(entryPath()));
    }

    void optionThatIsNoNumberFailsAndLeavesTheEntry_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "yes";
    }
    void optionThatIsNoNumberFailsAndLeavesTheEntry()
    {
        QFETCH(QString, option);
        TestFolder folder;
        WriteNewINI();
        WriteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName, StartHiddenCommand());
        const QStringList before = entryLines();
        writeOption(option);
        // An empty or non-numeric option makes ApplyStartWithWindows throw Failure, and the
        // entry's lines are compared unchanged afterwards.
        QVERIFY_THROWS_EXCEPTION(Failure, ApplyStartWithWindows());
        QCOMPARE(entryLines(), before);
    }

    // The desktop reads Exec through two layers of escapes; a path with
    // blanks, quotes, dollars, percents and backslashes must come out whole.
    void unusualProgramPathIsEscaped()
    {
        // The entry must survive two rounds of unescaping. A quote, dollar or backquote gains a
        // backslash for the quoted Exec argument, and that backslash is doubled for the file's
        // string escape, giving two. A backslash becomes four, a percent becomes two percents, and
        // non-ASCII letters pass unchanged.
        WriteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName,
                      QStringLiteral("\"/opt/دفترچه a\"b$c%d\\e`f/phonebook\" -auto"));
        QVERIFY2(entryLines().contains(
                     QStringLiteral("Exec=\"/opt/دفترچه a\\\\\"b\\\\$c%%d\\\\\\\\e\\\\`f/phonebook\" -auto")),
                 qPrintable(entryLines().join(QLatin1Char('|'))));
    }

    void otherValuesAndRefusedWritesAreSilent()
    {
        WriteRegistry(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Other"), RunValueName, QStringLiteral("x"));
        WriteRegistry(HKEY_LOCAL_MACHINE, RunKey, QStringLiteral("Other Program"), QStringLiteral("x"));
        // Only the run value under RunKey makes an entry; for the other two writes the autostart
        // folder is not even created.
        QVERIFY(!QFileInfo::exists(config_.path() + QStringLiteral("/autostart")));

        // A file where the autostart folder belongs refuses every write.
        QFile blocker(config_.path() + QStringLiteral("/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Neither call may throw, although both fail, and the blocking file is left as it was.
        WriteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName, QStringLiteral("\"/x\" -auto"));
        DeleteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName);
        QVERIFY(QFileInfo(blocker.fileName()).isFile());
    }
};

QTEST_GUILESS_MAIN(TstModRegistery)
#include "tst_ModRegistery.moc"
