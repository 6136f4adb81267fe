// Undo and redo from the main window: the keys, which leave a box its own
// typing to undo, the contact menu's entries, and a refused undo.
#include "MainWindowFixture.h"
#include "ScriptedMsgBox.h"

#include <QApplication>

namespace {

const QString Narges = QStringLiteral("نرگس تهراني");
const QString Bahram = QStringLiteral("بهرام رضايي");

} // namespace

class TstFrmMainUndo : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    qint64 narges_ = 0;

    // Deletes Narges from the list with the Delete key, as the user does.
    void deleteNarges()
    {
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        f->Click(Narges);
        QTest::keyClick(f->LstNames(), Qt::Key_Delete);
        QVERIFY(!f->Listed().contains(Narges));
    }


    // The enabled state of undo, redo and history as the contact menu pops up.
    QList<bool> stepEntries() const
    {
        emit f->LstNames()->customContextMenuRequested(QPoint(5, 5));
        QList<bool> enabled;
        for (const char* name : {"MnuUndo", "MnuRedo", "MnuHistory"}) {
            const QAction* entry = f->ContactEntry(QLatin1String(name));
            enabled << (entry && entry->isEnabled());
        }
        f->Menus->MnuContact()->close();
        return enabled;
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        narges_ = f->AddContact(Narges, QStringLiteral("دوستان"), {{2, QStringLiteral("0912 111 2233")}});
        f->AddContact(Bahram);
        f->Load();
        f->Shown();
    }

    void cleanup() { f.reset(); }

    // The contact comes back with its ID, its category and its fields, and
    // goes again on redo; the editor shows nothing of it meanwhile.
    void deleteUndoneAndRedoneFromTheList()
    {
        deleteNarges();
        f->LstNames()->setFocus();
        QTest::keyClick(f->LstNames(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(f->Listed().contains(Narges));
        const Recordset back = f->Stored(Narges);
        QVERIFY(!back.EOF());
        QCOMPARE(back.Fields(QStringLiteral("ID")).toLongLong(), narges_);
        QCOMPARE(back.Fields(QStringLiteral("Field2")).toString(), QStringLiteral("0912 111 2233"));
        f->ChooseCategory(QStringLiteral("دوستان"));
        QVERIFY(f->Listed().contains(Narges));
        QCOMPARE(f->TxtName()->text(), QString());

        QTest::keyClick(f->LstNames(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!f->Listed().contains(Narges));
        QVERIFY(f->Stored(Narges).EOF());
    }

    // A search box with typing of its own undoes the typing; an empty one,
    // also one emptied by hand, undoes the book's last step.
    void ctrlZInTheSearchBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stepUndone");
        QTest::newRow("typing to undo") << "rez" << false;
        QTest::newRow("emptied by hand") << "r\b" << true;
        QTest::newRow("never typed in") << "" << true;
    }
    void ctrlZInTheSearchBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stepUndone);
        deleteNarges();
        QLineEdit* search = f->TxtSearch();
        search->setFocus();
        for (const QChar key : typed)
            key == u'\b' ? QTest::keyClick(search, Qt::Key_Backspace) : QTest::keyClicks(search, QString(key));
        const QString before = search->text();
        QTest::keyClick(search, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->Stored(Narges).EOF(), !stepUndone);
        if (!stepUndone)
            QCOMPARE_NE(search->text(), before);
    }

    // Undo and redo follow the book's undo list, and neither acts while a
    // contact is being edited; the history needs a chosen contact.
    void menuEntriesFollowTheUndoList()
    {
        ScriptedMsgBox boxes;
        QCOMPARE(stepEntries(), (QList<bool>{true, false, false}));
        f->ContactEntry(QStringLiteral("MnuUndo"))->trigger();
        QVERIFY(!f->Listed().contains(Bahram));
        QCOMPARE(stepEntries(), (QList<bool>{true, true, false}));
        f->ContactEntry(QStringLiteral("MnuRedo"))->trigger();
        QVERIFY(f->Listed().contains(Bahram));
        QCOMPARE(stepEntries(), (QList<bool>{true, false, false}));

        f->Click(Narges);
        QCOMPARE(stepEntries(), (QList<bool>{true, false, true}));
        f->Window->MnuEdit_Click();
        QCOMPARE(stepEntries(), (QList<bool>{false, false, false}));
        // The name box has no typing to undo: the key does nothing.
        QTest::keyClick(f->TxtName(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->Window->ContactAction(), QStringLiteral("Edit"));
        QVERIFY(!f->Stored(Bahram).EOF());
        QVERIFY(boxes.Asked.isEmpty());
    }

    // Another program changed the contact the last step added: the undo is
    // refused with its reason, and the contact stays as that program left it.
    void undoRefusedAfterAChangeElsewhere()
    {
        ScriptedMsgBox boxes;
        const qint64 bahram = f->Stored(Bahram).Fields(QStringLiteral("ID")).toLongLong();
        f->Elsewhere(QStringLiteral("update tblPhones set Field2 = 'elsewhere' where ID = %1").arg(bahram));
        f->LstNames()->setFocus();
        QTest::keyClick(f->LstNames(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(boxes.Asked.size(), 1);
        QVERIFY2(boxes.Asked.first().text.startsWith(QStringLiteral("اين کار برگردانده نشد")),
                 qPrintable(boxes.Asked.first().text));
        QCOMPARE(boxes.Asked.first().icon, MsgBox::Icon::Error);
        QCOMPARE(f->Stored(Bahram).Fields(QStringLiteral("Field2")).toString(), QStringLiteral("elsewhere"));
        QVERIFY(f->Listed().contains(Bahram));
    }
};

QTEST_MAIN(TstFrmMainUndo)
#include "tst_FrmMainUndo.moc"
