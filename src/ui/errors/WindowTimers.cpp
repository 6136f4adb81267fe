/*
 * Pauses and later restarts the timers of the program's windows around the error dialog, keeping
 * the stopped ones in paused_ between the two calls.
 */
#include "ui/errors/WindowTimers.h"

#include <QApplication>
#include <QWidget>

void WindowTimers::vbwPauseTimers()
{
    // Forgets any earlier pause, so two pauses in a row do not restart timers twice.
    paused_.clear();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // findChildren searches the whole tree, so timers owned by child widgets are caught too.
        const QList<QTimer*> timers = window->findChildren<QTimer*>();
        for (QTimer* timer : timers) {
            if (timer->isActive()) {
                timer->stop();
                paused_.append(timer);
            }
        }
    }
}

void WindowTimers::vbwResumeTimers()
{
    // A QPointer turns null when its timer is deleted, which the check below relies on.
    for (const QPointer<QTimer>& timer : std::as_const(paused_)) {
        if (timer)
            timer->start();
    }
    paused_.clear();
}
