/*
 * Drives Guard with a scripted error dialog and counting timer control. Guard runs a procedure's
 * numbered statements one by one, and on a thrown Failure asks the error dispatcher's dialog what
 * to do. Each answer is checked by its effect: Retry or a closed dialog reruns the statement, Skip
 * goes on, Leave or any other code ends the procedure, End exits the process, SendReport shows the
 * dialog again, and Ignore remembers the failure so later ones are skipped silently. Further tests
 * cover procedure tracing on the protector's stack, the error text, and guards that pass failures
 * over. init resets both static states between tests.
 */
#include "ChildProcess.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"

#include <QTest>

#include <sys/wait.h>

#include <cstdio>

namespace {

// Thrown by several statements; its number and the statement line make up the key that Ignore
// remembers.
const Failure Missing(3021, QStringLiteral("Either BOF or EOF is True"));

// Counts the dispatcher's pauses and resumes.
class CountingTimers : public vbwErrHandler::TimerControl
{
public:
    // Registered with the dispatcher only for its lifetime, so later tests see no timer control.
    CountingTimers() { vbwErrHandler::SetTimerControl(this); }
    ~CountingTimers() override { vbwErrHandler::SetTimerControl(nullptr); }
    void vbwPauseTimers() override { ++paused; }
    void vbwResumeTimers() override { ++resumed; }
    int paused = 0;
    int resumed = 0;
};

// A procedure whose second statement fails `failures` times before it
// succeeds; the counters tell which statements ran how often.
struct Steps
{
    int first = 0;
    int attempts = 0;
    int third = 0;
};

void runFailingProcedure(Steps& steps, int failures)
{
    // The number given with each statement is the line the error text reports.
    Guard g(QStringLiteral("ClsDataBase"), QStringLiteral("GetAllCats(Function)"));
    g(8, [&] { ++steps.first; });
    g(9, [&] {
        if (++steps.attempts <= failures)
            throw Missing;
    });
    g(10, [&] { ++steps.third; });
}

// Not guarded: its failure belongs to the statement that called it.
void unguardedHelper()
{
    // Thrown from inside statement 14 of errorTextNamesTheFailureAndItsPlace, so the report names
    // that statement's guard and line.
    throw Failure(13, QStringLiteral("Type mismatch"));
}

int partialResult(QStringList& depthsSeen)
{
    Guard g(QStringLiteral("ClsDataBase"), QStringLiteral("Partial(Function)"));
    int result = 0;
    // Records the protector depth while the statement runs: 2 under an outer traced guard, 0
    // without tracing.
    g(8, [&] {
        result = 7;
        depthsSeen << QString::number(vbwProtector::StackDepth);
    });
    g(9, [] { throw Missing; });
    // Never runs when Leave is chosen at statement 9, so the result stays 7.
    g(10, [&] { result = 99; });
    return result;
}

} // namespace

