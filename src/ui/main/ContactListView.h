#pragma once

#include <QTreeView>

// The contact list's view (LstNames). A search's long result reaches the view
// a part at a time as it scrolls (ContactListModel); End and Ctrl+End go to the
// last contact of the whole result, not of the part given so far. Coming to
// the list, a screen reader hears its current contact (CurrentItemTeller).
class ContactListView : public QTreeView
{
    Q_OBJECT

public:
    explicit ContactListView(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};
