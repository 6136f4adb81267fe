#include "ui/main/OtherDesks.h"

#include "data/PhoneBook.h"
#include "errors/Guard.h"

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
    connect(&Book, &PhoneBook::ContactsChangedElsewhere, this, [this] {
        Guard g(Module, QStringLiteral("Book_ContactsChangedElsewhere(Sub)"));
        g(8, [&] { contacts_ = true; });
        if (g.test(9, [&] { return !timer_->isActive(); }))
            g(10, [&] { timer_->start(); });
    });
    connect(&Book, &PhoneBook::DefinitionsChanged, this, [this] {
        Guard g(Module, QStringLiteral("Book_DefinitionsChanged(Sub)"));
        g(8, [&] { definitions_ = true; });
        if (g.test(9, [&] { return !timer_->isActive(); }))
            g(10, [&] { timer_->start(); });
    });
}

void OtherDesks::Tmr_Timer()
{
    Guard g(Module, QStringLiteral("Tmr_Timer(Sub)"));
    if (g.test(8, [&] { return busy_(); })) {
        g(9, [&] { timer_->start(); });
        return;
    }
    // Reading the window again reads the list too.
    if (g.test(10, [&] { return definitions_; })) {
        g(11, [&] { definitions_ = contacts_ = false; });
        g(12, [&] { emit DefinitionsStale(); });
    } else if (g.test(13, [&] { return contacts_; })) {
        g(14, [&] { contacts_ = false; });
        g(15, [&] { emit ContactsStale(); });
    }
}
