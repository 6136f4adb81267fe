/*
 * Collects the phone book's change notices into two flags. A single-shot 250 ms timer then turns
 * them into at most one stale signal per tick. While Busy returns true, the timer is started again
 * and the flags wait.
 */
#include "ui/main/OtherDesks.h"

#include "errors/Guard.h"
#include "store/book/PhoneBook.h"

#include <QTimer>

namespace {
const QString Module = QStringLiteral("OtherDesks");
}

OtherDesks::OtherDesks(PhoneBook& Book, std::function<bool()> Busy, QObject* parent)
    : QObject(parent), busy_(std::move(Busy)), timer_(new QTimer(this))
{
    timer_->setObjectName(QStringLiteral("TmrOtherDesks"));
    timer_->setSingleShot(true);
    timer_->setInterval(250);
    connect(timer_, &QTimer::timeout, this, &OtherDesks::Tmr_Timer);
    // A notice only sets its flag, so a burst of notices within one tick yields a single signal.
    connect(&Book, &PhoneBook::ContactsChangedElsewhere, this, [this] {
        Guard g(Module, QStringLiteral("Book_ContactsChangedElsewhere(Sub)"));
        g(8, [&] { stale(contacts_); });
    });
    connect(&Book, &PhoneBook::DefinitionsChanged, this, [this] {
        Guard g(Module, QStringLiteral("Book_DefinitionsChanged(Sub)"));
        g(8, [&] { stale(definitions_); });
    });
    // After a reconnection the definitions are marked stale, which brings about the fuller reload.
    connect(&Book, &PhoneBook::Reconnected, this, [this] {
        Guard g(Module, QStringLiteral("Book_Reconnected(Sub)"));
        g(8, [&] { stale(definitions_); });
    });
}

// A timer that is already running is not restarted. A steady stream of notices therefore still
// fires 250 ms after the first one.
void OtherDesks::stale(bool& what)
{
    what = true;
    if (!timer_->isActive())
        timer_->start();
}

void OtherDesks::Tmr_Timer()
{
    Guard g(Module, QStringLiteral("Tmr_Timer(Sub)"));
    // While the user is busy, the timer is simply started again; both flags stay set for a later
    // tick.
    if (g.test(8, [&] { return busy_(); })) {
        g(9, [&] { timer_->start(); });
        return;
    }
    // Reading the window again reads the list too.
    if (g.test(10, [&] { return definitions_; })) {
        // Both flags are cleared, so the contacts do not fire a second signal after the
        // definitions.
        g(11, [&] { definitions_ = contacts_ = false; });
        g(12, [&] { emit DefinitionsStale(); });
    } else if (g.test(13, [&] { return contacts_; })) {
        g(14, [&] { contacts_ = false; });
        g(15, [&] { emit ContactsStale(); });
    }
}
