// The contact list's model: read a batch at a time, checked by Qt's model
// tester while the view fetches the rest.
#include "MainWindowFixture.h"

#include "base/Failure.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class TstContactListModel : public QObject
{
    Q_OBJECT

private slots:
    void fetchesInBatchesUnderTheModelTester()
    {
        MainWindowFixture f;
        f.Database->Execute("begin");
        const int total = ContactListModel::BatchSize * 2 + 7;
        for (int i = 0; i < total; ++i) {
            f.Database->Execute("insert into tblPhones (Name, CatID) values (?, 1)",
                                {QStringLiteral("تماس %1").arg(i, 4, 10, QLatin1Char('0'))});
        }
        f.Database->Execute("commit");

        ContactListModel model;
        Recordset rs;
        ClsDataBase().GetAllPhones(rs, *f.Database);
        model.Load(std::move(rs), f.Database);
        QCOMPARE(model.rowCount(), ContactListModel::BatchSize);
        QVERIFY(model.canFetchMore({}));
        // Attached after the load: Qt 6.4's tester calls fetchMore from its
        // own reset handler and then takes the insertion for a second change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(model.index(total - 1, 0).data().toString(), QStringLiteral("تماس %1").arg(total - 1, 4, 10, QLatin1Char('0')));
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

    // Records and a search's hits alike show a name in its displayed form:
    // a direction control as a mark, a NUL as its picture, the rest whole.
    void namesShowInTheirDisplayedForm()
    {
        MainWindowFixture f;
        const QString stored = QStringLiteral("Bank \u202E0987\u0000654321\u2069");
        const QString shown = QStringLiteral("Bank \uFFFD0987\u2400654321\uFFFD");
        f.AddContact(stored);
        ContactListModel model;
        Recordset rs;
        ClsDataBase().GetAllPhones(rs, *f.Database);
        model.Load(std::move(rs), f.Database);
        QCOMPARE(model.index(0, 0).data().toString(), shown);
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), shown);

        ContactHits hits;
        const QByteArray name = stored.toUtf8();
        hits.Append(7, name.constData(), std::size_t(name.size()));
        model.Show(1, hits, true);
        QCOMPARE(model.index(0, 0).data().toString(), shown);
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
