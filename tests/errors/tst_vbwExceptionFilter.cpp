/*
 * Checks that hardware faults and signals are turned into error reports. A pure table test maps
 * signal and si_code pairs to exception texts. Real faults (a null write, integer division by
 * zero, strlen on a null pointer) are then run inside Guard statements, and a ScriptedErrorDialog
 * answers Skip or Retry. The tests check the report text, the call-stack depth and whether
 * execution resumes. Cases that must end the process run through RunInChild and are judged only by
 * exit status and captured stderr: stack overflow, a crash behind the open dialog, and a fault
 * outside any guard.
 */
#include "ChildProcess.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwExceptionFilter.h"
#include "errors/vbwProtector.h"

#include <QTest>

#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Kept out of the optimiser's sight, so the faults happen at run time.
volatile std::intptr_t nowhere = 0;
// Read through volatile at run time, so the compiler cannot fold 7 / 0 or drop the faulting
// accesses.
volatile int zero = 0;
volatile int numerator = 7;
// The recursion compares against -1, but depth counts up from 0 and never reaches it, so the stack
// runs out first.
volatile int noLimit = -1;

// The test expects this write through address 0 to be reported as "Exception: Access Violation".
void dereferenceNull()
{
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

// Divides 7 by a zero read at run time; the tests expect "Integer Divide By Zero".
void divideByZero()
{
    volatile int quotient = numerator / zero;
    Q_UNUSED(quotient);
}

// Makes the fault happen inside a C library routine rather than in this file's own frame; it must
// still be reported as an access violation.
void lengthOfNullInsideLibc()
{
    volatile size_t length = std::strlen(reinterpret_cast<const char*>(nowhere));
    Q_UNUSED(length);
}

// Each frame holds a 1 KiB volatile array, so the stack is used up after a modest number of calls.
// Adding frame[0] after the call keeps the call from being a tail call, so frames really pile up.
int recurseForever(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth == noLimit)
        return 0;
    return recurseForever(depth + 1) + frame[0];
}

using Fault = void (*)();

// Runs one guarded statement that faults, and the statement after it.
bool faultingProcedure(Fault fault)
{
    // Statement 12 faults and statement 13 only sets the flag, so the return value tells whether
    // Skip resumed after the faulting statement.
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
    bool next = false;
    g(12, [&] { fault(); });
    g(13, [&] { next = true; });
    return next;
}

} // namespace

class TstVbwExceptionFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Installs the fault handling once for the whole test process; every test below relies on
        // it.
        vbwHandleException();
    }

    void init()
    {
        // Clears static protector and dispatcher state, so each test starts with StackDepth 0 and
        // no pending reports.
        vbwProtector::ResetProtectorForTests();
        vbwErrHandler::ResetDispatcherForTests();
    }

    void signalsMapToExceptionCodes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("siCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("segv") << SIGSEGV << int(SEGV_MAPERR) << "Exception: Access Violation";
        QTest::newRow("int div") << SIGFPE << int(FPE_INTDIV) << "Exception: Integer Divide By Zero";
        QTest::newRow("int ovf") << SIGFPE << int(FPE_INTOVF) << "Exception: Integer Overflow";
        QTest::newRow("flt div") << SIGFPE << int(FPE_FLTDIV) << "Exception: Float Divide By Zero";
        QTest::newRow("flt ovf") << SIGFPE << int(FPE_FLTOVF) << "Exception: Float Overflow";
        QTest::newRow("flt und") << SIGFPE << int(FPE_FLTUND) << "Exception: Float Underflow";
        QTest::newRow("flt res") << SIGFPE << int(FPE_FLTRES) << "Exception: Float Inexact Result";
        QTest::newRow("flt inv") << SIGFPE << int(FPE_FLTINV) << "Exception: Float Invalid Operation";
        // SI_USER marks a signal sent by a process rather than raised by a real fault, so it must
        // not be named as an arithmetic exception.
        QTest::newRow("fpe sent") << SIGFPE << int(SI_USER) << "Unknown Exception";
        QTest::newRow("ill") << SIGILL << int(ILL_ILLOPC) << "Exception: Illegal Instruction";
        QTest::newRow("priv") << SIGILL << int(ILL_PRVOPC) << "Exception: Priv Instruction";
        QTest::newRow("bus aln") << SIGBUS << int(BUS_ADRALN) << "Exception: Datatype Misalignment";
        QTest::newRow("bus adr") << SIGBUS << int(BUS_ADRERR) << "Exception: In Page Error";
        // BUS_ADRERR and BUS_OBJERR are both expected to give the same "In Page Error" text.
        QTest::newRow("bus obj") << SIGBUS << int(BUS_OBJERR) << "Exception: In Page Error";
        QTest::newRow("trap") << SIGTRAP << int(TRAP_BRKPT) << "Exception: Breakpoint";
        QTest::newRow("trace") << SIGTRAP << int(TRAP_TRACE) << "Exception: Single Step";
        QTest::newRow("other signal") << SIGABRT << 0 << "Unknown Exception";
    }
    void signalsMapToExceptionCodes()
    {
        QFETCH(int, signal);
        QFETCH(int, siCode);
        QFETCH(QString, text);
        QCOMPARE(vbwExceptionText(vbwExceptionCode(signal, siCode)), text);
        // The third argument set to true turns an ordinary SEGV_MAPERR into a stack overflow; this
        // is checked again on every data row.
        QCOMPARE(vbwExceptionText(vbwExceptionCode(SIGSEGV, SEGV_MAPERR, true)), QStringLiteral("Exception: Stack Overflow"));
    }

    void faultReachesTheDispatcherAndSkipGoesOn_data()
    {
        // Function pointers travel through the data table as quintptr and are cast back to Fault
        // in the test.
        QTest::addColumn<quintptr>("fault");
        QTest::addColumn<QString>("description");
        QTest::newRow("null pointer") << quintptr(&dereferenceNull) << "Exception: Access Violation";
        QTest::newRow("inside libc") << quintptr(&lengthOfNullInsideLibc) << "Exception: Access Violation";
        QTest::newRow("division by zero") << quintptr(&divideByZero) << "Exception: Integer Divide By Zero";
    }
    void faultReachesTheDispatcherAndSkipGoesOn()
    {
        QFETCH(quintptr, fault);
        QFETCH(QString, description);
        // Twenty faults in a row show that the handler stays armed after each recovery, not just
        // for the first fault.
        constexpr int Repeats = 20;
        ScriptedErrorDialog dialog(QList<int>(Repeats, ActionCode::Skip));
        for (int i = 0; i < Repeats; ++i)
            QVERIFY(faultingProcedure(reinterpret_cast<Fault>(fault)));
        QCOMPARE(dialog.Reports.size(), Repeats);
        // Exceptions are expected under error number 65535, with CRLF line ends around the
        // description.
        QVERIFY(dialog.Reports.last().ErrorText.contains(QStringLiteral("\r\nError 65535\r\nDescription: ") + description
                                                       + QStringLiteral("\r\n")));
        QVERIFY(dialog.Reports.last().ErrorText.contains(QStringLiteral("Procedure: Form_Load(Sub)\r\nLine: 12\r\n")));
    }

    void retryRunsTheFaultingStatementAgain()
    {
        ScriptedErrorDialog dialog({ActionCode::Retry, ActionCode::Retry});
        // A static is used because the lambda has no captures. Attempts 1 and 2 fault and are
        // retried, and attempt 3 succeeds, giving 3 attempts and 2 reports.
        static int attempts = 0;
        attempts = 0;
        Guard g(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
        g(8, [] {
            if (++attempts < 3)
                dereferenceNull();
        });
        QCOMPARE(attempts, 3);
        QCOMPARE(dialog.Reports.size(), 2);
    }

    void faultAbandoningInnerProceduresRestoresTheStack()
    {
        // The stack depth is only counted while procedures are traced.
        vbwProtector::TraceProcedures = true;
        ScriptedErrorDialog dialog({ActionCode::Skip});
        {
            Guard outer(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
            outer(8, [] {
                Guard inner(QStringLiteral("ModMain"), QStringLiteral("Helper(Sub)"));
                QCOMPARE(vbwProtector::StackDepth, 2);
                // An unguarded crash here belongs to the outer statement.
                dereferenceNull();
            });
            // After Skip, the inner Guard's frame is abandoned and the depth falls back to the
            // outer procedure alone.
            QCOMPARE(vbwProtector::StackDepth, 1);
        }
        QCOMPARE(vbwProtector::StackDepth, 0);
        QVERIFY(dialog.Reports[0].ErrorText.contains(QStringLiteral("Module: FrmMain\r\n")));
    }

    void stackOverflowIsReported()
    {
        const ChildResult child = RunInChild([] {
            ScriptedErrorDialog dialog({ActionCode::Skip});
            Guard g(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
            g(8, [] { recurseForever(0); });
            // value(0) yields an empty report when none was made, so a missing report fails the
            // check below rather than crashing the child.
            std::fputs(dialog.Reports.value(0).ErrorText.toUtf8().constData(), stderr);
        });
        // A normal exit shows that Skip let the child continue after the overflow.
        QVERIFY(WIFEXITED(child.status));
        QVERIFY2(child.errors.contains("Description: Exception: Stack Overflow\r\n"), child.errors.constData());
    }

    void crashBehindTheOpenDialogDoesNotJumpIntoTheCaller()
    {
        const ChildResult child = RunInChild([] {
            ScriptedErrorDialog dialog({ActionCode::Skip, ActionCode::Skip});
            // Unguarded code that runs behind the dialog and crashes.
            dialog.WhileOpen = [] { dereferenceNull(); };
            Guard outer(QStringLiteral("FrmMain"), QStringLiteral("Form_Load(Sub)"));
            outer(8, [] {
                Guard inner(QStringLiteral("ClsDataBase"), QStringLiteral("GetAllCats(Function)"));
                inner(9, [] { throw Failure(3021, QStringLiteral("Either BOF or EOF is True")); });
            });
            std::fputs("went on\n", stderr);
        });
        // The child must die by signal instead of resuming in the outer guard, which the absence
        // of "went on" confirms.
        QVERIFY(WIFSIGNALED(child.status));
        QVERIFY2(child.errors.contains("outside any guarded statement"), child.errors.constData());
        QVERIFY(!child.errors.contains("went on"));
    }

    void faultOutsideAnyGuardEndsTheProgramWithAReport()
    {
        const ChildResult child = RunInChild([] {
            dereferenceNull();
            std::fputs("went on\n", stderr);
        });
        QVERIFY(WIFSIGNALED(child.status));
        // With no guard at all, the process is expected to end by the original SIGSEGV after
        // printing its report line.
        QCOMPARE(WTERMSIG(child.status), SIGSEGV);
        QVERIFY2(child.errors.contains("Exception: Access Violation (SEGV) outside any guarded statement"),
                 child.errors.constData());
        QVERIFY(!child.errors.contains("went on"));
    }
};

QTEST_GUILESS_MAIN(TstVbwExceptionFilter)
#include "tst_vbwExceptionFilter.moc"
