/*
 * Makes End and Ctrl+End in the contact list reach the last contact of the whole result, not just
 * the last row the view has been given so far.
 */
#include "ui/main/ContactListView.h"

#include "errors/Guard.h"
#include "ui/common/CurrentItemTeller.h"
#include "ui/main/ContactListModel.h"

ContactListView::ContactListView(QWidget* parent) : QTreeView(parent)
{
    CurrentItemTeller::Follow(this);
}

QModelIndex ContactListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Every row is handed to the view before the base class picks the last one; with a model other
    // than ContactListModel nothing is fetched.
    if (cursorAction == MoveEnd) {
        Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstNames_KeyDown(Sub)"));
        if (auto* contacts = qobject_cast<ContactListModel*>(model()))
            g(8, [&] { contacts->FetchAll(); });
    }
    return QTreeView::moveCursor(cursorAction, modifiers);
}
