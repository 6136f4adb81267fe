/*
 * Checks SetRtlLayout on one tree view inside a left-to-right window: afterwards the view and its
 * header read right to left, the first column lies right of the second and further right than
 * before, while the view's geometry and the window's own direction stay as they were.
 */
#include "ui/common/ModRtl.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

class TstModRtl : public QObject
{
    Q_OBJECT

private slots:
    // In a left-to-right window, a mirrored list puts its first column and
    // that column's header at the right edge, and keeps its place and size.
    void aListAndItsHeaderReadFromTheRight()
    {
        QWidget window;
        window.setLayoutDirection(Qt::LeftToRight);
        auto* list = new QTreeView(&window);
        QStandardItemModel rows(1, 2);
        rows.setHorizontalHeaderLabels({QStringLiteral("کد"), QStringLiteral("گروه")});
        list->setModel(&rows);
        list->setGeometry(10, 20, 300, 200);
        // A 36-pixel first column starts well away from the right edge, so its move rightwards can
        // be measured.
        list->header()->resizeSection(0, 36);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int firstBefore = list->visualRect(rows.index(0, 0)).x();

        SetRtlLayout(list);
        // Pending events are processed so visual positions reflect the new direction before they
        // are compared.
        QCoreApplication::processEvents();
        QCOMPARE(list->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(list->header()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(list->geometry(), QRect(10, 20, 300, 200));
        QVERIFY(list->visualRect(rows.index(0, 0)).x() > list->visualRect(rows.index(0, 1)).x());
        QVERIFY(list->visualRect(rows.index(0, 0)).x() > firstBefore);
        QVERIFY(list->header()->sectionViewportPosition(0) > list->header()->sectionViewportPosition(1));
        QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
    }
};

QTEST_MAIN(TstModRtl)
#include "tst_ModRtl.moc"
