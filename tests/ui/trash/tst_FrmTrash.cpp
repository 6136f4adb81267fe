// The trash, opened from the category box's last entry: what it lists, a
// contact brought back, a name taken meanwhile, and emptying it.
#include "MainWindowFixture.h"
#include "ScriptedMsgBox.h"
#include "WhileModal.h"

#include "ui/trash/FrmTrash.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

const QString Narges = QStringLiteral("نرگس تهراني");
const QString TrashEntry = QStringLiteral("سطل زباله");
const QString Friends = QStringLiteral("دوستان");

// The rows of the trash window, each its columns' texts.
QList<QStringList> rows(const FrmTrash& trash)
{
    const auto* list = child<QTreeWidget>(trash, QStringLiteral("LstTrash"));
    QList<QStringList> texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        texts << QStringList{item->text(0), item->text(1), item->text(2)};
    }
    return texts;
}

void click(FrmTrash& trash, const QString& button)
{
    child<QPushButton>(trash, button)->click();
}

} // namespace

class TstFrmTrash : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    qint64 narges_ = 0;

    // Opens the trash from the category box, runs act in it, and closes it.
    void inTrash(std::function<void(FrmTrash&)> act)
    {
        bool opened = false;
        WhileModal<FrmTrash>([&](FrmTrash& trash) {
            opened = true;
            act(trash);
        });
        QComboBox* box = f->CboCategory();
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(box->count() - 1, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        QVERIFY(opened);
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        narges_ = f->AddContact(Narges, Friends, {{2, QStringLiteral("0912 111 2233")}});
        ClsDataBase().DeletePhone(narges_, *f->Database);
        f->Load();
        f->Shown();
    }

    void cleanup() { f.reset(); }

    // The deleted contact is listed with its category and the Jalali date and
    // time of its deletion, and comes back with its ID and fields; the box
    // then shows the category it showed before.
    void listsAndRestoresWithItsID()
    {
        f->ChooseCategory(Friends);
        QVERIFY(f->Listed().isEmpty());
        QCOMPARE(f->CboCategory()->itemText(f->CboCategory()->count() - 1), TrashEntry);
        inTrash([&](FrmTrash& trash) {
            const QList<QStringList> listed = rows(trash);
            QCOMPARE(listed.size(), 1);
            QCOMPARE(listed[0].mid(0, 2), (QStringList{Narges, Friends}));
            QVERIFY2(QRegularExpression(QStringLiteral("^1[34]\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d$"))
                         .match(listed[0][2])
                         .hasMatch(),
                     qPrintable(listed[0][2]));
            click(trash, QStringLiteral("CmdRestore"));
            QVERIFY(rows(trash).isEmpty());
            QCOMPARE(child<QLabel>(trash, QStringLiteral("LblTrash"))->text(), QStringLiteral("سطل زباله خالي است."));
            QVERIFY(!child<QPushButton>(trash, QStringLiteral("CmdRestore"))->isEnabled());
            QVERIFY(!child<QPushButton>(trash, QStringLiteral("CmdEmpty"))->isEnabled());
        });
        QCOMPARE(f->CboCategory()->currentText(), Friends);
        QCOMPARE(f->Listed(), QStringList{Narges});
        QCOMPARE(f->Stored(Narges).Fields(QStringLiteral("ID")).toLongLong(), narges_);
        QCOMPARE(f->Stored(Narges).Fields(QStringLiteral("Field2")).toString(), QStringLiteral("0912 111 2233"));
    }

    // Another contact took the name meanwhile: the deleted one stays in the
    // trash, and the message names it.
    void restoreRefusedWhenTheNameIsTaken()
    {
        ScriptedMsgBox boxes;
        const qint64 other = f->AddContact(Narges);
        inTrash([&](FrmTrash& trash) {
            click(trash, QStringLiteral("CmdRestore"));
            QCOMPARE(rows(trash).size(), 1);
        });
        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(boxes.Asked.first().icon, MsgBox::Icon::Error);
        QVERIFY2(boxes.Asked.first().text.contains(QStringLiteral("«") + Narges + QStringLiteral("»")),
                 qPrintable(boxes.Asked.first().text));
        QCOMPARE(f->Stored(Narges).Fields(QStringLiteral("ID")).toLongLong(), other);
    }

    void emptyingAsksFirst_data()
    {
        QTest::addColumn<MsgBox::Answer>("answer");
        QTest::newRow("yes") << MsgBox::Answer::Yes;
        QTest::newRow("no") << MsgBox::Answer::No;
    }
    void emptyingAsksFirst()
    {
        QFETCH(MsgBox::Answer, answer);
        ScriptedMsgBox boxes({answer});
        inTrash([&](FrmTrash& trash) {
            click(trash, QStringLiteral("CmdEmpty"));
            QCOMPARE(rows(trash).size(), answer == MsgBox::Answer::Yes ? 0 : 1);
        });
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("آيا از پاک کردن هميشگي همه تماس هاي سطل زباله مطمئن هستيد؟")});
        QCOMPARE(boxes.Asked.first().buttons, MsgBox::Buttons::YesNo);
    }

    // A category of the trash's name is a category like any other: choosing
    // it lists its contacts.
    void aCategoryOfTheTrashsNameListsItsContacts()
    {
        ClsDataBase().AddCategory(TrashEntry, *f->Database);
        f->AddContact(QStringLiteral("بهرام رضايي"), TrashEntry);
        f->Window->LoadCboCategory();
        f->ChooseCategory(TrashEntry);
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("بهرام رضايي")});
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TstFrmTrash)
#include "tst_FrmTrash.moc"
