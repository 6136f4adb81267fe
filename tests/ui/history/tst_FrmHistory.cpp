// A contact's history, opened from the contact menu: its versions, newest
// first, and one of them saved again, or refused with a message.
#include "MainWindowFixture.h"
#include "ScriptedMsgBox.h"
#include "WhileModal.h"

#include "ui/history/FrmHistory.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString Narges = QStringLiteral("نرگس تهراني");
const QString Renamed = QStringLiteral("نرگس احمدي");
const QString FirstPhone = QStringLiteral("0912 111 2233");
const QString SecondPhone = QStringLiteral("0935 000 1122");

QTreeWidget* versions(const FrmHistory& history)
{
    return child<QTreeWidget>(history, QStringLiteral("LstVersions"));
}

} // namespace

class TstFrmHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    qint64 narges_ = 0;

    // Saves the chosen contact with that name and second field in the editor.
    void edit(const QString& from, const QString& name, const QString& phone)
    {
        f->Click(from);
        f->Window->MnuEdit_Click();
        f->TxtName()->setText(name);
        f->Field(2)->setText(phone);
        f->Child<QPushButton>(QStringLiteral("CmdSave"))->click();
        QCOMPARE(f->Window->ContactAction(), QString());
    }

    // Opens the chosen contact's history from the contact menu and runs act in it.
    void inHistory(const QString& name, std::function<void(FrmHistory&)> act)
    {
        f->Click(name);
        bool opened = false;
        WhileModal<FrmHistory>([&](FrmHistory& history) {
            opened = true;
            act(history);
        });
        emit f->LstNames()->customContextMenuRequested(QPoint(5, 5));
        f->Menus->MnuContact()->close();
        f->ContactEntry(QStringLiteral("MnuHistory"))->trigger();
        QVERIFY(opened);
    }


private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        narges_ = f->AddContact(Narges, QStringLiteral("دوستان"), {{2, FirstPhone}});
        f->Load();
        f->Shown();
        edit(Narges, Renamed, SecondPhone);
    }

    void cleanup() { f.reset(); }

    // Each save is a version with its time, its desk, its name and its first
    // active fields; the older one saved again is a version of its own.
    void listsTheVersionsAndRestoresOne()
    {
        inHistory(Renamed, [&](FrmHistory& history) {
            QTreeWidget* list = versions(history);
            QCOMPARE(list->topLevelItemCount(), 2);
            QCOMPARE(list->headerItem()->text(2), QStringLiteral("نام و نام خانوادگي"));
            const QTreeWidgetItem* newest = list->topLevelItem(0);
            const QTreeWidgetItem* oldest = list->topLevelItem(1);
            QCOMPARE((QStringList{newest->text(1), newest->text(2), newest->text(4)}),
                     (QStringList{Connection::Desk(), Renamed, SecondPhone}));
            QCOMPARE((QStringList{oldest->text(2), oldest->text(4)}), (QStringList{Narges, FirstPhone}));
            QVERIFY2(newest->text(0).contains(QLatin1Char('/')), qPrintable(newest->text(0)));
            list->setCurrentItem(list->topLevelItem(1));
            child<QPushButton>(history, QStringLiteral("CmdRestore"))->click();
            QVERIFY(!history.isVisible());
        });
        QCOMPARE(f->Listed(), QStringList{Narges});
        QCOMPARE(f->Stored(Narges).Fields(QStringLiteral("ID")).toLongLong(), narges_);
        QCOMPARE(f->Stored(Narges).Fields(QStringLiteral("Field2")).toString(), FirstPhone);
        inHistory(Narges, [&](FrmHistory& history) { QCOMPARE(versions(history)->topLevelItemCount(), 3); });
    }

    // The older version is not saved when another contact took its name, or
    // when another program deleted the contact while the history was shown.
    void restoreRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("name taken") << "name"
                                    << "نام اين نسخه را اکنون تماس ديگري در دفترچه تلفن دارد و نسخه انتخاب شده "
                                       "بازگردانده نشد.";
        QTest::newRow("deleted elsewhere")
            << "delete"
            << "اين تماس در اين فاصله در رايانه ديگري حذف شده است و نسخه انتخاب شده بازگردانده نشد.";
    }
    void restoreRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        ScriptedMsgBox boxes;
        if (meanwhile == u"name")
            f->AddContact(Narges);
        inHistory(Renamed, [&](FrmHistory& history) {
            if (meanwhile == u"delete")
                f->Elsewhere(QStringLiteral("delete from tblPhones where ID = %1").arg(narges_));
            versions(history)->setCurrentItem(versions(history)->topLevelItem(1));
            child<QPushButton>(history, QStringLiteral("CmdRestore"))->click();
        });
        QCOMPARE(boxes.Texts(), QStringList{message});
        const Recordset renamed = f->Stored(Renamed);
        QCOMPARE(renamed.EOF(), meanwhile == u"delete");
    }
};

QTEST_MAIN(TstFrmHistory)
#include "tst_FrmHistory.moc"
