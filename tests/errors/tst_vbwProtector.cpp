/*
 * Checks vbwProtector's one-time setup from command-line text and a stored setting, the trace log
 * it writes, and how it picks a log file name. initTestCase points user settings at a temporary
 * folder, and init resets the protector and dispatcher and removes the trace setting before every
 * test. The procedure and nestedCalls helpers produce a known pattern of Guard frames. Tests then
 * read the log back to check its header, tab indentation and final depths. Further tests force
 * fallbacks to numbered log names by blocking the base name with a directory or by holding it from
 * a second running process.
 */
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "base/AppInfo.h"
#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// An empty number gives the base name; for example, number "1" gives "<folder>/vbw<app>1.log".
QString logName(const QString& folder, const QString& number = QString())
{
    return folder + QStringLiteral("/vbw") + QCoreApplication::applicationName() + number + QStringLiteral(".log");
}

QByteArray readAll(const QString& path)
{
    // A missing or unreadable file reads as an empty array, so absence compares equal to empty
    // content.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void setTraceSetting(const QString& value)
{
    QSettings settings(AppInfo::Title, AppInfo::Title);
    // Only a null string removes the key; an empty but non-null string would be stored as a value.
    if (value.isNull())
        settings.remove(QStringLiteral("Init/vbwTrace"));
    else
        settings.setValue(QStringLiteral("Init/vbwTrace"), value);
}

void procedure(const QString& name, const std::function<void()>& body = {})
{
    // Each call opens one frame named "ClsDataBase.<name>"; the body runs as statement 8 only when
    // given, so a call without a body just enters and leaves.
    Guard g(QStringLiteral("ClsDataBase"), name + QStringLiteral("(Function)"));
    if (body)
        g(8, body);
}

// Three deep, then a second procedure at the middle level.
void nestedCalls()
{
    // Gives trace depths A 0, B 1, C 2, D 1.
    procedure(QStringLiteral("A"), [] {
        procedure(QStringLiteral("B"), [] { procedure(QStringLiteral("C")); });
        procedure(QStringLiteral("D"));
    });
}

} // namespace

class TstVbwProtector : public QObject
{
    Q_OBJECT

    QTemporaryDir settingsFolder_;

private slots:
    void initTestCase()
    {
        // Keeps the tests' settings writes away from the real user's settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
    }

    void init()
    {
        vbwProtector::ResetProtectorForTests();
        vbwErrHandler::ResetDispatcherForTests();
        setTraceSetting(QString());
    }

