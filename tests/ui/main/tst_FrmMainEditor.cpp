// The user's roads through the contact editor: add, view, edit, cancel and
// delete, with every refusal of the save.
#include "ContactOracle.h"
#include "MainWindowFixture.h"
#include "ScriptedMsgBox.h"

#include "store/engine/ConnectionParts.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// Refusal is the title the add-mode refusals must carry. Each text constant here is compared whole
// against what ScriptedMsgBox records, so a change to any message in the window has to be matched
// here character for character.
const QString Refusal = QStringLiteral("اخطار برنامه...");
const QString NameMissing = QStringLiteral("براي ادامه فيلد نام را تکميل نماييد.");
const QString CategoryAll = QStringLiteral("براي ادامه فيلد دسته بندي را به جز 'همه'، انتخاب نماييد.");
// NameTaken is the duplicate-name text expected while adding. NameTakenEdit is a differently
// worded text expected while editing.
const QString NameTaken = QStringLiteral("اين نام در ليست وجود دارد، براي ادامه يک نام ديگر انتخاب کنيد.");
const QString NameTakenEdit = QStringLiteral("اين نام/اسم در دفترچه تلفن وجود دارد، براي ادامه يک نام ديگر انتخاب نماييد.");
const QString DeleteQuestion = QStringLiteral("آيا از حذف اين تماس مطمئن هستيد؟");
const QString Deleted = QStringLiteral("اطلاعات تماس با موفقيت حذف شد.");
// ChangedElsewhere is expected when another connection changes the row between the start of an
// edit and its save. DeletedElsewhere is expected when the row was deleted in that gap instead.
const QString ChangedElsewhere = QStringLiteral(
    "اين تماس در اين فاصله در رايانه ديگري تغيير کرده است. اطلاعات جديد آن نمايش داده شد، براي ادامه تغييرات خود را دوباره وارد نماييد.");
const QString DeletedElsewhere = QStringLiteral("اين تماس در اين فاصله در رايانه ديگري حذف شده است و تغييرات ذخيره نشد.");
// Gone is expected when a click reaches a contact that was deleted before the list was read again.
const QString Gone = QStringLiteral("اين تماس در اين فاصله از دفترچه تلفن حذف شده است.");

} // namespace

class TstFrmMainEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    // Looks the save button up by object name through the current fixture on each call, so it only
    // works between init and cleanup.
    QPushButton* CmdSave() const { return f->Child<QPushButton>(QStringLiteral("CmdSave")); }

