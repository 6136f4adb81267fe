#include "errors/vbwErrHandler.h"

#include "app/AppInfo.h"
#include "errors/Guard.h"

#include <cstdio>
#include <cstdlib>

namespace vbwErrHandler {

namespace {
ErrorDialog* dialog = nullptr;
TimerControl* timers = nullptr;

const QChar Nul(QChar(0));
const QChar One(QChar(1));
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
    ErrorState = 0;
    ErrorKey = Nul + module + One + QString::number(number) + One + QString::number(line) + Nul;
    if (IgnoredErrors.contains(ErrorKey))
        return ActionCode::Skip;
    if (timers)
        timers->vbwPauseTimers();
    ErrorText = ComposeErrorText(number, description, project, module, procedure, line);
    ReportSent = false;
    if (dialog) {
        ErrorState = dialog->Show();
        if (ErrorState == 0) // closed without a choice
            ErrorState = ActionCode::Retry;
    } else {
        // Without a dialog (a program without windows) the failure is written
        // out and the procedure is left.
        std::fputs(ErrorText.toLocal8Bit().constData(), stderr);
    }
    if (ErrorState == ActionCode::Ignore) {
        IgnoredErrors += ErrorKey;
        ErrorState = ActionCode::Skip;
    }
    const int result = ErrorState;
    if (ErrorState != ActionCode::SendReport && ErrorState != ActionCode::End && timers)
        timers->vbwResumeTimers();
    return result;
}

void vbwEndProgram()
{
    std::_Exit(0);
}

} // namespace vbwErrHandler
