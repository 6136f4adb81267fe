#pragma once

#include <QObject>
#include <QPointer>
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
    // user typed in UserDescription. While ReportSent is set the dialog shows
    // its thank-you form.
    virtual int Show() = 0;
    // The window in front when the failure was reported, if any.
    virtual QObject* ForegroundWindow() const { return nullptr; }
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
inline QPointer<QObject> ForegroundWindow;

// The nine-line text the dialog shows.
QString ComposeErrorText(qint32 number, const QString& description, const QString& project, const QString& module,
                         const QString& procedure, qint32 line);

// Reports a failure and returns the action code: 3 end, 4 retry, 5 skip
// (also for an ignored failure, without a dialog), 8 send the report (the
// guard then calls again with the number -1), 0 leave the procedure.
//
// A failure raised while the dialog is open (by a procedure that runs behind
// it) gets no dialog of its own: it is written to standard error and its
// procedure is left (0, or 5 when ignored), and the open dialog's state stays
// as it was.
int vbwDispatchError(qint32 number, const QString& description, const QString& project, const QString& module,
                     const QString& procedure, qint32 line);

// Ends the program at once: no further code of the program runs.
[[noreturn]] void vbwEndProgram();

// Back to the state at process start: nothing ignored, no dialog state.
void ResetDispatcherForTests();

} // namespace vbwErrHandler