class TstGuard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        vbwProtector::ResetProtectorForTests();
        vbwErrHandler::ResetDispatcherForTests();
    }

    void retryRunsTheFailingStatementAgain_data()
    {
        QTest::addColumn<int>("retries");
        QTest::newRow("once") << 1;
        QTest::newRow("five times") << 5;
    }
    void retryRunsTheFailingStatementAgain()
    {
        QFETCH(int, retries);
        // Retry answers each of the retries showings. The statement fails once per showing and the
        // last attempt succeeds, so five retries give six attempts.
        ScriptedErrorDialog dialog(QList<int>(retries, ActionCode::Retry));
        Steps steps;
        runFailingProcedure(steps, retries);
        QCOMPARE(steps.first, 1);
        QCOMPARE(steps.attempts, retries + 1);
        QCOMPARE(steps.third, 1);
        QCOMPARE(dialog.Reports.size(), retries);
        for (const auto& showing : dialog.Reports)
            QVERIFY(showing.ErrorText.contains(QStringLiteral("\r\nLine: 9\r\n")));
    }

    void closingWithoutChoiceRetries()
    {
        // Code 0, a dialog closed without a button, acts as Retry.
        ScriptedErrorDialog dialog({0});
        Steps steps;
        runFailingProcedure(steps, 1);
        QCOMPARE(steps.attempts, 2);
        QCOMPARE(steps.third, 1);
    }

    void skipGoesOnWithTheNextStatement()
    {
        ScriptedErrorDialog dialog({ActionCode::Skip, ActionCode::Skip});
        Steps steps;
        // The statement fails far more often than there are answers, which shows that Skip never
        // reruns it.
        runFailingProcedure(steps, 100);
        QCOMPARE(steps.attempts, 1);
        QCOMPARE(steps.third, 1);

        Guard g(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
        bool bodyRan = false;
        // A condition that throws and is skipped counts as true, so its body runs; this uses the
        // second Skip.
        if (g.test(8, []() -> bool { throw Missing; }))
            g(9, [&] { bodyRan = true; });
        QVERIFY2(bodyRan, "a skipped failing condition runs the body of its conditional");
    }

    void leaveReturnsThePartialResultAndMatchesTheHooks()
    {
        // With tracing on, each Guard pushes its procedure onto the protector's stack and pops it
        // at scope end, even when the procedure is left.
        vbwProtector::TraceProcedures = true;
        ScriptedErrorDialog dialog({ScriptedErrorDialog::Leave});
        QStringList depths;
        {
            Guard outer(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
            QCOMPARE(vbwProtector::StackDepth, 1);
            QCOMPARE(partialResult(depths), 7);
            QCOMPARE(vbwProtector::StackDepth, 1);
            // The stack entry is module and procedure joined by a dot, with the bracketed suffix
            // dropped.
            QCOMPARE(vbwProtector::CallStack.first(), QStringLiteral("FrmMain.Form_Load"));
        }
        QCOMPARE(vbwProtector::StackDepth, 0);
        QCOMPARE(depths, QStringList{QStringLiteral("2")});
        QCOMPARE(dialog.Reports.size(), 1);
    }

    void withoutTracingNoHookRuns()
    {
        ScriptedErrorDialog dialog({ScriptedErrorDialog::Leave});
        QStringList depths;
        QCOMPARE(partialResult(depths), 7);
        // Without tracing the depth stays 0 even inside the nested guard.
        QCOMPARE(depths, QStringList{QStringLiteral("0")});
        QCOMPARE(vbwProtector::StackDepth, 0);
        QVERIFY(vbwProtector::CallStack.isEmpty());
    }

    void endStopsTheProgramAtOnce()
    {
        // Runs in a child because End ends the whole program. Nothing may reach standard error:
        // neither the rest of the guarded scope, nor the code after it, nor the timer line runs.
        const ChildResult child = RunInChild([] {
            CountingTimers timers;
            ScriptedErrorDialog dialog({ActionCode::End});
            {
                Guard g(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
                g(8, [] { throw Missing; });
                std::fputs("went on\n", stderr);
            }
            std::fputs("went on\n", stderr);
            std::fprintf(stderr, "resumed %d\n", timers.resumed);
        });
        // Only a normal exit is required; the exit code is not checked.
        QVERIFY(WIFEXITED(child.status));
        QCOMPARE(child.errors, QByteArray());
    }

    void sendReportAsksAgainWithTheReportCall_data()
    {
        QTest::addColumn<int>("finalChoice");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("third");
        // After the report call's showing, the second answer decides as usual; Leave keeps
        // statement 10 from running.
        QTest::newRow("then retry") << int(ActionCode::Retry) << 2 << 1;
        QTest::newRow("then skip") << int(ActionCode::Skip) << 1 << 1;
        QTest::newRow("then leave") << ScriptedErrorDialog::Leave << 1 << 0;
    }
    void sendReportAsksAgainWithTheReportCall()
    {
        QFETCH(int, finalChoice);
        QFETCH(int, attempts);
        QFETCH(int, third);
        CountingTimers timers;
        ScriptedErrorDialog dialog({ActionCode::SendReport, finalChoice});
        // Both showings happen while the timers stay paused; they are resumed once, after the last
        // showing.
        dialog.WhileOpen = [&] { QCOMPARE(timers.resumed, 0); };
        Steps steps;
        runFailingProcedure(steps, 1);
        QCOMPARE(steps.attempts, attempts);
        QCOMPARE(steps.third, third);
        QCOMPARE(dialog.Reports.size(), 2);
        QVERIFY(!dialog.Reports[0].ReportSent);
        QVERIFY2(dialog.Reports[1].ReportSent, "the second showing belongs to the report call");
        // The repeat showing carries the same error text, now with ReportSent set.
        QCOMPARE(dialog.Reports[1].ErrorText, dialog.Reports[0].ErrorText);
        QCOMPARE(timers.paused, 1);
        QCOMPARE(timers.resumed, 1);
    }

    void ignoredFailureNeverShowsTheDialogAgain()
    {
        CountingTimers timers;
        ScriptedErrorDialog dialog({ActionCode::Ignore, ActionCode::Skip, ActionCode::Skip});
        // Fails at the given line, then reports whether the next statement ran, which both Skip
        // and a silently ignored failure allow.
        auto fail = [](const QString& procedure, int line) {
            Guard g(QStringLiteral("ClsDataBase"), procedure);
            bool next = false;
            g(line, [] { throw Missing; });
            g(line + 1, [&] { next = true; });
            return next;
        };
        QVERIFY(fail(QStringLiteral("GetAllCats(Function)"), 9));
        QCOMPARE(dialog.Reports.size(), 1);
        // Same module, number and line, even in another procedure: skipped.
        QVERIFY(fail(QStringLiteral("GetCatID(Function)"), 9));
        QVERIFY(fail(QStringLiteral("GetAllCats(Function)"), 9));
        QCOMPARE(dialog.Reports.size(), 1);
        QCOMPARE(timers.paused, 1);
        QCOMPARE(timers.resumed, 1);
        // Another line is another failure.
        QVERIFY(fail(QStringLiteral("GetAllCats(Function)"), 12));
        QCOMPARE(dialog.Reports.size(), 2);
        QCOMPARE(vbwErrHandler::IgnoredErrors, QStringLiteral("%1ClsDataBase%2%3%2%4%1")
                                                   .arg(QChar(0), QChar(1), QStringLiteral("3021"), QStringLiteral("9")));
    }

    void timersArePausedBehindTheDialogAndResumed()
    {
        CountingTimers timers;
        ScriptedErrorDialog dialog({ActionCode::Retry, ActionCode::Skip});
        // Each showing sits between a pause and its resume, so paused is one ahead while the
        // dialog is open.
        dialog.WhileOpen = [&] { QCOMPARE(timers.paused, timers.resumed + 1); };
        Steps steps;
        runFailingProcedure(steps, 2);
        QCOMPARE(timers.paused, 2);
        QCOMPARE(timers.resumed, 2);
    }

    void errorTextNamesTheFailureAndItsPlace()
    {
        ScriptedErrorDialog dialog({ActionCode::Skip});
        Guard g(QStringLiteral("FrmSetting"), QStringLiteral("CmdAddCat_Click(Sub)"));
        g(14, [] { unguardedHelper(); });
        QCOMPARE(dialog.Reports.size(), 1);
        QCOMPARE(dialog.Reports[0].ErrorText,
                 QStringLiteral("An unexpected error has occurred in this application: \r\n\r\n"
                                "Error 13\r\n"
                                "Description: Type mismatch\r\n"
                                "Project: KelvadZaduzIrav\r\n"
                                "Module: FrmSetting\r\n"
                                "Procedure: CmdAddCat_Click(Sub)\r\n"
                                "Line: 14\r\n"
                                "Version: 2.9.314\r\n"));
    }

    void protectorProceduresReportTheirOwnProject()
    {
        vbwProtector::TraceProcedures = true;
        ScriptedErrorDialog dialog({ScriptedErrorDialog::Leave});
        {
            // A protector guard is not pushed onto the stack even with tracing on, and its report
            // names its own project and the module vbwProtector.
            Guard g(Guard::Protector{}, QStringLiteral("vbwSendLog"));
            g(21, [] { throw Missing; });
            QCOMPARE(vbwProtector::StackDepth, 0);
        }
        QCOMPARE(vbwProtector::StackDepth, 0);
        QVERIFY(dialog.Reports[0].ErrorText.contains(
            QStringLiteral("Project: سلام\r\nModule: vbwProtector\r\nProcedure: vbwSendLog\r\nLine: 21\r\n")));
    }

    void skipRegionPassesFailuresOverUntilArmed()
    {
        ScriptedErrorDialog dialog({ActionCode::Skip});
        Guard g(QStringLiteral("ModMain"), QStringLiteral("Main(Sub)"));
        bool after = false;
        // From SkipErrors until Arm, failures fall through to the next statement without a dialog.
        g.SkipErrors();
        g(8, [] { throw Missing; });
        g(9, [&] { after = true; });
        QVERIFY(after);
        QVERIFY(dialog.Reports.isEmpty());
        g.Arm();
        g(10, [] { throw Missing; });
        QCOMPARE(dialog.Reports.size(), 1);
    }

    void silentGuardPassesFailuresOverWithoutHooks()
    {
        vbwProtector::TraceProcedures = true;
        ScriptedErrorDialog dialog({ActionCode::Retry});
        // A silent guard passes failures over with no dialog and no stack entry, so the Retry
        // answer is never used.
        Guard g(Guard::Silent{});
        int ran = 0;
        g(8, [] { throw Missing; });
        // ran is 1 only if the depth is 0, that is, only if nothing was pushed.
        g(9, [&] { ran = vbwProtector::StackDepth + 1; });
        QCOMPARE(ran, 1);
        QVERIFY(dialog.Reports.isEmpty());
        QVERIFY(vbwProtector::CallStack.isEmpty());
    }

    void failureBehindTheOpenDialogLeavesItsStateAlone()
    {
        ScriptedErrorDialog dialog({ActionCode::Ignore});
        bool behindWentOn = false;
        int stateWhileOpen = -1;
        // Runs while the first dialog is open. The nested failure leaves its procedure without a
        // dialog of its own, and the dispatcher's ErrorState read there is expected to be 0.
        dialog.WhileOpen = [&] {
            // A window procedure that fails while the dialog is open.
            Guard g(QStringLiteral("FrmMain"), QStringLiteral("TmrMessage_Timer(Sub)"));
            g(8, [] { throw Failure(91, QStringLiteral("Object variable not set")); });
            g(9, [&] { behindWentOn = true; });
            stateWhileOpen = vbwErrHandler::ErrorState;
        };
        Steps steps;
        runFailingProcedure(steps, 1);
        QCOMPARE(dialog.Reports.size(), 1);
        // Statement 9 of the nested procedure never ran.
        QVERIFY2(!behindWentOn, "the procedure behind the dialog is left");
        QCOMPARE(stateWhileOpen, 0);
        // The dispatcher keeps the first failure's text and key, and the Ignore answer makes that
        // key all that IgnoredErrors holds.
        QVERIFY(vbwErrHandler::ErrorText.contains(QStringLiteral("Error 3021")));
        QCOMPARE(vbwErrHandler::IgnoredErrors, vbwErrHandler::ErrorKey);
        QVERIFY(vbwErrHandler::ErrorKey.contains(QStringLiteral("ClsDataBase")));
        // The outer procedure, answered Ignore, goes on to statement 10.
        QCOMPARE(steps.third, 1);
    }
};

QTEST_GUILESS_MAIN(TstGuard)
#include "tst_Guard.moc"
