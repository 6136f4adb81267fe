/*
 * Checks the about window: its texts, size, layout direction and accessible names, that ShowSingle
 * keeps one window at a time, how GetKeyValue turns registry values into text, and which
 * system-information program the cmdSysInfo button starts. Registry reads go through a reader
 * installed in init that records each key asked for in asked_ and answers from keys_, so each test
 * fills keys_ before acting and checks asked_ afterwards. Programs to start are small shell
 * scripts in a temporary folder that touch a marker file, so a started program is proven by its
 * marker appearing.
 */
#include "Child.h"
#include "ErrorDialogFixture.h"
#include "ScriptedMsgBox.h"

#include "base/AppInfo.h"
#include "desktop/RegistryValues.h"
#include "ui/about/frmAbout.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Keys = QMap<QString, QMap<QString, RegistryValue>>;

// A program that leaves a file behind when it runs.
QString markerProgram(const QTemporaryDir& dir, const QString& name)
{
    // The script touches its own path plus ".ran", so running <dir>/sysinfo leaves
    // <dir>/sysinfo.ran, which the tests wait for; the owner's read, write and execute permissions
    // let it be run directly.
    const QString path = dir.filePath(name);
    QFile program(path);
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Wraps bytes unchanged as a string-typed value, so a row with a trailing NUL and a row without
// one can be told apart; callers add the NUL themselves.
RegistryValue text(const QByteArray& bytes)
{
    return {REG_SZ, bytes};
}

// The one notice expected when no program can be started; startsTheSystemInformationProgram
// expects exactly one box with this text.
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

} // namespace

// Lets QTest::addColumn and QFETCH carry RegistryValue in the rows of readsRegistryValues.
Q_DECLARE_METATYPE(RegistryValue)

