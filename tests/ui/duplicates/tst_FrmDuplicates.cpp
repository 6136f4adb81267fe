// The duplicates window, opened from the contact menu: its groups with their
// reasons, the weak ones last, what may be merged, and finding again.
#include "MainWindowFixture.h"
#include "WhileModal.h"

#include "ui/duplicates/FrmDuplicates.h"
#include "ui/merge/FrmMerge.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

namespace {

QTreeWidget* list(FrmDuplicates& window)
{
    return child<QTreeWidget>(window, QStringLiteral("LstGroups"));
}

QPushButton* merge(FrmDuplicates& window)
{
    return child<QPushButton>(window, QStringLiteral("CmdMerge"));
}

// Chooses exactly these rows.
void choose(FrmDuplicates& window, const QList<QTreeWidgetItem*>& rows)
{
    list(window)->clearSelection();
    for (QTreeWidgetItem* row : rows)
        row->setSelected(true);
}

} // namespace

class TstFrmDuplicates : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    qint64 ali_ = 0;
    qint64 aliAgain_ = 0;
    qint64 sara_ = 0;
    qint64 saraWork_ = 0;
    QList<qint64> clerks_;

    // Opens the window from the contact menu, runs act in it once the
    // groups are found and it shows, and closes it.
    void inWindow(std::function<void(FrmDuplicates&)> act)
    {
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* window = qobject_cast<FrmDuplicates*>(QApplication::activeModalWidget());
            if (!window)
                return;
            poll.stop();
            opened = true;
            act(*window);
            if (window->isVisible())
                window->close();
        });
        poll.start();
        emit f->LstNames()->customContextMenuRequested(QPoint(5, 5));
        f->Menus->MnuContact()->close();
        f->ContactEntry(QStringLiteral("MnuDuplicates"))->trigger();
        QVERIFY(opened);
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        ali_ = f->AddContact(QStringLiteral("علي رضايي"), QStringLiteral("دوستان"));
        aliAgain_ = f->AddContact(QStringLiteral("علی‌رضایی"), QStringLiteral("همکاران"));
        sara_ = f->AddContact(QStringLiteral("سارا"), QStringLiteral("دوستان"), {{2, QStringLiteral("0912 111 2233")}});
        saraWork_ = f->AddContact(QStringLiteral("دفتر سارا"), QStringLiteral("همکاران"),
                                  {{1, QStringLiteral("+98 912-111-2233")}});
        for (const char* name : {"منشي يک", "منشي دو", "منشي سه"})
            clerks_ << f->AddContact(QString::fromUtf8(name), QStringLiteral("همکاران"),
                                     {{6, QStringLiteral("021 8877 6655")}});
        f->AddContact(QStringLiteral("کاوه"), QStringLiteral("دوستان"), {{2, QStringLiteral("0935 000 1111")}});
        f->Load();
        f->Shown();
    }

    void cleanup() { f.reset(); }

    // Each group says why, with its contacts' names, categories and what
    // they share; the strong ones come first, open, the first chosen; the
    // switchboard's last, folded and marked weak.
    void listsTheGroupsWithTheirReasons()
    {
        inWindow([&](FrmDuplicates& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("يافتن موارد تکراري"));
            QTreeWidget* groups = list(window);
            QCOMPARE(groups->topLevelItemCount(), 3);
            const QTreeWidgetItem* name = groups->topLevelItem(0);
            QCOMPARE(name->text(0), QStringLiteral("نام يکسان"));
            QCOMPARE(name->childCount(), 2);
            QCOMPARE(name->child(0)->text(0), QStringLiteral("علي رضايي"));
            QCOMPARE(name->child(0)->text(1), QStringLiteral("دوستان"));
            QCOMPARE(name->child(1)->text(1), QStringLiteral("همکاران"));
            QVERIFY(name->isExpanded());
            QVERIFY(name->isSelected());
            const QTreeWidgetItem* number = groups->topLevelItem(1);
            QCOMPARE(number->text(0), QStringLiteral("شماره يکسان"));
            QCOMPARE(number->text(2), QStringLiteral("09121112233"));
            QCOMPARE(number->child(1)->text(0), QStringLiteral("دفتر سارا"));
            QCOMPARE(number->child(1)->text(2), QStringLiteral("09121112233"));
            const QTreeWidgetItem* weak = groups->topLevelItem(2);
            QCOMPARE(weak->text(0), QStringLiteral("ضعيف: شماره مشترک چند مخاطب"));
            QCOMPARE(weak->childCount(), 3);
            QVERIFY(!weak->isExpanded());
            QVERIFY(child<QLabel>(window, QStringLiteral("LblFound"))->text().contains(QStringLiteral("ضعيف")));
        });
    }

    // A group that is not weak, or two or more contacts of one group, is
    // asked to be merged; a weak group as a whole, one contact or contacts of
    // two groups are not.
    void mergesOnlyWhatIsChosen()
    {
        inWindow([&](FrmDuplicates& window) {
            QSignalSpy asked(&window, &FrmDuplicates::MergeAsked);
            QTreeWidget* groups = list(window);
            QTreeWidgetItem* name = groups->topLevelItem(0);
            QTreeWidgetItem* number = groups->topLevelItem(1);
            QTreeWidgetItem* weak = groups->topLevelItem(2);
            QVERIFY(merge(window)->isEnabled());
            WhileModal<FrmMerge>([](FrmMerge&) {});
            merge(window)->click();
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.at(0).at(0).value<QList<qint64>>(), (QList<qint64>{ali_, aliAgain_}));

            const struct
            {
                QList<QTreeWidgetItem*> rows;
                bool enabled;
            } cases[] = {
                {{weak}, false},
                {{weak->child(0)}, false},
                {{name->child(0), number->child(0)}, false},
                {{weak->child(0), weak->child(2)}, true},
                {{number, number->child(0)}, true},
            };
            for (const auto& chosen : cases) {
                choose(window, chosen.rows);
                QCOMPARE(merge(window)->isEnabled(), chosen.enabled);
            }
            choose(window, {weak});
            merge(window)->click();
            choose(window, {weak->child(0), weak->child(2)});
            WhileModal<FrmMerge>([](FrmMerge&) {});
            merge(window)->click();
            QCOMPARE(asked.size(), 2);
            QCOMPARE(asked.at(1).at(0).value<QList<qint64>>(), (QList<qint64>{clerks_.at(0), clerks_.at(2)}));
        });
    }

    // After a merge changed the book the groups are found again, and the
    // main window reads its list again once the window closes.
    void findsAgainAfterAChange()
    {
        inWindow([&](FrmDuplicates& window) {
            QVERIFY(!window.Changed());
            ClsDataBase().DeletePhone(aliAgain_, *f->Database);
            QVERIFY(window.Refind());
            QVERIFY(window.Changed());
            QCOMPARE(list(window)->topLevelItemCount(), 2);
            QCOMPARE(list(window)->topLevelItem(0)->text(0), QStringLiteral("شماره يکسان"));
        });
    }

    // «ادغام...» opens the merge's window on the chosen group; merged there,
    // the group is gone, and the main window's list holds one contact less.
    void mergesInTheMergeWindowAndFindsAgain()
    {
        const int listed = f->Listed().size();
        inWindow([&](FrmDuplicates& window) {
            bool merged = false;
            WhileModal<FrmMerge>([&](FrmMerge& merging) {
                child<QPushButton>(merging, QStringLiteral("CmdMerge"))->click();
                merged = merging.Merged();
            });
            merge(window)->click();
            QVERIFY(merged);
            QVERIFY(window.Changed());
            QCOMPARE(list(window)->topLevelItem(0)->text(0), QStringLiteral("شماره يکسان"));
        });
        QCOMPARE(f->Listed().size(), listed - 1);
    }

    void saysWhenThereIsNone()
    {
        for (const qint64 id : QList<qint64>{aliAgain_, saraWork_, clerks_.at(0), clerks_.at(1)})
            ClsDataBase().DeletePhone(id, *f->Database);
        inWindow([&](FrmDuplicates& window) {
            QCOMPARE(list(window)->topLevelItemCount(), 0);
            QCOMPARE(child<QLabel>(window, QStringLiteral("LblFound"))->text(),
                     QStringLiteral("مخاطب تکراري در دفترچه تلفن يافت نشد."));
            QVERIFY(!merge(window)->isEnabled());
        });
    }
};

QTEST_MAIN(TstFrmDuplicates)
#include "tst_FrmDuplicates.moc"
