// The contact menu's states in each editor mode and the window's keys, which
// act before the focused box sees them.
#include "MainWindowFixture.h"
#include "ScriptedMsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

class TstFrmMainKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    void setChkClose(const QString& value)
    {
        WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), value, SettingsPath());
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->AddContact(QStringLiteral("نرگس تهراني"));
        f->Load();
        f->Shown();
    }

    void cleanup() { f.reset(); }

    void menuStatesFollowTheMode()
    {
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, false, false}));
        f->Click(QStringLiteral("نرگس تهراني"));
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, true, true}));
        f->Window->MnuEdit_Click();
        QCOMPARE(f->ContactEntries(), (QList<bool>{false, false, false}));
        f->Window->CmdCancel_Click();
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, true, true}));
        f->Window->MnuNew_Click();
        QCOMPARE(f->ContactEntries(), (QList<bool>{false, false, false}));
        f->Window->Editor()->TellFieldsAction(QStringLiteral("Other"));
        QCOMPARE(f->ContactEntries(), (QList<bool>{false, false, false}));
        f->Window->Editor()->TellFieldsAction(QStringLiteral("None"));
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, false, false}));
    }

    // Ctrl+Insert and Ctrl+E act in any mode, from any box, with their menu
    // entries disabled too; Shift+Esc cancels.
    void newAndEditKeysActInEveryMode()
    {
        f->TxtSearch()->setFocus();
        QTest::keyClick(f->TxtSearch(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(f->Window->ContactAction(), QStringLiteral("New"));
        QCOMPARE(QApplication::focusWidget(), f->TxtName());
        QTest::keyClicks(f->TxtName(), QStringLiteral("abc"));
        QTest::keyClick(f->TxtName(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(f->Window->ContactAction(), QStringLiteral("Edit"));
        QCOMPARE(f->TxtName()->text(), QStringLiteral("abc"));
        QTest::keyClick(f->TxtName(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(f->Window->ContactAction(), QStringLiteral("New"));
        QCOMPARE(f->TxtName()->text(), QString());
        QTest::keyClick(f->TxtName(), Qt::Key_Escape, Qt::ShiftModifier);
        QCOMPARE(f->Window->ContactAction(), QString());
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, true, true}));
        // Shift state compared exactly: Ctrl+Shift+Insert is no shortcut.
        QTest::keyClick(f->TxtSearch(), Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f->Window->ContactAction(), QString());
    }

    // Delete asks from any box, the search box included, unless a contact is
    // being added or edited; then the key reaches the box.
    void deleteKeyOnlyWithoutPendingAction()
    {
        ScriptedMsgBox boxes;
        f->Click(QStringLiteral("نرگس تهراني"));
        f->TxtSearch()->setFocus();
        QTest::keyClick(f->TxtSearch(), Qt::Key_Delete);
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("آيا از حذف اين تماس مطمئن هستيد؟")});

        f->Window->MnuNew_Click();
        QTest::keyClicks(f->TxtName(), QStringLiteral("xy"));
        QTest::keyClick(f->TxtName(), Qt::Key_Home);
        QTest::keyClick(f->TxtName(), Qt::Key_Delete);
        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(f->TxtName()->text(), QStringLiteral("y"));
    }

    // Enter in the name box or a field box presses the save button only
    // where it is shown: read-only boxes, idle or showing a contact, leave
    // it alone; adding, the save runs and refuses the empty name.
    void enterSavesOnlyWhereSaveIsShown_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("field"); // 0: the name box
        QTest::newRow("idle, name box") << "None" << 0;
        QTest::newRow("showing, name box") << "View" << 0;
        QTest::newRow("showing, field box") << "View" << 1;
        QTest::newRow("adding, name box") << "New" << 0;
        QTest::newRow("adding, field box") << "New" << 1;
    }
    void enterSavesOnlyWhereSaveIsShown()
    {
        QFETCH(QString, mode);
        QFETCH(int, field);
        ScriptedMsgBox boxes;
        if (mode == QStringLiteral("View"))
            f->Click(QStringLiteral("نرگس تهراني"));
        else if (mode == QStringLiteral("New"))
            f->Window->MnuNew_Click();
        const QString shown = f->TxtName()->text();
        QLineEdit* box = field ? f->Field(field) : f->TxtName();
        QSignalSpy pressed(f->Child<QPushButton>(QStringLiteral("CmdSave")), &QPushButton::pressed);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Return);
        if (mode == QStringLiteral("New")) {
            QTRY_COMPARE(boxes.Texts(), QStringList{QStringLiteral("براي ادامه فيلد نام را تکميل نماييد.")});
            QCOMPARE(f->Window->ContactAction(), QStringLiteral("New"));
            return;
        }
        QCOMPARE(pressed.size(), 0);
        QCOMPARE(boxes.Asked.size(), 0);
        QCOMPARE(f->TxtName()->text(), shown);
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, mode == QStringLiteral("View"), mode == QStringLiteral("View")}));
    }

    void escapeHidesOrCloses_data()
    {
        QTest::addColumn<QString>("chkClose");
        QTest::addColumn<bool>("asks");
        QTest::newRow("hide") << "0" << false;
        QTest::newRow("close") << "1" << true;
    }
    void escapeHidesOrCloses()
    {
        QFETCH(QString, chkClose);
        QFETCH(bool, asks);
        setChkClose(chkClose);
        ScriptedMsgBox boxes({MsgBox::Answer::No});
        QTest::keyClick(f->TxtSearch(), Qt::Key_Escape);
        QCOMPARE(boxes.Asked.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(boxes.Asked.first().text, QStringLiteral("آيا براي خروج مطمئن هستيد؟"));
            QCOMPARE(boxes.Asked.first().title, QStringLiteral("خروج..."));
            QVERIFY(f->Window->isVisible());
        } else {
            // Without a notification area hiding only minimises.
            QVERIFY(!f->Window->isVisible() || f->Window->isMinimized());
        }
    }

    // The hide hot spot with "ChkClose" set asks the exit question once.
    void hideSpotAsksOnceWhenItCloses()
    {
        setChkClose(QStringLiteral("1"));
        ScriptedMsgBox boxes({MsgBox::Answer::No});
        auto* spot = f->Child<QLabel>(QStringLiteral("LblHide"));
        QTest::mouseClick(spot, Qt::LeftButton, {}, spot->rect().center());
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("آيا براي خروج مطمئن هستيد؟")});
        QVERIFY(f->Window->isVisible());
    }
};

QTEST_MAIN(TstFrmMainKeys)
#include "tst_FrmMainKeys.moc"