class TstFrmAbout : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so every row starts with empty maps; the
    // reader captures this, and dialog_ is started here and verified in cleanup.
    void init()
    {
        asked_.clear();
        keys_.clear();
        // Every key asked for is appended, found or not, so asked_ shows both which keys were read
        // and in what order; a key absent from keys_ answers nullopt, the same as a missing key.
        SetRegistryKeyReaderForTests([this](RootKey, const QString& key) -> std::optional<QMap<QString, RegistryValue>> {
            asked_ << key;
            if (!keys_.contains(key))
                return std::nullopt;
            return keys_.value(key);
        });
        dialog_.Start();
    }
    void cleanup()
    {
        // An empty reader sends reads back to the system layer, which systemAnswersFromThePath
        // relies on, and stops later code from reaching this object's maps.
        SetRegistryKeyReaderForTests({});
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    void showsTheProgramAndItsMaker()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("درباره نرم افزار دفترچه تلفن (هديه شرکت داده پردازي کلواد)"));
        QCOMPARE(about.size(), QSize(386, 250));
        QCOMPARE(about.layoutDirection(), Qt::RightToLeft);
        QVERIFY(!about.isModal());
        QCOMPARE(child<QLabel>(&about, "lblTitle")->text(), QStringLiteral("نرم افزار دفترچه تلفن"));
        QVERIFY(child<QLabel>(&about, "lblTitle")->font().bold());
        QCOMPARE(child<QLabel>(&about, "lblVersion")->text(), QStringLiteral("Version 2.9.314"));
        QCOMPARE(child<QLabel>(&about, "lblDescription")->text(),
                 QStringLiteral("نرم افزار دفترچه تلفن محصول شرکت داده پردازي کلواد مي باشد."));
        QVERIFY(child<QLabel>(&about, "LblKelvad")->text().startsWith(QStringLiteral("وب سايت : ")));
        QVERIFY(child<QLabel>(&about, "Label1")->text().startsWith(QStringLiteral("پشتيباني : ")));
        QVERIFY(child<QLabel>(&about, "Label3")->text().startsWith(QStringLiteral("واحد فروش : ")));
        // Only the web and support labels act as links and show a pointing hand; Label3 is checked
        // for its text only.
        for (const char* link : {"LblKelvad", "Label1"})
            QCOMPARE(child<QLabel>(&about, link)->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(child<QPushButton>(&about, "cmdOK")->text(), QStringLiteral("تاييد"));
        QVERIFY(child<QPushButton>(&about, "cmdOK")->isDefault());
        QCOMPARE(child<QPushButton>(&about, "cmdSysInfo")->text(), QStringLiteral("مشخصات ..."));
        // A screen reader reads the version, the addresses and the number.
        for (const char* label : {"lblVersion", "LblKelvad", "Label1", "Label3"}) {
            QLabel* shown = child<QLabel>(&about, label);
            // The accessible name must equal the shown text, so a screen reader speaks what is on
            // screen, and a description is required as well.
            QCOMPARE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name), shown->text());
            QVERIFY(!shown->accessibleDescription().isEmpty());
        }
        // Every widget except Qt's internal ones, whose object names start with qt_, must carry an
        // accessible name; a failure prints the widget's object name.
        for (QWidget* control : about.findChildren<QWidget*>())
            if (!control->objectName().startsWith(QLatin1String("qt_")))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    // One window: shown again while open, loaded afresh once closed by its
    // button, Enter or Esc.
    void singleAndClosedByEnterOrEsc_data()
    {
        // key is a Qt key code, or 0 for a click on cmdOK; it is stored as int so the column needs
        // no extra metatype.
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("button") << 0;
    }
    void singleAndClosedByEnterOrEsc()
    {
        QFETCH(int, key);
        // QPointer turns null only once the window is deleted, so closing must destroy the window,
        // not merely hide it.
        QPointer<frmAbout> first = frmAbout::ShowSingle(nullptr);
        QVERIFY(first && first->isVisible());
        // A second call while the window is open returns the same object instead of making
        // another.
        QCOMPARE(frmAbout::ShowSingle(nullptr), first.data());
        if (key == 0)
            QTest::mouseClick(child<QPushButton>(first, "cmdOK"), Qt::LeftButton);
        else
            QTest::keyClick(first, Qt::Key(key));
        // QTRY_VERIFY keeps the event loop running until the deferred deletion has happened.
        QTRY_VERIFY(!first);
        // After deletion ShowSingle must build a fresh window, which is then checked to go away on
        // close() as well.
        QPointer<frmAbout> second = frmAbout::ShowSingle(nullptr);
        QVERIFY(second && second->isVisible());
        second->close();
        QTRY_VERIFY(!second);
    }

    // Each row stores its value under "PATH" and reads "path", so the lookup must ignore letter
    // case; the output starts as "before" so a row can show whether it was overwritten.
    void readsRegistryValues_data()
    {
        QTest::addColumn<RegistryValue>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("result");
        // A string's trailing NUL is dropped; without one, the whole text is kept.
        QTest::newRow("string") << text("/usr/bin/hardinfo\0"_qba) << true << QStringLiteral("/usr/bin/hardinfo");
        QTest::newRow("string without NUL") << text("abc") << true << QStringLiteral("abc");
        // A double word's four bytes come back as its number written in decimal.
        QTest::newRow("double word") << RegistryValue{REG_DWORD, QByteArray("\x39\x30\x00\x00", 4)} << true
                                     << QStringLiteral("12345");
        // A binary value still counts as found but leaves the output untouched, so "before"
        // remains.
        QTest::newRow("other type keeps the text") << RegistryValue{REG_BINARY, "xyz"} << true
                                                   << QStringLiteral("before");
        // 1023 characters plus the NUL, 1024 bytes in all, still read; one byte more reports not
        // found and empties the output.
        QTest::newRow("1024 bytes with NUL") << text(QByteArray(1023, 'a') + '\0') << true << QString(1023, u'a');
        QTest::newRow("1025 bytes with NUL") << text(QByteArray(1024, 'a') + '\0') << false << QString();
    }
    void readsRegistryValues()
    {
        QFETCH(RegistryValue, value);
        QFETCH(bool, found);
        QFETCH(QString, result);
        keys_[MsInfoKey] = {{QStringLiteral("PATH"), value}};
        QString read = QStringLiteral("before");
        QCOMPARE(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("path"), read), found);
        QCOMPARE(read, result);
    }

    // A missing key and a key without the asked value both report false and clear the output,
    // unlike the binary row, which keeps it.
    void missingKeyOrValueReadsEmpty()
    {
        QString read = QStringLiteral("before");
        QVERIFY(!frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("PATH"), read));
        QCOMPARE(read, QString());
        keys_[MsInfoKey] = {{QStringLiteral("Other"), text("x")}};
        read = QStringLiteral("before");
        QVERIFY(!frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("PATH"), read));
        QCOMPARE(read, QString());
    }

    // Which program starts, or the notice that there is none.
    void startsTheSystemInformationProgram_data()
    {
        QTest::addColumn<QString>("path");     // "PATH" of the first key; "-" for none
        QTest::addColumn<QString>("location"); // "MSINFO" of the second key; "-" for none
        QTest::addColumn<bool>("withMsInfo32");
        QTest::addColumn<QString>("started");  // the program that ran, empty for the notice
        QTest::addColumn<QStringList>("asked");
        const QStringList both{MsInfoKey, MsInfoLocationKey};
        // A working PATH in the first key starts that program, and the second key is never asked.
        QTest::newRow("first key") << "@/sysinfo" << "-" << false << "sysinfo" << QStringList{MsInfoKey};
        // When the first key names a file that is not there, the second key is not tried even
        // though MSINFO32.EXE exists: the notice shows and only the first key was asked.
        QTest::newRow("first key, no such file") << "@/missing" << "@" << true << "" << QStringList{MsInfoKey};
        // With no first key, MSINFO32.EXE in the folder named by MSINFO is started, after both
        // keys were asked in order.
        QTest::newRow("second key") << "-" << "@" << true << "MSINFO32.EXE" << both;
        QTest::newRow("second key, no MSINFO32.EXE") << "-" << "@" << false << "" << both;
        QTest::newRow("neither") << "-" << "-" << false << "" << both;
    }
    void startsTheSystemInformationProgram()
    {
        QFETCH(QString, path);
        QFETCH(QString, location);
        QFETCH(bool, withMsInfo32);
        QFETCH(QString, started);
        QFETCH(QStringList, asked);
        QTemporaryDir dir;
        // sysinfo is always made, so only a registry value decides whether it starts.
        markerProgram(dir, QStringLiteral("sysinfo"));
        if (withMsInfo32)
            markerProgram(dir, QStringLiteral("MSINFO32.EXE"));
        if (path != QLatin1String("-"))
            keys_[MsInfoKey] = {{QStringLiteral("PATH"), text(path.replace(u'@', dir.path()).toUtf8() + '\0')}};
        if (location != QLatin1String("-"))
            keys_[MsInfoLocationKey] = {{QStringLiteral("MSINFO"), text(location.replace(u'@', dir.path()).toUtf8() + '\0')}};

        // The boxes are recorded instead of shown, so the notice cannot block the click, and its
        // text, title, buttons and icon can be checked.
        ScriptedMsgBox boxes;
        frmAbout about;
        QTest::mouseClick(child<QPushButton>(&about, "cmdSysInfo"), Qt::LeftButton);
        QCOMPARE(asked_, asked);
        if (started.isEmpty()) {
            QCOMPARE(boxes.Texts(), QStringList{Unavailable});
            QCOMPARE(boxes.Asked[0].title, AppInfo::Title);
            QCOMPARE(boxes.Asked[0].buttons, MsgBox::Buttons::Ok);
            QCOMPARE(boxes.Asked[0].icon, MsgBox::Icon::None);
        } else {
            QVERIFY(boxes.Asked.isEmpty());
            // The program runs on its own, so its marker is waited for rather than checked at
            // once.
            QTRY_VERIFY(QFile::exists(dir.filePath(started + QStringLiteral(".ran"))));
        }
    }

    // The layer finds the first system-information program on the PATH.
    void systemAnswersFromThePath()
    {
        // With no scripted reader GetKeyValue answers from the system; PATH is narrowed to an
        // empty temporary folder, so the first read finds nothing.
        SetRegistryKeyReaderForTests({});
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir dir;
        qputenv("PATH", QFile::encodeName(dir.path()));
        QString read;
        QVERIFY(!frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("PATH"), read));
        // With two known programs on the PATH, kinfocenter's full path is returned, not
        // gnome-system-monitor's.
        const QString kinfocenter = markerProgram(dir, QStringLiteral("kinfocenter"));
        markerProgram(dir, QStringLiteral("gnome-system-monitor"));
        QVERIFY(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("PATH"), read));
        QCOMPARE(read, kinfocenter);
        // The MSINFO value of the second key has no system answer, even with programs on the PATH.
        QVERIFY(!frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoLocationKey, QStringLiteral("MSINFO"), read));
        qputenv("PATH", path);
    }

private:
    // Keys handed to the reader since init, in the order they were asked.
    QStringList asked_;
    // Key name to its values, served by the reader; an absent key reads as missing.
    Keys keys_;
    ErrorDialogFixture dialog_;
};

QTEST_MAIN(TstFrmAbout)
#include "tst_frmAbout.moc"