    void initializeSetsTheSettingsOnce_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("traced");
        QTest::newRow("plain") << "" << QString() << false;
        QTest::newRow("/trace") << "-auto /trace" << QString() << true;
        // Any occurrence of "/trace" counts, even inside a longer word, but the match is
        // case-sensitive, as the "/TRACE" row expects.
        QTest::newRow("/trace inside a word") << "x/tracey" << QString() << true;
        QTest::newRow("/TRACE") << "/TRACE" << QString() << false;
        QTest::newRow("setting 1") << "" << "1" << true;
        // Only the value "1" turns tracing on; "true" does not.
        QTest::newRow("setting true") << "" << "true" << false;
    }
    void initializeSetsTheSettingsOnce()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, setting);
        QFETCH(bool, traced);
        TestFolder folder;
        setTraceSetting(setting);
        vbwProtector::vbwInitializeProtector(arguments);

        QVERIFY(vbwProtector::Initialized);
        QCOMPARE(vbwProtector::TraceLog, traced);
        QCOMPARE(vbwProtector::TraceParameters, traced);
        QVERIFY2(vbwProtector::TraceProcedures, "the call stack is always kept");
        QVERIFY(vbwProtector::CatchExceptions);
        QVERIFY(vbwProtector::StackReport && vbwProtector::SystemReport && vbwProtector::ScreenshotReport);
        QCOMPARE(vbwProtector::MaxStringLength, 128);
        QVERIFY(vbwProtector::SupportAddress.contains(QLatin1Char('@')));
        // The log and dump names are expected directly under the test folder's path.
        QCOMPARE(vbwProtector::LogFileName, logName(folder.Path()));
        QCOMPARE(vbwProtector::DumpFile,
                 folder.Path() + QStringLiteral("/vbw") + QCoreApplication::applicationName() + QStringLiteral(".dmp"));

        // Flipping TraceLog and initializing again must leave the flip in place, which shows that
        // setup runs only once per reset.
        vbwProtector::TraceLog = !traced;
        vbwProtector::vbwInitializeProtector(arguments);
        QCOMPARE(vbwProtector::TraceLog, !traced);
    }

    void traceLogHoldsOneRunWithIndentedEntries()
    {
        TestFolder folder;
        QFile old(logName(folder.Path()));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A stale 4000-byte log must be replaced, so the file holds only this run.
        old.write(QByteArray(4000, 'x'));
        old.close();

        vbwProtector::vbwInitializeProtector(QStringLiteral("/trace"));
        nestedCalls();

        const QByteArray log = readAll(logName(folder.Path()));
        const QList<QByteArray> lines = log.split('\n');
        // Splitting on '\n' gives 8 pieces: the header, the session line, a blank line, four
        // entries, and an empty tail after the final CRLF.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], (QStringLiteral("Tracing ") + AppInfo::Title + QStringLiteral("\r")).toUtf8());
        QVERIFY(lines[1].startsWith("Session started "));
        // "Session started " is 16 characters, so more than 20 means at least 5 more characters
        // follow it.
        QVERIFY(lines[1].size() > 20);
        QCOMPARE(lines.mid(2), (QList<QByteArray>{"\r", "ClsDataBase.A()\r", "\tClsDataBase.B()\r",
                                                   "\t\tClsDataBase.C()\r", "\tClsDataBase.D()\r", ""}));
        QCOMPARE(vbwProtector::StackDepth, 0);
        QCOMPARE(vbwProtector::TraceDepth, 0);
    }

    void withoutTheSwitchOnlyTheStackIsKept()
    {
        TestFolder folder;
        vbwProtector::vbwInitializeProtector(QString());
        QStringList stack;
        procedure(QStringLiteral("Outer"), [&] {
            // Copies only the first StackDepth entries, because CallStack can hold stale slots
            // beyond the current depth.
            procedure(QStringLiteral("Inner"), [&] { stack = vbwProtector::CallStack.mid(0, vbwProtector::StackDepth); });
        });
        QCOMPARE(stack, (QStringList{QStringLiteral("ClsDataBase.Outer"), QStringLiteral("ClsDataBase.Inner")}));
        // Without the switch the call stack is still kept, but no log file is created.
        QVERIFY(!QFile::exists(logName(folder.Path())));
    }

    void unopenableLogNameFallsBackToNumberedNames_data()
    {
        QTest::addColumn<int>("blocked");
        QTest::newRow("base name") << 1;
        QTest::newRow("base name and 1") << 2;
    }
    void unopenableLogNameFallsBackToNumberedNames()
    {
        QFETCH(int, blocked);
        TestFolder folder;
        // A directory can be neither deleted as a file nor opened for writing.
        QDir(folder.Path()).mkdir(QFileInfo(logName(folder.Path())).fileName());
        // Blocks the numbered names 1 to blocked-1, so blocked 2 blocks the base name and "1" and
        // expects "2" to be used.
        for (int i = 1; i < blocked; ++i)
            QDir(folder.Path()).mkdir(QFileInfo(logName(folder.Path(), QString::number(i))).fileName());

        vbwProtector::vbwInitializeProtector(QStringLiteral("/trace"));
        procedure(QStringLiteral("A"));

        const QString used = logName(folder.Path(), QString::number(blocked));
        QCOMPARE(vbwProtector::LogFileName, used);
        QVERIFY(readAll(used).startsWith("Tracing "));
        QVERIFY(readAll(used).endsWith("\r\nClsDataBase.A()\r\n"));
    }

    // A second copy started while the first traces: the first copy's log is
    // neither deleted nor emptied, the second writes the next numbered name,
    // and once the first has ended the base name is used again.
    void logHeldByARunningCopyIsLeftToIt()
    {
        TestFolder folder;
        // ready carries one byte from child to parent once the child has traced; done lets the
        // child wait until the parent closes its write end, since read then returns 0.
        int ready[2];
        int done[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(done) == 0);
        const pid_t first = ::fork();
        QVERIFY(first >= 0);
        if (first == 0) {
            ::alarm(10);
            ::close(ready[0]);
            ::close(done[1]);
            vbwProtector::vbwInitializeProtector(QStringLiteral("/trace"));
            procedure(QStringLiteral("First"));
            char byte = 1;
            ::write(ready[1], &byte, 1);
            ::read(done[0], &byte, 1); // until the parent closes its end
            // _Exit ends the forked child without running exit handlers or the test framework's
            // teardown.
            std::_Exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        char byte = 0;
        // Blocks until the first copy has opened the base log and written to it.
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);

        vbwProtector::vbwInitializeProtector(QStringLiteral("/trace"));
        procedure(QStringLiteral("Second"));
        const QString base = logName(folder.Path());
        const QString numbered = logName(folder.Path(), QStringLiteral("1"));
        // The second copy must not take over the base log while the first still holds it.
        QCOMPARE(vbwProtector::LogFileName, numbered);
        QVERIFY(readAll(base).endsWith("\r\nClsDataBase.First()\r\n"));
        QVERIFY(readAll(numbered).endsWith("\r\nClsDataBase.Second()\r\n"));

        ::close(done[1]);
        int status = 0;
        QCOMPARE(::waitpid(first, &status, 0), first);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Reset so that the next initialize really runs again instead of returning early.
        vbwProtector::ResetProtectorForTests();
        vbwProtector::vbwInitializeProtector(QStringLiteral("/trace"));
        procedure(QStringLiteral("Third"));
        QCOMPARE(vbwProtector::LogFileName, base);
        // With the first copy gone, the base log is reused and rewritten from scratch.
        QVERIFY(!readAll(base).contains("First"));
    }

    void tracingGoesOnSilentlyWithoutALog()
    {
        TestFolder folder;
        // The program folder does not exist, so no log can be opened.
        SetProgramFolderForTests(folder.File(QStringLiteral("missing")));
        ScriptedErrorDialog dialog;
        vbwProtector::vbwInitializeProtector(QStringLiteral("/trace"));
        bool ran = false;
        procedure(QStringLiteral("A"), [&] { ran = true; });
        procedure(QStringLiteral("B"));
        QVERIFY(ran);
        QVERIFY(dialog.Reports.isEmpty());
        // The name finally chosen carries the number 1000, and the test expects no report, no
        // failure and no created folder.
        QCOMPARE(vbwProtector::LogFileName, logName(folder.File(QStringLiteral("missing")), QStringLiteral("1000")));
        QVERIFY(!QFile::exists(folder.File(QStringLiteral("missing"))));
    }

    void traceLinesWrittenBehindTheDialogLeaveTheFailureAlone()
    {
        TestFolder folder;
        vbwProtector::vbwInitializeProtector(QStringLiteral("/trace"));
        ScriptedErrorDialog dialog({ActionCode::SendReport, ActionCode::Skip});
        // The dialog opens twice (SendReport, then Skip), so "Behind" is traced twice, each time
        // one level under the still-open "Failing" frame.
        dialog.WhileOpen = [] { procedure(QStringLiteral("Behind")); };
        procedure(QStringLiteral("Failing"), [] { throw Failure(3021, QStringLiteral("Either BOF or EOF is True")); });

        QCOMPARE(dialog.Reports.size(), 2);
        // Tracing during the dialog must not change the recorded failure shown the second time.
        QCOMPARE(dialog.Reports[1].ErrorText, dialog.Reports[0].ErrorText);
        QVERIFY(dialog.Reports[0].ErrorText.contains(QStringLiteral("Error 3021")));
        QVERIFY(readAll(logName(folder.Path())).endsWith("\r\nClsDataBase.Failing()\r\n\tClsDataBase.Behind()\r\n"
                                                         "\tClsDataBase.Behind()\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstVbwProtector)
#include "tst_vbwProtector.moc"
