#include "ui/main/ContactListView.h"

#include "errors/Guard.h"
#include "ui/main/ContactListModel.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QTimer>

ContactListView::ContactListView(QWidget* parent) : QTreeView(parent) {}

QModelIndex ContactListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveEnd) {
        Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstNames_KeyDown(Sub)"));
        if (auto* contacts = qobject_cast<ContactListModel*>(model()))
            g(8, [&] { contacts->FetchAll(); });
    }
    return QTreeView::moveCursor(cursorAction, modifiers);
}

void ContactListView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstNames_GotFocus(Sub)"));
    // Qt 6.4 tells a screen reader that the list took the focus, not which
    // contact is current. That is told after the list's own word.
    g(8, [&] { QTimer::singleShot(0, this, &ContactListView::TellCurrent); });
}

void ContactListView::TellCurrent()
{
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstNames_TellCurrent(Sub)"));
    const QModelIndex current = currentIndex();
    if (!g.test(8, [&] { return QAccessible::isActive() && hasFocus() && current.isValid(); }))
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleEvent focus(this, QAccessible::Focus);
    g(9, [&] { focus.setChild(list->indexOfChild(list->tableInterface()->cellAt(current.row(), current.column()))); });
    g(10, [&] { QAccessible::updateAccessibility(&focus); });
}
