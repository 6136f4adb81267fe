#pragma once

#include <QEvent>
#include <QObject>

#include <exception>

// Reports a failure that left an event handler and ends the program: it got
// past every guard, and unwinding it through Qt's event loop would leave that
// loop broken (a dialog's exec would crash when the dialog closes).
[[noreturn]] void EndAfterEscapedFailure(std::exception_ptr failure);

// The application object of the program, on top of QApplication (or any
// other application class): every event, and so every slot, timer tick and
// event override, is delivered through notify, which ends the program with a
// report when a failure escapes the handler. Every handler is guarded, so
// this happens only when one is not.
template <class Application>
class GuardedApplication : public Application
{
public:
    using Application::Application;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return Application::notify(receiver, event);
        } catch (...) {
            EndAfterEscapedFailure(std::current_exception());
        }
    }
};
