// The main window over a phone book shared on a server: what another desk
// changes reaches the list by itself, but never while a contact is being
// added or edited here; then it waits until the edit ends.
#include "MainWindowFixture.h"
#include "PgTestServer.h"

#include "store/engine/ConnectionParts.h"

#include <QApplication>
#include <QPushButton>

class TstFrmMainOtherDesks : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneBook> book_;
    std::unique_ptr<MainWindowFixture> f;
    Connection otherDesk_;
    ClsDataBase data_;

    void addElsewhere(const QString& name)
    {
        QVERIFY(data_.AddContact(data_.GetCatID(QStringLiteral("دوستان"), otherDesk_), name, {}, {}, otherDesk_));
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        const QString text = PgTestServer::NewPhoneBook();
        book_ = std::make_unique<PhoneBook>();
        book_->Open(text);
        otherDesk_.Open(text);
        f = std::make_unique<MainWindowFixture>(*book_);
        f->AddContact(QStringLiteral("بهرام"));
        f->Load();
        f->Shown();
        QTRY_COMPARE(f->Listed(), QStringList{QStringLiteral("بهرام")});
    }
    void cleanup()
    {
        f.reset();
        book_.reset();
    }

    void anotherDesksContactAppears()
    {
        addElsewhere(QStringLiteral("آرش"));
        QTRY_COMPARE_WITH_TIMEOUT(f->Listed(), (QStringList{QStringLiteral("آرش"), QStringLiteral("بهرام")}), 2000);
    }

    void waitsWhileAContactIsEdited()
    {
        f->Click(QStringLiteral("بهرام"));
        f->Window->MnuEdit_Click();
        f->Field(1)->setText(QStringLiteral("021 222"));
        addElsewhere(QStringLiteral("آرش"));
        QTest::qWait(1000);
        // The boxes keep what the user typed and the list stays as it was.
        QCOMPARE(f->Field(1)->text(), QStringLiteral("021 222"));
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("بهرام")});
        f->Window->CmdCancel_Click();
        QTRY_COMPARE_WITH_TIMEOUT(f->Listed(), (QStringList{QStringLiteral("آرش"), QStringLiteral("بهرام")}), 2000);
    }

    // A restart of the server drops the window's connection while nobody
    // works at it: it is made again by itself, the list reads what it missed
    // and later changes are heard again.
    void followsAgainAfterARestart()
    {
        PgTestServer::Restart();
        addElsewhere(QStringLiteral("آرش"));
        QTRY_COMPARE_WITH_TIMEOUT(f->Listed(), (QStringList{QStringLiteral("آرش"), QStringLiteral("بهرام")}), 10000);
        addElsewhere(QStringLiteral("پرويز"));
        QTRY_COMPARE_WITH_TIMEOUT(
            f->Listed(), (QStringList{QStringLiteral("آرش"), QStringLiteral("بهرام"), QStringLiteral("پرويز")}), 2000);
    }

    void anotherDesksCategoryAppears()
    {
        data_.AddCategory(QStringLiteral("مشتريان"), otherDesk_);
        QTRY_VERIFY_WITH_TIMEOUT(f->CboCategory()->findText(QStringLiteral("مشتريان")) >= 0, 2000);
    }
};

QTEST_MAIN(TstFrmMainOtherDesks)
#include "tst_FrmMainOtherDesks.moc"
