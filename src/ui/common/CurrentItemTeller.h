#pragma once

#include <QObject>

class QAbstractItemView;

// Qt 6.4 tells screen readers that a list took the focus, not which of its
// items is current, so coming to a list they heard only its name. A list
// followed here tells them its current item as well, as a move to it would.
class CurrentItemTeller : public QObject
{
    Q_OBJECT

public:
    // Follows View from now on.
    static void Follow(QAbstractItemView* View);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CurrentItemTeller(QAbstractItemView* View);
    // Tells the current item as the focus; after the list's own focus, which
    // Qt tells once the list has taken it.
    void Tell();

    QAbstractItemView* view_;
};
