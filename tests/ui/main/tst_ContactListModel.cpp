// The contact list's model: given to the view a part at a time, checked by
// Qt's model tester while the view fetches the rest.
#include "MainWindowFixture.h"

#include "base/Failure.h"
#include "search/CategoryContacts.h"
#include "ui/main/ContactListView.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// A search's result of Rows contacts "تماس 00000"... with IDs from FirstID on.
ContactHits numbered(int Rows, qint64 FirstID = 1000)
{
    ContactHits hits;
    for (int i = 0; i < Rows; ++i) {
        const QByteArray name = QStringLiteral("تماس %1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        hits.Append(FirstID + i, name.constData(), std::size_t(name.size()));
    }
    return hits;
}

// A result longer than the view is given at once, twice over and a little.
const int LongResult = int(ContactListModel::ShownAtOnce) * 2 + 5;

// The list's view as the main window has it, shown, with a model of its own.
struct ShownList
{
    ShownList()
    {
        view.setModel(&model);
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.resize(240, 320);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the list was not shown");
    }
    int CurrentRow() const { return view.currentIndex().row(); }

    ContactListModel model;
    ContactListView view;
};

} // namespace

class TstContactListModel : public QObject
{
    Q_OBJECT

private slots:
    // A category's contacts, read whole and handed to the model, which holds
    // no read of the phone book: the view is given them a part at a time.
    void showsACategorysContactsUnderTheModelTester()
    {
        MainWindowFixture f;
        ClsDataBase data;
        data.AddCategory(QStringLiteral("آزمون"), *f.Database);
        const qint64 category = data.GetCatID(QStringLiteral("آزمون"), *f.Database);
        f.Database->Execute("begin");
        const int total = LongResult;
        for (int i = 0; i < total; ++i) {
            f.Database->Execute("insert into tblPhones (Name, CatID) values (?, ?)",
                                {QStringLiteral("تماس %1").arg(i, 5, 10, QLatin1Char('0')), category});
        }
        f.Database->Execute("commit");

        ContactListModel model;
        model.Load(CategoryContacts::Read(category, *f.Database));
        QCOMPARE(model.rowCount(), int(ContactListModel::ShownAtOnce));
        QCOMPARE(model.Count(), total);
        QVERIFY(model.canFetchMore({}));
        // Attached after the load: Qt 6.4's tester calls fetchMore from its
        // own reset handler and then takes the insertion for a second change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(model.index(total - 1, 0).data().toString(),
                 QStringLiteral("تماس %1").arg(total - 1, 5, 10, QLatin1Char('0')));
        QCOMPARE(ContactListModel::ContactID(model.Key(0)), model.index(0, 0).data(ContactListModel::KeyRole)
                                                                  .toString()
                                                                  .mid(3)
                                                                  .toLongLong());
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.canFetchMore({}));
    }

    // A search's first screenful, then its whole result: the rows after the
    // screenful are added; a new request's screenful replaces them all, and
    // the whole result of an earlier request is not taken for its rest.
    void showsASearchsScreenfulThenTheRest()
    {
        ContactHits all;
        const int total = 600;
        for (int i = 0; i < total; ++i) {
            const QByteArray name = QStringLiteral("تماس %1").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
            all.Append(1000 + i, name.constData(), std::size_t(name.size()));
        }
        ContactListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.Show(1, all.First(256), false);
        QCOMPARE(model.rowCount(), 256);
        model.Show(1, all, true);
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.index(total - 1, 0).data().toString(), QStringLiteral("تماس 0599"));
        QCOMPARE(model.Key(total - 1), QStringLiteral("ID_1599"));

        model.Show(2, all.First(3), false);
        QCOMPARE(model.rowCount(), 3);
        model.Show(3, all, true);
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(reset.size(), 3);

        model.Show(4, all.First(256), false);
        model.Show(4, all.First(256), true);
        QCOMPARE(model.rowCount(), 256);
        QCOMPARE(reset.size(), 4);
        QVERIFY(!model.canFetchMore({}));
    }

    // A long result: its first screenful at once, then only a part more when
    // it is complete; the rest as the view fetches it, each row with its own
    // contact, up to the last.
    void givesALongResultAPartAtATime()
    {
        const ContactHits all = numbered(LongResult);
        ContactListModel model;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.Show(1, all.First(256), false);
        QCOMPARE(model.rowCount(), 256);
        // Attached after the first screenful: Qt 6.4's tester fetches from its
        // own reset handler.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Show(1, all, true);
        QCOMPARE(model.rowCount(), int(ContactListModel::ShownAtOnce));
        QCOMPARE(model.Count(), qsizetype(LongResult));
        QVERIFY(model.canFetchMore({}));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), LongResult);
        QCOMPARE(reset.size(), 1);
        for (const int row :
             {0, int(ContactListModel::ShownAtOnce) - 1, int(ContactListModel::ShownAtOnce), LongResult - 1}) {
            QCOMPARE(model.Key(row), QStringLiteral("ID_%1").arg(1000 + row));
            QCOMPARE(model.index(row, 0).data().toString(),
                     QStringLiteral("تماس %1").arg(row, 5, 10, QLatin1Char('0')));
        }
    }

    // End goes to the last contact of the whole result at once; PageDown and
    // the arrow keys go on past the part the view was given.
    void keysReachEveryRow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("reached");
        const int part = int(ContactListModel::ShownAtOnce);
        QTest::newRow("End") << 0 << int(Qt::Key_End) << Qt::KeyboardModifiers() << 1 << LongResult - 1;
        QTest::newRow("Ctrl+End") << 0 << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1
                                  << LongResult - 1;
        QTest::newRow("PageDown") << part - 40 << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << LongResult
                                  << LongResult - 1;
        QTest::newRow("Down") << part - 2 << int(Qt::Key_Down) << Qt::KeyboardModifiers() << 5 << part + 3;
    }
    void keysReachEveryRow()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, presses);
        QFETCH(int, reached);
        ShownList list;
        list.model.Show(1, numbered(LongResult), true);
        list.view.setCurrentIndex(list.model.index(from, 0));
        for (int press = 0; press < presses; ++press) {
            const int before = list.CurrentRow();
            QTest::keyClick(&list.view, Qt::Key(key), modifiers);
            if (list.CurrentRow() == before)
                break;
        }
        QCOMPARE(list.CurrentRow(), reached);
        QCOMPARE(list.view.currentIndex().data(ContactListModel::KeyRole).toString(),
                 QStringLiteral("ID_%1").arg(1000 + reached));
    }

    // Dragging the scroll bar to its end, again and again, reaches the last row.
    void scrollingDownReachesEveryRow()
    {
        ShownList list;
        list.model.Show(1, numbered(LongResult), true);
        QScrollBar* bar = list.view.verticalScrollBar();
        for (int drag = 0; drag < 10 && list.model.rowCount() < LongResult; ++drag) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(list.model.rowCount(), LongResult);
    }

    // The rest of a result leaves the chosen contact where it is; a newer
    // request replaces a long result, also one given in part, with nothing of
    // it left behind.
    void aNewerRequestReplacesALongResult()
    {
        ShownList list;
        const ContactHits all = numbered(LongResult);
        list.model.Show(1, all.First(256), false);
        list.view.setCurrentIndex(list.model.index(10, 0));
        list.model.Show(1, all, true);
        QCOMPARE(list.CurrentRow(), 10);
        QCOMPARE(list.model.Key(10), QStringLiteral("ID_1010"));
        QTest::keyClick(&list.view, Qt::Key_PageDown);
        QVERIFY(list.model.rowCount() < LongResult);

        const ContactHits other = numbered(3, 50);
        list.model.Show(2, other.First(2), false);
        QCOMPARE(list.model.rowCount(), 2);
        QCOMPARE(list.model.Count(), 2);
        QVERIFY(!list.model.canFetchMore({}));
        QVERIFY(!list.view.selectionModel()->hasSelection());
        list.model.Show(2, other, true);
        list.view.setCurrentIndex(list.model.index(0, 0));
        QTest::keyClick(&list.view, Qt::Key_End);
        QCOMPARE(list.CurrentRow(), 2);
        QCOMPARE(list.view.currentIndex().data(ContactListModel::KeyRole).toString(), QStringLiteral("ID_52"));
    }

    // A name shows in its displayed form: a direction control as a mark, a
    // NUL as its picture, the rest whole.
    void namesShowInTheirDisplayedForm()
    {
        const QString stored = QStringLiteral("Bank \u202E0987\u0000654321\u2069");
        const QString shown = QStringLiteral("Bank \uFFFD0987\u2400654321\uFFFD");
        ContactListModel model;
        ContactHits hits;
        const QByteArray name = stored.toUtf8();
        hits.Append(7, name.constData(), std::size_t(name.size()));
        model.Show(1, hits, true);
        QCOMPARE(model.index(0, 0).data().toString(), shown);
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), shown);
        QCOMPARE(model.Key(0), QStringLiteral("ID_7"));
    }

    void keysBecomeIds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("id");
        QTest::newRow("small") << "ID_17" << qint64(17);
        QTest::newRow("beyond 16 bits") << "ID_40000" << qint64(40000);
        QTest::newRow("64 bits") << "ID_5000000000" << qint64(5000000000);
    }
    void keysBecomeIds()
    {
        QFETCH(QString, key);
        QFETCH(qint64, id);
        QCOMPARE(ContactListModel::ContactID(key), id);
    }

    void aKeyWithoutANumberFails()
    {
        QVERIFY_THROWS_EXCEPTION(Failure, ContactListModel::ContactID(QStringLiteral("ID_x")));
    }
};

QTEST_MAIN(TstContactListModel)
#include "tst_ContactListModel.moc"
