// A list as a screen reader meets it: on a real X server with a session bus,
// where Qt's accessibility comes on.
#include "ui/common/CurrentItemTeller.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QScopeGuard>
#include <QStringListModel>
#include <QTest>
#include <QTreeView>

namespace {

// The focus events screen readers were told: the control and its child.
QList<std::pair<QObject*, int>> told;

} // namespace

class TstCurrentItemTeller : public QObject
{
    Q_OBJECT

private slots:
    // Qt 6.4 tells a screen reader only that the list took the focus; then
    // the current item is told, as a move to it would.
    void screenReadersHearTheCurrentItemOnComingToAList()
    {
        const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() == QAccessible::Focus)
                told.append({event->object(), event->child()});
        });
        const auto restore = qScopeGuard([&] { QAccessible::installUpdateHandler(before); });
        // Qt's accessibility comes on once it has found the accessibility bus.
        QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        QStringListModel contacts(
            {QStringLiteral("آزاده صالحي"), QStringLiteral("بابک نوري"), QStringLiteral("مريم احمدي")});
        QTreeView list;
        list.setModel(&contacts);
        CurrentItemTeller::Follow(&list);
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.setCurrentIndex(contacts.index(1, 0));
        list.clearFocus();
        told.clear();

        list.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty() && told.last().first == &list && told.last().second >= 0, 3000);
        QCOMPARE(QAccessible::queryAccessibleInterface(&list)->child(told.last().second)->text(QAccessible::Name),
                 QStringLiteral("بابک نوري"));
    }
};

QTEST_MAIN(TstCurrentItemTeller)
#include "tst_CurrentItemTeller.moc"
