#include "errors/vbwErrHandler.h"

#include "base/AppInfo.h"
#include "errors/Guard.h"
#include "errors/StatementFrame.h"
#include "errors/vbwReport.h"

#include <cstdio>
#include <cstdlib>

namespace vbwErrHandler {

namespace {
ErrorDialog* dialog = nullptr;
TimerControl* timers = nullptr;
bool dialogOpen = false;

QString errorKeyOf(const QString& module, qint32 number, qint32 line)
{
    const QChar nul(0);
    const QChar one(1);
    return nul + module + one + QString::number(number) + one + QString::number(line) + nul;
}

void writeOut(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Shows the dialog and stores the choice in ErrorState. While it is open a
// crash signal must not jump out of it into the statement that called the
// failing procedure: a crash outside any statement that runs behind the
// dialog ends the program instead. The dialog's event loop alone would see to
// that (StatementFrame); the frames are also hidden, so that it holds for a
// dialog that runs no event loop of its own.
void showDialog()
{
    if (!dialog) {
        // Without a dialog (a program without windows) the failure is written
        // out and the procedure is left.
        writeOut(ErrorText);
        ErrorState = 0;
        return;
    }
    StatementFrame* const frames = CurrentStatementFrame();
    CurrentStatementFrame() = nullptr;
    dialogOpen = true;
    ErrorState = dialog->Show();
    dialogOpen = false;
    CurrentStatementFrame() = frames;
    if (ErrorState == 0) // closed without a choice
        ErrorState = ActionCode::Retry;
}

int commonEnd()
{
    if (ErrorState == ActionCode::Ignore) {
        IgnoredErrors += ErrorKey;
        ErrorState = ActionCode::Skip;
    }
    const int result = ErrorState;
    if (ErrorState != ActionCode::SendReport && ErrorState != ActionCode::End && timers)
        timers->vbwResumeTimers();
    return result;
}

int reportCall(const QString& project)
{
    ReportSent = true;
    // While the report is written and sent its questions are open as the
    // dialog is: a failure behind them starts no second report, and a crash
    // ends the program rather than jump into the guard that asked for it.
    StatementFrame* const frames = CurrentStatementFrame();
    CurrentStatementFrame() = nullptr;
    dialogOpen = true;
    SendReport(project);
    dialogOpen = false;
    CurrentStatementFrame() = frames;
    showDialog();
    return commonEnd();
}

int nestedFailure(qint32 number, const QString& description, const QString& project, const QString& module,
                  const QString& procedure, qint32 line)
{
    if (IgnoredErrors.contains(errorKeyOf(module, number, line)))
        return ActionCode::Skip;
    writeOut(ComposeErrorText(number, description, project, module, procedure, line));
    return 0;
}

} // namespace

void SetErrorDialog(ErrorDialog* d)
{
    dialog = d;
}

void SetTimerControl(TimerControl* t)
{
    timers = t;
}

QString ComposeErrorText(qint32 number, const QString& description, const QString& project, const QString& module,
                         const QString& procedure, qint32 line)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("An unexpected error has occurred in this application: ") + crlf + crlf
        + QStringLiteral("Error ") + QString::number(number) + crlf
        + QStringLiteral("Description: ") + description + crlf
        + QStringLiteral("Project: ") + project + crlf
        + QStringLiteral("Module: ") + module + crlf
        + QStringLiteral("Procedure: ") + procedure + crlf
        + QStringLiteral("Line: ") + QString::number(line) + crlf
        + QStringLiteral("Version: ") + AppInfo::VersionText() + crlf;
}

int vbwDispatchError(qint32 number, const QString& description, const QString& project, const QString& module,
                     const QString& procedure, qint32 line)
{
    if (dialogOpen)
        return nestedFailure(number, description, project, module, procedure, line);
    if (number == -1)
        return reportCall(project);

    ErrorState = 0;
    ErrorKey = errorKeyOf(module, number, line);
    if (IgnoredErrors.contains(ErrorKey))
        return ActionCode::Skip;
    if (timers)
        timers->vbwPauseTimers();
    ForegroundWindow = dialog ? dialog->ForegroundWindow() : nullptr;
    ErrorText = ComposeErrorText(number, description, project, module, procedure, line);
    ReportSent = false;
    showDialog();
    if (ErrorState == ActionCode::SendReport)
        PrepareReport();
    return commonEnd();
}

void vbwEndProgram()
{
    std::_Exit(0);
}

void ResetDispatcherForTests()
{
    ErrorState = 0;
    ErrorKey.clear();
    IgnoredErrors.clear();
    ErrorText.clear();
    UserDescription.clear();
    ReportSent = false;
    ForegroundWindow.clear();
    ResetReportForTests();
}

} // namespace vbwErrHandler
