// The contact list: what loading, the category box and the search list, and
// the contact menu over the list.
#include "MainWindowFixture.h"

#include "store/engine/Schema.h"

#include <QAbstractItemModelTester>
#include <QApplication>

class TstFrmMainList : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->AddContact(QStringLiteral("مريم احمدي"), QStringLiteral("خانواده"), {{1, QStringLiteral("021 4444")}});
        f->AddContact(QStringLiteral("بابک نوري"), QStringLiteral("دوستان"), {{1, QStringLiteral("0912 4444")}});
        f->AddContact(QStringLiteral("آزاده صالحي"), QStringLiteral("دوستان"), {}, QStringLiteral("همسايه"));
        f->Load();
    }

    void cleanup() { f.reset(); }

    void loadListsEveryContactByName()
    {
        QCOMPARE(f->CboCategory()->currentText(), QStringLiteral("همه"));
        // «همه», the book's four categories and, after a line, the trash.
        QCOMPARE(f->CboCategory()->count(), 7);
        QCOMPARE(f->CboCategory()->itemText(6), QStringLiteral("سطل زباله"));
        QCOMPARE(f->Listed(),
                 (QStringList{QStringLiteral("آزاده صالحي"), QStringLiteral("بابک نوري"), QStringLiteral("مريم احمدي")}));
        QCOMPARE(f->LstNames()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("نام و نام خانوادگي"));
        QCOMPARE(f->LstNames()->model()->index(0, 0).data(ContactListModel::KeyRole).toString().left(3),
                 QStringLiteral("ID_"));
    }

    // Another program's changes to the phone-book file reach the list by
    // themselves, the full list's and a category's.
    void followsAnotherProgramsChanges()
    {
        QCOMPARE(f->Listed().size(), 3);
        Connection other;
        other.Open(ConnectionTextFor(f->Database->FilePath()));
        ClsDataBase db;
        Recordset rs;
        db.CheckFoundName(QStringLiteral("مريم احمدي"), rs, other);
        db.DeletePhone(rs.Fields(Schema::ID).toLongLong(), other);
        QTRY_COMPARE_WITH_TIMEOUT(f->Listed(),
                                  (QStringList{QStringLiteral("آزاده صالحي"), QStringLiteral("بابک نوري")}), 3000);
        f->ChooseCategory(QStringLiteral("دوستان"));
        db.AddContact(db.GetCatID(QStringLiteral("دوستان"), other), QStringLiteral("کاوه"), {}, {}, other);
        QTRY_COMPARE_WITH_TIMEOUT(f->Listed().size(), 3, 3000);
        QVERIFY(f->Listed().contains(QStringLiteral("کاوه")));
    }

    void categoryFiltersTheList()
    {
        f->ChooseCategory(QStringLiteral("دوستان"));
        QCOMPARE(f->Listed().size(), 2);
        f->ChooseCategory(QStringLiteral("خدمات"));
        QCOMPARE(f->Listed(), QStringList());
    }

    // The search looks in every category, whatever the box shows, and leaves
    // the box as it was; an empty search lists everyone.
    void searchCoversEveryCategory()
    {
        f->ChooseCategory(QStringLiteral("خدمات"));
        QTest::keyClicks(f->TxtSearch(), QStringLiteral("4444"));
        QCOMPARE(f->Listed(), (QStringList{QStringLiteral("بابک نوري"), QStringLiteral("مريم احمدي")}));
        QCOMPARE(f->CboCategory()->currentText(), QStringLiteral("خدمات"));
        f->TxtSearch()->setText(QStringLiteral("همسايه"));
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("آزاده صالحي")});
        f->TxtSearch()->clear();
        QCOMPARE(f->Listed().size(), 3);
        QCOMPARE(f->CboCategory()->currentText(), QStringLiteral("خدمات"));
    }

    // Choosing the category the box already shows lists it again, in place
    // of a search's result.
    void choosingTheShownCategoryListsItAgain_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("contacts");
        QTest::newRow("all") << QStringLiteral("همه")
                             << QStringList{QStringLiteral("آزاده صالحي"), QStringLiteral("بابک نوري"),
                                            QStringLiteral("مريم احمدي")};
        QTest::newRow("one category") << QStringLiteral("دوستان")
                                      << QStringList{QStringLiteral("آزاده صالحي"), QStringLiteral("بابک نوري")};
    }
    void choosingTheShownCategoryListsItAgain()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, contacts);
        f->ChooseCategory(category);
        f->TxtSearch()->setText(QStringLiteral("021"));
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("مريم احمدي")});
        f->ChooseCategory(category);
        QCOMPARE(f->CboCategory()->currentText(), category);
        QStringList listed = f->Listed();
        listed.sort();
        QCOMPARE(listed, contacts);
        QCOMPARE(f->TxtSearch()->text(), QStringLiteral("021"));
    }

    // A category chosen while a search is under way keeps its own list: the
    // search's late answer does not replace it.
    void categoryChosenDuringASearchWins()
    {
        f->TxtSearch()->setText(QStringLiteral("4444"));
        f->ChooseCategory(QStringLiteral("خانواده"));
        QTest::qWait(300);
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("مريم احمدي")});
    }

    // A search that finds more contacts than the list is given at once: End
    // in the list shows the last of them, and a click shows the one clicked.
    void endAndClicksReachTheEndOfALongSearch()
    {
        f = std::make_unique<MainWindowFixture>();
        const int contacts = int(ContactListModel::ShownAtOnce) * 2 + 100;
        const auto name = [](int i) { return QStringLiteral("تماس %1").arg(i, 5, 10, QLatin1Char('0')); };
        f->Database->Execute("begin");
        for (int i = 0; i < contacts; ++i)
            f->Database->Execute("insert into tblPhones (Name, CatID) values (?, 1)", {name(i)});
        f->Database->Execute("commit");
        f->Load();
        f->Shown();
        f->TxtSearch()->setText(QStringLiteral("تماس"));
        f->Click(name(1));
        QCOMPARE(f->TxtName()->text(), name(1));
        QTest::keyClick(f->LstNames(), Qt::Key_End);
        QCOMPARE(f->TxtName()->text(), name(contacts - 1));
        f->Click(name(contacts - 2));
        QCOMPARE(f->TxtName()->text(), name(contacts - 2));
    }

    void rightButtonOpensTheContactMenu()
    {
        f->Shown();
        QTreeView* list = f->LstNames();
        emit list->customContextMenuRequested(QPoint(5, 5));
        QMenu* menu = f->Menus->MnuContact();
        QTRY_VERIFY(menu->isVisible());
        menu->close();
    }

    // While a contact is added or edited the list is disabled, yet the right
    // button on it still pops up the contact menu, every entry disabled.
    void contactMenuPopsUpWhileAddingOrEditing_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("adding") << true;
        QTest::newRow("editing") << false;
    }
    void contactMenuPopsUpWhileAddingOrEditing()
    {
        QFETCH(bool, adding);
        f->Shown();
        if (adding) {
            f->Window->MnuNew_Click();
        } else {
            f->Click(QStringLiteral("بابک نوري"));
            f->Window->MnuEdit_Click();
        }
        QTreeView* list = f->LstNames();
        QVERIFY(!list->isEnabled());
        QMenu* menu = f->Menus->MnuContact();
        QVERIFY(!menu->isVisible());
        const QPoint on = list->viewport()->mapTo(f->Window.get(), list->viewport()->rect().center());
        QTest::mousePress(f->Window->windowHandle(), Qt::RightButton, {}, on);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(f->ContactEntries(), (QList<bool>{false, false, false}));
        menu->close();
        QCOMPARE(f->Window->ContactAction(), adding ? QStringLiteral("New") : QStringLiteral("Edit"));
    }
};

QTEST_MAIN(TstFrmMainList)
#include "tst_FrmMainList.moc"