private slots:
    // Set once, before any fixture builds a window, so every window in the run is laid out right
    // to left.
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        // A fresh fixture for each test, so no row, mode or message box carries over from another
        // test.
        f = std::make_unique<MainWindowFixture>();
        // The first contact has a value only in field 1. The second has one only in field 2, plus
        // a description. clickShowsTheContact relies on this split to see an unstored field shown
        // empty.
        f->AddContact(QStringLiteral("بهرام رضايي"), QStringLiteral("خانواده"), {{1, QStringLiteral("021 8888 1234")}});
        f->AddContact(QStringLiteral("آرش کريمي"), QStringLiteral("همکاران"), {{2, QStringLiteral("0912 111 2233")}},
                      QStringLiteral("همکار قديمي"));
        // Load, then Shown, the order every fixture here follows before any click.
        f->Load();
        f->Shown();
    }

    // Destroys the window and its database before the next init builds new ones.
    void cleanup() { f.reset(); }

    // A name of blanks, then the category "همه", then a taken name are
    // refused in turn; the typed values stay until the save goes through.
    void addRefusesEachFaultThenSaves()
    {
        // Records every box the window asks, in order, in Asked. The checks below count it and
        // read its last entry.
        ScriptedMsgBox boxes;
        f->Window->MnuNew_Click();
        QCOMPARE(f->Window->ContactAction(), QStringLiteral("New"));
        QVERIFY(CmdSave()->isVisible());

        // A name of only blanks counts as missing. In contrast, the padded name at 350 passes the
        // name check.
        f->TxtName()->setText(QStringLiteral("   "));
        CmdSave()->click();
        QCOMPARE(boxes.Texts(), QStringList{NameMissing});
        QCOMPARE(boxes.Asked.last().title, Refusal);
        QCOMPARE(boxes.Asked.last().icon, MsgBox::Icon::Error);
        // Each refusal puts the focus back in the name box.
        QCOMPARE(QApplication::focusWidget(), f->TxtName());

        f->TxtName()->setText(QStringLiteral(" سارا  "));
        f->Field(1)->setText(QStringLiteral("021 5555"));
        f->TxtDesc()->setPlainText(QStringLiteral("دوست مدرسه"));
        CmdSave()->click();
        QCOMPARE(boxes.Texts().last(), CategoryAll);
        // Looked up by the padded name: the category refusal stored no row.
        QVERIFY(f->Stored(QStringLiteral(" سارا  ")).EOF());

        // In New mode the category box stays enabled, unlike in Edit mode at 457.
        f->ChooseCategory(QStringLiteral("دوستان"));
        QVERIFY(f->CboCategory()->isEnabled());
        f->TxtName()->setText(QStringLiteral("آرش کريمي"));
        // Focus is moved away first, so the check at 363 shows that the refusal itself returns it
        // to the name box.
        f->TxtSearch()->setFocus();
        CmdSave()->click();
        QCOMPARE(boxes.Texts().last(), NameTaken);
        QCOMPARE(QApplication::focusWidget(), f->TxtName());
        QCOMPARE(f->Window->ContactAction(), QStringLiteral("New"));

        f->TxtName()->setText(QStringLiteral(" سارا  "));
        CmdSave()->click();
        // Still three boxes: a save that goes through asks nothing.
        QCOMPARE(boxes.Asked.size(), 3);
        // The add stores the name as typed, spaces included. An edit trims it (see 472).
        const Recordset saved = f->Stored(QStringLiteral(" سارا  "));
        QVERIFY(!saved.EOF());
        QCOMPARE(saved.Fields(QStringLiteral("Field1")).toString(), QStringLiteral("021 5555"));
        QCOMPARE(saved.Fields(QStringLiteral("Description")).toString(), QStringLiteral("دوست مدرسه"));
        // The stored CatID is the one for the category chosen at 357, read through a separate
        // ClsDataBase on the same connection.
        QCOMPARE(saved.Fields(QStringLiteral("CatID")).toLongLong(),
                 ClsDataBase().GetCatID(QStringLiteral("دوستان"), *f->Database));
        QCOMPARE(f->Window->ContactAction(), QString());
        QVERIFY(!CmdSave()->isVisible());
        QVERIFY(f->TxtName()->isReadOnly());
        QCOMPARE(f->TxtName()->text(), QStringLiteral(" سارا  "));
        // Only the new name is listed, although three contacts are stored, so the list holds the
        // chosen category's contacts.
        QCOMPARE(f->Listed(), QStringList{QStringLiteral(" سارا  ")});
    }

    // A click shows the contact, read-only, in the fields now shown; a field
    // without a stored value shows empty.
    // A phone book nobody may write opens read-only: the window says why,
    // and neither the menus, the keys nor the import link change anything.
    void readOnlyBookOpensReadOnly()
    {
        // The shared fixture is destroyed first so that a new book with one contact can be made
        // read-only and then reopened.
        f.reset();
        f = std::make_unique<MainWindowFixture>();
        f->AddContact(QStringLiteral("بهرام رضايي"));
        const QString path = f->Database->FilePath();
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Reopened after the permission change, so the connection sees a file nobody may write.
        f->Database->Open(ConnectionTextFor(path));
        f->Load();
        f->Shown();
        ScriptedMsgBox boxes;

        const auto* reason = f->Child<QLabel>(QStringLiteral("LblReadOnly"));
        QVERIFY(reason->isVisible());
        // The tooltip and the accessible name carry the database's full reason. The label itself
        // only starts with the fixed sentence checked at 402.
        QCOMPARE(reason->toolTip(), f->Database->ReadOnlyReason());
        QCOMPARE(reason->accessibleName(), reason->toolTip());
        QVERIFY(reason->text().startsWith(QStringLiteral("اين دفترچه تلفن فقط خواندني است")));
        // One line that fits its place under the company name.
        QVERIFY(reason->fontMetrics().horizontalAdvance(reason->text()) <= reason->width());
        QVERIFY(f->Window->windowTitle().endsWith(QStringLiteral("(فقط خواندني)")));
        QVERIFY(!f->Child<QLabel>(QStringLiteral("LblImport"))->isEnabled());

        f->Click(QStringLiteral("بهرام رضايي"));
        // Every entry of the contact menu is disabled except separators. A failing entry's text
        // goes into the message.
        for (const QAction* entry : f->Menus->MnuContact()->actions())
            QVERIFY2(!entry->isEnabled() || entry->isSeparator(), qPrintable(entry->text()));
        // These are the same keys tst_FrmMainKeys shows acting in every mode. Here they leave the
        // mode empty and the name box read-only.
        QTest::keyClick(f->Window.get(), Qt::Key_Insert, Qt::ControlModifier);
        QTest::keyClick(f->Window.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(f->Window->ContactAction().isEmpty());
        QVERIFY(f->TxtName()->isReadOnly());
        // Delete asks no question and the row stays stored.
        QTest::keyClick(f->Window.get(), Qt::Key_Delete);
        QVERIFY(boxes.Texts().isEmpty());
        QVERIFY(!f->Stored(QStringLiteral("بهرام رضايي")).EOF());
    }

    void clickShowsTheContact()
    {
        // Field 1 has no stored value for this contact, so it shows empty. The category box stays
        // on "همه".
        f->Click(QStringLiteral("آرش کريمي"));
        QCOMPARE(f->TxtName()->text(), QStringLiteral("آرش کريمي"));
        QCOMPARE(f->TxtDesc()->toPlainText(), QStringLiteral("همکار قديمي"));
        QCOMPARE(f->Field(1)->text(), QString());
        QCOMPARE(f->Field(2)->text(), QStringLiteral("0912 111 2233"));
        QVERIFY(f->TxtName()->isReadOnly());
        QVERIFY(f->Field(2)->isReadOnly());
        QVERIFY(f->TxtDesc()->isReadOnly());
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, true, true}));
        QCOMPARE(f->CboCategory()->currentText(), QStringLiteral("همه"));
    }

    // A click on a contact another program deleted before the list followed
    // says so, empties the editor and reads the list again.
    void clickOnAContactDeletedMeanwhile()
    {
        ScriptedMsgBox boxes;
        // The ID is read while the row still exists, since the delete through the other connection
        // needs it.
        const qint64 arash = f->Stored(QStringLiteral("آرش کريمي")).Fields(QStringLiteral("ID")).toLongLong();
        f->Click(QStringLiteral("بهرام رضايي"));
        // A second Connection on the same file acts as the other program. The window's connection
        // is not told of the delete.
        Connection other;
        other.Open(ConnectionTextFor(f->Database->FilePath()));
        ClsDataBase().DeletePhone(arash, other);
        f->Click(QStringLiteral("آرش کريمي"));
        QCOMPARE(boxes.Texts(), QStringList{Gone});
        QCOMPARE(f->TxtName()->text(), QString());
        QCOMPARE(f->Field(1)->text(), QString());
        // With nothing shown, only the first contact-menu entry is enabled.
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, false, false}));
        // The list was read again and no longer holds the deleted contact.
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("بهرام رضايي")});
    }

    void editKeepsItsOwnNameAndRefusesAnothers()
    {
        ScriptedMsgBox boxes;
        f->Click(QStringLiteral("آرش کريمي"));
        f->Window->MnuEdit_Click();
        // While editing, the category box and the list are disabled, so the chosen contact cannot
        // change under the edit.
        QVERIFY(!f->CboCategory()->isEnabled());
        QVERIFY(!f->LstNames()->isEnabled());
        QVERIFY(!f->TxtName()->isReadOnly());

        f->TxtName()->setText(QStringLiteral("بهرام رضايي"));
        CmdSave()->click();
        QCOMPARE(boxes.Texts(), QStringList{NameTakenEdit});
        // Compared with its own literal, which has a space before the dots, not with Refusal.
        QCOMPARE(boxes.Asked.last().title, QStringLiteral("اخطار برنامه ..."));
        QCOMPARE(QApplication::focusWidget(), f->TxtName());

        // The contact's own name, padded, is accepted: its own row does not count as taken. The
        // name is stored trimmed (472).
        f->TxtName()->setText(QStringLiteral("  آرش کريمي "));
        f->Field(2)->setText(QStringLiteral("0912 000 0000"));
        CmdSave()->click();
        // Still only the one box from the refusal, so the save asked nothing.
        QCOMPARE(boxes.Asked.size(), 1);
        const Recordset saved = f->Stored(QStringLiteral("آرش کريمي"));
        QCOMPARE(saved.Fields(QStringLiteral("Name")).toString(), QStringLiteral("آرش کريمي"));
        QCOMPARE(saved.Fields(QStringLiteral("Field2")).toString(), QStringLiteral("0912 000 0000"));
        QCOMPARE(saved.Fields(QStringLiteral("CatID")).toLongLong(),
                 ClsDataBase().GetCatID(QStringLiteral("همکاران"), *f->Database));
        // After the edit's save, no contact is left selected.
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, false, false}));
        QCOMPARE(f->Listed().size(), 2);
    }

    // Another desk on the same phone book changes the contact being edited:
    // the save overwrites nothing, says so and shows the other desk's
    // version, and a second save goes through. A contact the other desk
    // deleted meanwhile is not brought back.
    void editOfAContactAnotherDeskChangedOrDeleted()
    {
        ScriptedMsgBox boxes;
        Connection otherDesk;
        otherDesk.Open(ConnectionTextFor(f->Database->FilePath()));
        ClsDataBase db;
        const qint64 arash = f->Stored(QStringLiteral("آرش کريمي")).Fields(QStringLiteral("ID")).toLongLong();

        f->Click(QStringLiteral("آرش کريمي"));
        f->Window->MnuEdit_Click();
        // Writes through otherDesk after the edit started, so the stored row no longer matches
        // what the editor read.
        ContactOracle::EditContact(QStringLiteral("آرش کريمي"), arash, QStringLiteral("همکار قديمي"),
                                   {{2, QStringLiteral("0935 777")}}, otherDesk);
        f->Field(2)->setText(QStringLiteral("0912 000 0000"));
        CmdSave()->click();
        QCOMPARE(boxes.Texts(), QStringList{ChangedElsewhere});
        // The stored value is still the other desk's, so the refused save wrote nothing.
        QCOMPARE(f->Stored(QStringLiteral("آرش کريمي")).Fields(QStringLiteral("Field2")).toString(),
                 QStringLiteral("0935 777"));
        QCOMPARE(f->Field(2)->text(), QStringLiteral("0935 777"));
        // The mode stays Edit with the fresher values loaded, so the second save below is checked
        // against them and goes through.
        QCOMPARE(f->Window->ContactAction(), QStringLiteral("Edit"));

        f->Field(2)->setText(QStringLiteral("0912 000 0000"));
        CmdSave()->click();
        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(f->Stored(QStringLiteral("آرش کريمي")).Fields(QStringLiteral("Field2")).toString(),
                 QStringLiteral("0912 000 0000"));

        f->Click(QStringLiteral("آرش کريمي"));
        f->Window->MnuEdit_Click();
        // The delete comes after the edit started and before its save.
        db.DeletePhone(arash, otherDesk);
        f->Field(2)->setText(QStringLiteral("0912 111 1111"));
        CmdSave()->click();
        QCOMPARE(boxes.Texts().last(), DeletedElsewhere);
        // The refused save did not write the deleted contact back.
        QVERIFY(f->Stored(QStringLiteral("آرش کريمي")).EOF());
        QCOMPARE(f->Window->ContactAction(), QString());
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("بهرام رضايي")});
    }

    // Ctrl+E with nothing selected edits id 0: nothing stored changes.
    void editWithoutSelectionChangesNothing()
    {
        ScriptedMsgBox boxes;
        // No contact was clicked before the edit began.
        f->Window->MnuEdit_Click();
        f->TxtName()->setText(QStringLiteral("کسي ديگر"));
        CmdSave()->click();
        // No box is asked and no row is added or removed.
        QCOMPARE(boxes.Asked.size(), 0);
        QVERIFY(f->Stored(QStringLiteral("کسي ديگر")).EOF());
        QVERIFY(!f->Stored(QStringLiteral("آرش کريمي")).EOF());
        QVERIFY(!f->Stored(QStringLiteral("بهرام رضايي")).EOF());
        QCOMPARE(f->Window->ContactAction(), QString());
    }

    void cancelEmptiesTheEditorInViewMode()
    {
        f->Click(QStringLiteral("آرش کريمي"));
        f->Window->MnuEdit_Click();
        f->TxtName()->setText(QStringLiteral("تغيير"));
        f->Child<QPushButton>(QStringLiteral("CmdCancel"))->click();
        QCOMPARE(f->TxtName()->text(), QString());
        QCOMPARE(f->TxtDesc()->toPlainText(), QString());
        QCOMPARE(f->Field(2)->text(), QString());
        QCOMPARE(f->Window->ContactAction(), QString());
        // A cancel from an edit begun on a shown contact leaves the boxes empty, yet the menu is
        // in its showing state.
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, true, true}));
        QVERIFY(f->LstNames()->isEnabled());
        QVERIFY(!f->Stored(QStringLiteral("آرش کريمي")).EOF());
    }

    // A value longer than a line box holds by default (32,767 characters)
    // comes back whole from an edit saved as it was shown.
    void longValuesSurviveAnEdit()
    {
        const QString name = QString(40000, QChar(u'ن'));
        const QString number = QString(40000, QLatin1Char('7'));
        // Replaced without a reset: the old fixture is destroyed only after the new one is built.
        f = std::make_unique<MainWindowFixture>();
        f->AddContact(name, QStringLiteral("دوستان"), {{1, number}});
        f->Load();
        f->Shown();
        f->Click(name);
        QCOMPARE(f->TxtName()->text(), name);
        QCOMPARE(f->Field(1)->text(), number);
        f->Window->MnuEdit_Click();
        // Saved without typing, so the boxes must hold the full 40,000 characters for both values
        // to come back whole.
        CmdSave()->click();
        QCOMPARE(f->Window->ContactAction(), QString());
        const Recordset saved = f->Stored(name);
        QVERIFY(!saved.EOF());
        QCOMPARE(saved.Fields(QStringLiteral("Name")).toString(), name);
        QCOMPARE(saved.Fields(QStringLiteral("Field1")).toString(), number);
    }

    // A value shows as its own characters in their stored order: direction
    // controls show as marks and a NUL as its picture, in the list, to the
    // screen reader and in the read-only editor. Editing starts from the
    // stored value, and an edit saved unchanged stores it unchanged.
    void valuesShowAsStoredWithoutSteeringTheDirection_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("override") << QStringLiteral("Bank \u202E0987654321")
                                  << QStringLiteral("Bank \uFFFD0987654321");
        QTest::newRow("embedding") << QStringLiteral("\u202B021 8888\u202C 12")
                                   << QStringLiteral("\uFFFD021 8888\uFFFD 12");
        QTest::newRow("isolate") << QStringLiteral("\u2067بانک 0912\u2069\u2066\u2068x\u2069")
                                 << QStringLiteral("\uFFFDبانک 0912\uFFFD\uFFFD\uFFFDx\uFFFD");
        QTest::newRow("NUL") << QStringLiteral("Bank\u0000 0987 6543") << QStringLiteral("Bank\u2400 0987 6543");
    }
    void valuesShowAsStoredWithoutSteeringTheDirection()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        f = std::make_unique<MainWindowFixture>();
        // The same value is used as the name, as field 1's value and as the description.
        f->AddContact(stored, QStringLiteral("دوستان"), {{1, stored}}, stored);
        ClsDataBase().EditFields(stored, 1, 1, true, *f->Database);
        f->Load();
        // Checked before Shown. After the EditFields call, field 1's label reads the stored value
        // in its shown form.
        QCOMPARE(f->Child<QLabel>(QStringLiteral("LblFieldName_1"))->text(), shown);
        QCOMPARE(f->Field(1)->accessibleName(), shown);
        f->Shown();
        QCOMPARE(f->Listed(), QStringList{shown});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f->LstNames());
        // The screen reader's cell for the list's first row gets the shown form too.
        QCOMPARE(list->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), shown);

        // Clicked by the shown form, since that is the text the list holds.
        f->Click(shown);
        QCOMPARE(f->TxtName()->text(), shown);
        QCOMPARE(f->Field(1)->text(), shown);
        QCOMPARE(f->TxtDesc()->toPlainText(), shown);
        QCOMPARE(QAccessible::queryAccessibleInterface(f->TxtName())->text(QAccessible::Value), shown);

        // Edit mode puts the stored characters back in the boxes, so an unchanged save writes them
        // as they were.
        f->Window->MnuEdit_Click();
        QCOMPARE(f->TxtName()->text(), stored);
        QCOMPARE(f->Field(1)->text(), stored);
        QCOMPARE(f->TxtDesc()->toPlainText(), stored);
        CmdSave()->click();
        const Recordset saved = f->Stored(stored);
        QVERIFY(!saved.EOF());
        QCOMPARE(saved.Fields(QStringLiteral("Name")).toString(), stored);
        QCOMPARE(saved.Fields(QStringLiteral("Field1")).toString(), stored);
        QCOMPARE(saved.Fields(QStringLiteral("Description")).toString(), stored);
        // After the save, the read-only boxes show the shown form again.
        QCOMPARE(f->TxtName()->text(), shown);
        QCOMPARE(f->Field(1)->text(), shown);

        // Shown again after a cancel or a delete, nothing of it comes back.
        f->Window->MnuEdit_Click();
        // A cancel, then a new edit with no contact chosen, starts from empty boxes.
        f->Window->CmdCancel_Click();
        f->Window->MnuEdit_Click();
        QCOMPARE(f->TxtName()->text(), QString());
        QCOMPARE(f->Field(1)->text(), QString());
    }

    void deleteAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsks()
    {
        QFETCH(bool, yes);
        // The one scripted answer goes to the delete question.
        ScriptedMsgBox boxes({yes ? MsgBox::Answer::Yes : MsgBox::Answer::No});
        f->Click(QStringLiteral("آرش کريمي"));
        f->Window->MnuDelete_Click();
        QCOMPARE(boxes.Asked.first().text, DeleteQuestion);
        QCOMPARE(boxes.Asked.first().title, QStringLiteral("تاييد عمليات..."));
        QCOMPARE(boxes.Asked.first().icon, MsgBox::Icon::Question);
        // The row is gone only after a Yes.
        QCOMPARE(f->Stored(QStringLiteral("آرش کريمي")).EOF(), yes);
        if (yes) {
            QCOMPARE(boxes.Texts(), (QStringList{DeleteQuestion, Deleted}));
            QCOMPARE(boxes.Asked.last().title, QStringLiteral("موفقيت عمليات..."));
            QCOMPARE(f->Listed(), QStringList{QStringLiteral("بهرام رضايي")});
            QCOMPARE(f->TxtName()->text(), QString());
        } else {
            QCOMPARE(boxes.Asked.size(), 1);
            QCOMPARE(f->Listed().size(), 2);
            QCOMPARE(f->TxtName()->text(), QStringLiteral("آرش کريمي"));
        }
        // Either way, the menu ends with only its first entry enabled.
        QCOMPARE(f->ContactEntries(), (QList<bool>{true, false, false}));
    }

    // With contacts listed but none selected, delete asks nothing.
    void deleteWithoutSelectionDoesNothing()
    {
        ScriptedMsgBox boxes;
        // No contact was clicked, so the delete asks no question.
        f->Window->MnuDelete_Click();
        QCOMPARE(boxes.Asked.size(), 0);
        QCOMPARE(f->Listed().size(), 2);
    }
};

// QTEST_MAIN supplies main and the application object. The moc include builds the meta-object code
// for the Q_OBJECT class declared in this file.
QTEST_MAIN(TstFrmMainEditor)
#include "tst_FrmMainEditor.moc"
