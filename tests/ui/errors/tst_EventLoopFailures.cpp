#include "ChildProcess.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/GuardedApplication.h"
#include "errors/vbwExceptionFilter.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>

// Failures inside the event loops that guarded statements open: a dialog's
// exec and a message box. Each case runs in a child process, since some end
// the program.

namespace {

volatile std::intptr_t nowhere = 0;

void dereferenceNull()
{
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

const Failure NotSet(91, QStringLiteral("Object variable or With block variable not set"));

// A guarded statement of the main window that opens a modal dialog whose
// event loop runs `slot` once; the dialog's result, or 0 when skipped.
int openDialogRunning(const std::function<void(QDialog&)>& slot)
{
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("MnuSetting_Click(Sub)"));
    return g.value(8, [&] {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { slot(dialog); });
        return dialog.exec();
    });
}

// A guarded slot of the dialog: statement 8 runs `first`, statement 9 closes
// the dialog with the result 7.
void guardedSlot(QDialog& dialog, void (*first)())
{
    Guard g(QStringLiteral("FrmSetting"), QStringLiteral("CmdApply_Click(Sub)"));
    g(8, [&] { first(); });
    g(9, [&] { dialog.done(7); });
}

void writeReports(const ScriptedErrorDialog& errors)
{
    for (const ReportedFailure& report : errors.Reports)
        std::fprintf(stderr, "%s line %d: %s\n", qPrintable(report.Procedure), report.Line,
                     qPrintable(report.Description));
}

} // namespace

class TstEventLoopFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vbwHandleException(); }

    void crashInAnUnguardedSlotOfADialogEndsTheProgram()
    {
        const ChildResult child = RunInChild([] {
            ScriptedErrorDialog errors({}, ActionCode::Skip);
            openDialogRunning([](QDialog&) { dereferenceNull(); });
            std::fputs("went on\n", stderr);
        });
        QVERIFY(WIFSIGNALED(child.status));
        QCOMPARE(WTERMSIG(child.status), SIGSEGV);
        QVERIFY2(child.errors.contains("Exception: Access Violation (SEGV) inside an event loop that a guarded "
                                       "statement opened"),
                 child.errors.constData());
        QVERIFY(!child.errors.contains("went on"));
    }

    // Retry runs the slot's statement again inside the dialog, Skip goes on
    // with the slot's next statement, which closes the dialog.
    void crashInAGuardedSlotOfADialogKeepsTheDialog()
    {
        const ChildResult child = RunInChild([] {
            ScriptedErrorDialog errors({ActionCode::Retry, ActionCode::Skip});
            const int result = openDialogRunning([](QDialog& dialog) { guardedSlot(dialog, &dereferenceNull); });
            writeReports(errors);
            std::fprintf(stderr, "result %d\n", result);
        });
        QVERIFY(WIFEXITED(child.status));
        QCOMPARE(child.errors, QByteArray("CmdApply_Click(Sub) line 8: Exception: Access Violation\n"
                                          "CmdApply_Click(Sub) line 8: Exception: Access Violation\n"
                                          "result 7\n"));
    }

    // Failures in the connection dialog of start-up are skipped silently; a
    // crash inside a message box it shows still ends the program.
    void crashInAMessageBoxUnderSkippedErrorsEndsTheProgram()
    {
        const ChildResult child = RunInChild([] {
            ScriptedErrorDialog errors({}, ActionCode::Skip);
            Guard g(QStringLiteral("ModMain"), QStringLiteral("Main(Sub)"));
            g.SkipErrors();
            g(22, [] {
                QTimer::singleShot(0, [] { dereferenceNull(); });
                MsgBox::Show({.text = QStringLiteral("بانک يافت نشد...")});
            });
            g.Arm();
            std::fputs("went on\n", stderr);
        });
        QVERIFY(WIFSIGNALED(child.status));
        QCOMPARE(WTERMSIG(child.status), SIGSEGV);
        QVERIFY2(child.errors.contains("inside an event loop that a guarded statement opened"),
                 child.errors.constData());
        QVERIFY(!child.errors.contains("went on"));
    }

    void failureThrownFromAGuardedSlotIsReportedThere()
    {
        const ChildResult child = RunInChild([] {
            ScriptedErrorDialog errors({ActionCode::Skip});
            const int result = openDialogRunning([](QDialog& dialog) { guardedSlot(dialog, [] { throw NotSet; }); });
            writeReports(errors);
            std::fprintf(stderr, "result %d\n", result);
        });
        QVERIFY(WIFEXITED(child.status));
        QCOMPARE(child.errors, QByteArray("CmdApply_Click(Sub) line 8: Object variable or With block variable not set\n"
                                          "result 7\n"));
    }

    // Unwound through the dialog's event loop, the failure would crash the
    // dialog as it closes; it ends the program where it left the slot.
    void failureThrownFromAnUnguardedSlotEndsTheProgram()
    {
        const ChildResult child = RunInChild([] {
            ScriptedErrorDialog errors({}, ActionCode::Skip);
            openDialogRunning([](QDialog&) { throw NotSet; });
            writeReports(errors);
            std::fputs("went on\n", stderr);
        });
        QVERIFY(WIFSIGNALED(child.status));
        QCOMPARE(WTERMSIG(child.status), SIGABRT);
        QVERIFY2(child.errors.contains("Error 91: Object variable or With block variable not set left an event "
                                       "handler that has no guard; the program ends"),
                 child.errors.constData());
        QVERIFY(!child.errors.contains("went on"));
    }
};

// The program's own application object, so that a failure escaping a slot
// meets what it meets in the program.
int main(int argc, char* argv[])
{
    GuardedApplication<QApplication> app(argc, argv);
    TstEventLoopFailures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_EventLoopFailures.moc"
