#pragma once

#include <QString>
#include <QtGlobal>

// The error dispatcher: every guard reports its failures here and obeys the
// action code it returns.
namespace vbwErrHandler {

// The modal error dialog, behind an interface so that tests can answer it.
class ErrorDialog
{
public:
    virtual ~ErrorDialog() = default;
    // Shows ErrorText modally and returns the choice (ActionCode values, 6 for
    // ignore, 0 when closed without a choice). The send choice stores what the
    // user typed in UserDescription.
    virtual int Show() = 0;
};

// Pauses the enabled timers of every window behind the dialog and resumes
// exactly those afterwards.
class TimerControl
{
public:
    virtual ~TimerControl() = default;
    virtual void vbwPauseTimers() = 0;
    virtual void vbwResumeTimers() = 0;
};

void SetErrorDialog(ErrorDialog* dialog);
void SetTimerControl(TimerControl* timers);

inline int ErrorState = 0;
inline QString ErrorKey;
inline QString IgnoredErrors;
inline QString ErrorText;
inline QString UserDescription;
inline bool ReportSent = false;

// The nine-line text the dialog shows.
QString ComposeErrorText(qint32 number, const QString& description, const QString& project, const QString& module,
                         const QString& procedure, qint32 line);

int vbwDispatchError(qint32 number, const QString& description, const QString& project, const QString& module,
                     const QString& procedure, qint32 line);

// Ends the program at once: no further code of the program runs.
[[noreturn]] void vbwEndProgram();

} // namespace vbwErrHandler
