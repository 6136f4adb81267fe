/*
 * Tells screen readers which item of a list is current when the list takes the focus. Follow
 * attaches one filter per view, and it is parented to that view, so it is deleted with it. On each
 * FocusIn the filter schedules Tell for a later turn of the event loop. Tell then sends a Focus
 * event that names the current cell.
 */
#include "ui/common/CurrentItemTeller.h"

#include "errors/Guard.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleEvent>
#include <QTimer>

namespace {

const QString Module = QStringLiteral("CurrentItemTeller");

} // namespace

void CurrentItemTeller::Follow(QAbstractItemView* View)
{
    View->installEventFilter(new CurrentItemTeller(View));
}

CurrentItemTeller::CurrentItemTeller(QAbstractItemView* View) : QObject(View), view_(View) {}

bool CurrentItemTeller::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        Guard g(Module, QStringLiteral("View_GotFocus(Sub)"));
        g(8, [&] { QTimer::singleShot(0, this, &CurrentItemTeller::Tell); });
    }
    return QObject::eventFilter(watched, event);
}

void CurrentItemTeller::Tell()
{
    Guard g(Module, QStringLiteral("Tell(Sub)"));
    const QModelIndex current = view_->currentIndex();
    // Nothing is sent when no screen reader listens, when the focus has left before the timer
    // fired, or when the list has no current item.
    if (!g.test(8, [&] { return QAccessible::isActive() && view_->hasFocus() && current.isValid(); }))
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view_);
    QAccessibleEvent focus(view_, QAccessible::Focus);
    g(9, [&] { focus.setChild(list->indexOfChild(list->tableInterface()->cellAt(current.row(), current.column()))); });
    g(10, [&] { QAccessible::updateAccessibility(&focus); });
}
