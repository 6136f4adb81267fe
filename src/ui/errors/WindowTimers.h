#pragma once

#include "errors/vbwErrHandler.h"

#include <QList>
#include <QPointer>
#include <QTimer>

// Stops every running timer of every top-level window while the error dialog
// is open, and starts exactly those again afterwards (timers deleted in the
// meantime are passed over).
class WindowTimers : public vbwErrHandler::TimerControl
{
public:
    void vbwPauseTimers() override;
    void vbwResumeTimers() override;

private:
    QList<QPointer<QTimer>> paused_;
};
