/*
 * Drives the settings window through its own widgets, against a copy of the shipped phone book in
 * a temporary folder, and checks what it shows, the INI options it writes and the database rows it
 * changes. For each test, init builds a fresh folder, config directory, INI file, phone book and
 * error fixture, and cleanup takes them down in reverse order. The helpers find widgets by object
 * name and turn the enabled and read-only state of a tab into a short string such as "r11100", so
 * one comparison checks a whole tab. Message boxes are answered by a ScriptedMsgBox holding queued
 * answers. The connection dialog is answered by a zero-delay timer that runs inside the dialog's
 * modal loop.
 */
#include "ui/settings/FrmSetting.h"

#include "Child.h"
#include "ErrorDialogFixture.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"
#include "backup/BookBackups.h"
#include "desktop/ModRegistery.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/Schema.h"
#include "ui/datalink/FrmDataLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <optional>

namespace {

// The exact texts the window is expected to show; tests compare the texts ScriptedMsgBox records
// against these, so any change to the window's wording has to be made here too.
const QString WarningTitle = QStringLiteral("اخطار برنامه...");
const QString CatNameMissing = QStringLiteral("براي ادامه فيلد گروه را تکميل نماييد.");
const QString CatNameTaken =
    QStringLiteral("اين نام گروه در ليست گروه ها وجود دارد، براي ادامه يک نام ديگر انتخاب کنيد.");
const QString CatNotEmpty = QStringLiteral("شما قادر به حذف اين گروه نمي باشيد.");
const QString CatDeleteQuestion = QStringLiteral("آيا از حذف اين گروه مطمئن هستيد؟");
const QString CatDeleted = QStringLiteral("گروه با موفقيت حذف شد.");
const QString DataBaseQuestion = QStringLiteral("آيا تغيير رشته اتصال به بانک ذخيره و اعمال شود؟");
// The shipped database's four categories in listed order; most category tests compare both the
// stored rows and the list's name column with this.
const QStringList ShippedCategories{QStringLiteral("خانواده"), QStringLiteral("دوستان"), QStringLiteral("همکاران"),
                                    QStringLiteral("خدمات")};

} // namespace

// Lets QCOMPARE print both FieldDefinition values as "(number, title, align, active)" when they
// differ; QTest frees the buffer this returns.
char* toString(const FieldDefinition& field)
{
    return QTest::toString(
        QStringLiteral("(%1, %2, %3, %4)").arg(field.Number).arg(field.Title).arg(field.Align).arg(field.Active));
}

class TstFrmSetting : public QObject
{
    Q_OBJECT

    std::optional<TestFolder> folder_;
    // Each test's init points XDG_CONFIG_HOME at this directory before writing a new INI file, so
    // settings written in one test never reach the next.
    std::optional<QTemporaryDir> config_;
    // Collects the error reports raised during a test; started in init, ended in cleanup, and read
    // through -> to count Reports.
    ErrorDialogFixture errors_;
    // The book every window is built on; reset in cleanup before the folder that holds its
    // database file.
    std::optional<PhoneBook> book_;

    static QLineEdit* edit(const FrmSetting& w, const char* name) { return child<QLineEdit>(w, name); }
    static QPushButton* button(const FrmSetting& w, const char* name) { return child<QPushButton>(w, name); }
    static QCheckBox* check(const FrmSetting& w, const char* name) { return child<QCheckBox>(w, name); }
    static QTreeView* list(const FrmSetting& w, const char* name) { return child<QTreeView>(w, name); }
    static QToolButton* alignButton(const FrmSetting& w, int index)
    {
        // Builds "CmdAlign_0" to "CmdAlign_2"; the Latin-1 buffer is a temporary, valid only until
        // the end of this full expression, which is long enough for the lookup.
        return child<QToolButton>(w, QStringLiteral("CmdAlign_%1").arg(index).toLatin1().constData());
    }

    // The window shown and active, as its opener leaves it, on the given tab.
    std::unique_ptr<FrmSetting> open(int tab = 0)
    {
        // No parent, so the window is top-level and can be waited on until it is active.
        auto window = std::make_unique<FrmSetting>(nullptr, *book_);
        window->show();
        // Mouse clicks and key presses below need an active window, so failing here stops the
        // whole run instead of letting later steps fail in confusing ways.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the settings window did not become active");
        // The tab is chosen after showing, as a user would pick it; a fresh window's own starting
        // tab is checked on its own in the first test.
        child<QTabWidget>(*window, "TabControl1")->setCurrentIndex(tab);
        return window;
    }

    // Typing into a box: its text goes in where the cursor stands.
    static void type(QLineEdit* box, const QString& text) { box->insert(text); }

    // Clicks the centre of column 1, the name or title column. scrollTo comes first because a row
    // off screen, such as the 20th field, has a rectangle outside the viewport and the click would
    // miss it.
    static void clickRow(QTreeView* view, int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QModelIndex index = view->model()->index(row, 1);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }

    // Takes the selection away from the selected row, as the user does with
    // Ctrl: a click on the row, or Space with the row current.
    static void deselectRow(QTreeView* view, int row, const QString& how)
    {
        // Any value other than "click" takes the keyboard path.
        if (how == u"click") {
            clickRow(view, row, Qt::ControlModifier);
            return;
        }
        // Ctrl+Space toggles the selection of the current index, so the view needs the focus and
        // its current row must be the one being deselected.
        view->setFocus(Qt::TabFocusReason);
        QCOMPARE(view->currentIndex().row(), row);
        QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
    }

    // Reads one column of every row for the given role; the first column's UserRole holds ids such
    // as "ID1".
    static QStringList column(const QTreeView* view, int column, int role = Qt::DisplayRole)
    {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, column).data(role).toString();
        return texts;
    }

    // Position of a name in column 1, or -1 when no row has it.
    static int rowOf(const QTreeView* view, const QString& name) { return column(view, 1).indexOf(name); }

    // Which of the categories tab's controls can be used: the name box, then
    // new, rename, delete, save and cancel.
    static QString catMode(const FrmSetting& w)
    {
        // The first letter is "r" for a read-only name box and "w" for an editable one, then one
        // digit per button in the order listed. For example, "r11100" means new, rename and delete
        // are enabled and save and cancel are not.
        QString mode = edit(w, "TxtCatName")->isReadOnly() ? QStringLiteral("r") : QStringLiteral("w");
        for (const char* name : {"CmdAddCat", "CmdEditCat", "CmdDeleteCat", "CmdSaveCat", "CmdCancelCat"})
            mode += button(w, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return mode;
    }
    // With nothing selected only New works; after a row click, new, rename and delete work; while
    // typing, the box is editable and only save and cancel work.
    static inline const QString CatView = QStringLiteral("r10000");
    static inline const QString CatClick = QStringLiteral("r11100");
    static inline const QString CatTyping = QStringLiteral("w00011");

    // The same for the fields tab: the title box, then edit, save, cancel,
    // active and the three alignment buttons.
    static QString fieldMode(const FrmSetting& w)
    {
        // Eight characters: r or w, then edit, save, cancel, the active box and alignment buttons
        // 0 to 2.
        QString mode = edit(w, "TxtFieldName")->isReadOnly() ? QStringLiteral("r") : QStringLiteral("w");
        for (const char* name : {"CmdEditField", "CmdSaveField", "CmdCancelField"})
            mode += button(w, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        mode += check(w, "ChkActive")->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        for (int index = 0; index < 3; ++index)
            mode += alignButton(w, index)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return mode;
    }
    // FieldView has everything off; FieldClick enables only Edit; FieldEdit makes the box editable
    // and enables everything but Edit.
    static inline const QString FieldView = QStringLiteral("r0000000");
    static inline const QString FieldClick = QStringLiteral("r1000000");
    static inline const QString FieldEdit = QStringLiteral("w0111111");

    // The pressed alignment buttons, as their indexes.
    static QString pressed(const FrmSetting& w)
    {
        // Concatenates the indexes of the checked buttons: an empty string when none is pressed,
        // "1" when only button 1 is, and "02" if two were pressed.
        QString indexes;
        for (int index = 0; index < 3; ++index) {
            if (alignButton(w, index)->isChecked())
                indexes += QString::number(index);
        }
        return indexes;
    }

    // Reads through the book's current connection each time, so after a switch of phone book it
    // reads the new one.
    QStringList storedCategories()
    {
        QStringList names;
        Recordset rows;
        ClsDataBase().GetAllCats(rows, book_->Xcon());
        for (; !rows.EOF(); rows.MoveNext())
            names << rows.Fields(QStringLiteral("CatName")).toString();
        return names;
    }

    // GetAllFields gives one row holding every definition, read here without moving, with Schema
    // naming the columns of field n. Field numbers start at 1 and list rows at 0, so
    // storedField(3) is the field shown at row 2.
    FieldDefinition storedField(int n)
    {
        Recordset rows;
        ClsDataBase().GetAllFields(rows, book_->Xcon());
        return {n, rows.Fields(Schema::FieldName(n)).toString(), rows.Fields(Schema::FieldAlign(n)).toInt(),
                rows.Fields(Schema::FieldActive(n)).toBool()};
    }

    static QString option(const QString& key)
    {
        return ReadFromINI(QStringLiteral("Options"), key, SettingsPath());
    }

    // The raw file, for checks that ReadFromINI cannot make, such as telling an empty written
    // value from a missing key.
    static QString settingsText()
    {
        QFile file(SettingsPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    static QString storedLocation()
    {
        return ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsPath());
    }

    // A second phone book with a category of its own.
    QString secondPhoneBook()
    {
        // QFile::copy keeps the source's permissions, so the copy is made writable for its owner
        // before categories are added to it.
        const QString path = folder_->File(QStringLiteral("دفترچه دوم.db"));
        QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Connection second;
        second.Open(ConnectionTextFor(path));
        // A category only this book has, so the stored or listed categories show which book is
        // open.
        ClsDataBase().AddCategory(QStringLiteral("فقط در دوم"), second);
        return path;
    }

    // Answers the connection dialog the settings window opens: picks File
    // and confirms, or cancels when File is empty. What the dialog said about
    // the file it refused, if it refused one, lands in Refusal.
    void answerConnectionDialog(const QString& File, QString* Refusal = nullptr)
    {
        // The zero-delay timer fires only once the click below has started the dialog's modal
        // loop. File and Refusal are captured by value because the lambda runs after this function
        // has returned; the string Refusal points to must outlive the click.
        QTimer::singleShot(0, this, [File, Refusal] {
            auto* dialog = qobject_cast<FrmDataLink*>(QApplication::activeModalWidget());
            // A failed check here returns from the lambda only, leaving the dialog open.
            QVERIFY(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!File.isEmpty()) {
                dialog->findChild<QLineEdit*>(QStringLiteral("TxtFile"))->setText(File);
                buttons->button(QDialogButtonBox::Ok)->click();
                // A dialog that closed on OK took the file; one still visible refused it and shows
                // why in LblResult.
                if (!dialog->isVisible())
                    return;
                if (Refusal)
                    *Refusal = dialog->findChild<QLabel*>(QStringLiteral("LblResult"))->text();
            }
            // Reached when no file was given or when the file was refused; either way the dialog
            // is left by Cancel.
            buttons->button(QDialogButtonBox::Cancel)->click();
        });
    }

private slots:
    // XDG_CONFIG_HOME is set before WriteNewINI so the new file lands in this test's directory,
    // and the book is opened once that file exists.
    void init()
    {
        folder_.emplace();
        config_.emplace();
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
        WriteNewINI();
        book_.emplace(folder_->OpenShippedDatabase());
        errors_.Start();
    }

    void cleanup()
    {
        // Drops any prompt a test put in place of the connection dialog, so it cannot answer in
        // the next test.
        FrmDataLink::SetPromptForTests({});
        errors_.End();
        book_.reset();
        config_.reset();
        folder_.reset();
        // Checked after everything is torn down, so errors raised while closing the book also
        // count.
        VERIFY_NO_UNEXPECTED_ERROR(errors_);
    }

    // ----- the window -----

    void opensOnTheGeneralTabWithEverythingLoaded()
    {
        const auto w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("تنظيمات"));
        QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
        QVERIFY(w->isModal());
        // At least 361 by 369, and equal minimum and maximum sizes mean the window cannot be
        // resized.
        QVERIFY(w->width() >= 361 && w->height() >= 369);
        QCOMPARE(w->minimumSize(), w->maximumSize());

        auto* tabs = child<QTabWidget>(*w, "TabControl1");
        QStringList captions;
        for (int tab = 0; tab < tabs->count(); ++tab)
            captions << tabs->tabText(tab);
        QCOMPARE(captions, (QStringList{QStringLiteral("تنظيمات"), QStringLiteral("دسته بندي"),
                                        QStringLiteral("فيلدها"), QStringLiteral("بانک اطلاعات")}));
        // A window that open() has not touched, to check that construction itself starts on tab 0.
        const auto fresh = std::make_unique<FrmSetting>(nullptr, *book_);
        QCOMPARE(child<QTabWidget>(*fresh, "TabControl1")->currentIndex(), 0);

        // A first start's defaults.
        QVERIFY(!check(*w, "ChkStartWindows")->isChecked());
        QVERIFY(!check(*w, "ChkCloseProgram")->isChecked());
        QCOMPARE(edit(*w, "TxtcompanyName")->text(), QStringLiteral("دفترچه تلفن"));
        QVERIFY(button(*w, "CmdApply")->isDefault());

        // The lists read right to left with their headers.
        for (const char* name : {"LstCatNames", "LstFields"}) {
            QCOMPARE(list(*w, name)->layoutDirection(), Qt::RightToLeft);
            QCOMPARE(list(*w, name)->header()->layoutDirection(), Qt::RightToLeft);
        }

        QTreeView* cats = list(*w, "LstCatNames");
        QCOMPARE(cats->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("کد"));
        QCOMPARE(cats->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("گروه"));
        // Categories show their code in column 0 and keep "ID" plus that code as UserRole data.
        QCOMPARE(column(cats, 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(cats, 0, Qt::UserRole), (QStringList{"ID1", "ID2", "ID3", "ID4"}));
        QCOMPARE(column(cats, 1), ShippedCategories);
        QCOMPARE(catMode(*w), CatView);
        QCOMPARE(edit(*w, "TxtCatName")->text(), QString());

        QTreeView* fields = list(*w, "LstFields");
        QCOMPARE(fields->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("فيلد ها"));
        QCOMPARE(fields->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("عنوان"));
        // One row per field definition, 20 in all, named Field1 to Field20 in column 0.
        QCOMPARE(fields->model()->rowCount(), 20);
        QCOMPARE(column(fields, 0).first(), QStringLiteral("Field1"));
        QCOMPARE(column(fields, 0, Qt::UserRole).last(), QStringLiteral("Field20"));
        QCOMPARE(column(fields, 1).first(), QStringLiteral("تلفن"));
        QCOMPARE(column(fields, 1).last(), QStringLiteral("ساير"));
        QCOMPARE(fieldMode(*w), FieldView);
        QCOMPARE(pressed(*w), QString());
        QVERIFY(!check(*w, "ChkActive")->isChecked());

        QLineEdit* location = edit(*w, "TxtDataBase");
        // The connection text is shown left to right and cannot be edited; only CmdDataBase
        // changes it.
        QCOMPARE(location->text(), DefaultConnectionText());
        QVERIFY(location->isReadOnly());
        QCOMPARE(location->layoutDirection(), Qt::LeftToRight);
    }

    void everyControlHasItsNameAndAnAccessibleName()
    {
        const auto w = open();
        const char* names[] = {
            "TabControl1",   "CmdClose",       "GroupBox_0",     "ChkStartWindows", "ChkCloseProgram", "GroupBox_1",
            "Label",         "TxtcompanyName", "CmdApply",       "LstCatNames",     "Label3",          "TxtCatName",
            "CmdAddCat",     "CmdEditCat",     "CmdDeleteCat",   "CmdSaveCat",      "CmdCancelCat",    "LstFields",
            "Label1",        "TxtFieldName",   "CmdAlign_0",     "CmdAlign_1",      "CmdAlign_2",      "ChkActive",
            "CmdEditField",  "CmdSaveField",   "CmdCancelField", "Label2",          "TxtDataBase",     "CmdDataBase",
            "GroupBoxTrash", "LblTrashDays",   "TxtTrashDays"};
        // QVERIFY2 prints the name of the control whose accessible name is empty.
        for (const char* name : names)
            QVERIFY2(!child<QWidget>(*w, name)->accessibleName().isEmpty(), name);
        // The alignment buttons show icons only, so their accessible names are all they carry for
        // a screen reader.
        for (int index = 0; index < 3; ++index) {
            QVERIFY(!alignButton(*w, index)->icon().isNull());
            QVERIFY(alignButton(*w, index)->text().isEmpty());
        }
    }

    // ----- general options -----

    void optionsThatAreMissingOrNotNumbersLeaveTheBoxesClear_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("startTicked");
        QTest::addColumn<bool>("closeTicked");
        QTest::addColumn<QString>("company");
        // Each row is the body of the [Options] section. A box is ticked only for a value read as
        // 1: " 1 " with spaces counts, while "yes", "1a", "7" and "99999999" do not. The company
        // text is taken as written.
        QTest::newRow("both ticked") << "ChkStartWindows=1\nChkClose=1\nTxtcompanyName=Acme" << true << true
                                     << "Acme";
        QTest::newRow("one ticked") << "ChkStartWindows=0\nChkClose= 1 \nTxtcompanyName=" << false << true << "";
        QTest::newRow("empty values") << "ChkStartWindows=\nChkClose=\nTxtcompanyName=x" << false << false << "x";
        QTest::newRow("not numbers") << "ChkStartWindows=yes\nChkClose=1a\nTxtcompanyName=y" << false << false
                                     << "y";
        QTest::newRow("not a state") << "ChkStartWindows=7\nChkClose=99999999\nTxtcompanyName=z" << false << false
                                     << "z";
        QTest::newRow("keys missing") << "" << false << false << "";
    }
    void optionsThatAreMissingOrNotNumbersLeaveTheBoxesClear()
    {
        QFETCH(QString, file);
        QFETCH(bool, startTicked);
        QFETCH(bool, closeTicked);
        QFETCH(QString, company);
        QFile settings(SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Both sections are written, with [Data Base] after [Options], so a bad option value does
        // not keep the location from loading.
        settings.write((QStringLiteral("[Options]\n") + file + QStringLiteral("\n[Data Base]\nLocation=")
                        + DefaultConnectionText() + QLatin1Char('\n'))
                           .toUtf8());
        settings.close();

        const auto w = open();
        QCOMPARE(check(*w, "ChkStartWindows")->isChecked(), startTicked);
        QCOMPARE(check(*w, "ChkCloseProgram")->isChecked(), closeTicked);
        QCOMPARE(edit(*w, "TxtcompanyName")->text(), company);
        // Everything before the options still loaded, and nothing was shown.
        QCOMPARE(edit(*w, "TxtDataBase")->text(), DefaultConnectionText());
        QCOMPARE(errors_->Reports.size(), 0);
    }

    void applyWritesEveryOptionAndEnterClicksIt()
    {
        QFile settings(SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only the location is in the file, so the window starts with every option missing.
        settings.write(("[Data Base]\nLocation=" + DefaultConnectionText() + "\n").toUtf8());
        settings.close();
        ScriptedMsgBox boxes;

        const auto w = open();
        // Applying with nothing loaded writes 0, 0, an empty company name and 30 days in the
        // trash.
        button(*w, "CmdApply")->click();
        QCOMPARE(option(QStringLiteral("ChkStartWindows")), QStringLiteral("0"));
        QCOMPARE(option(QStringLiteral("ChkClose")), QStringLiteral("0"));
        // ReadFromINI would give the same empty result for a missing key, so the raw text shows
        // the key really was written, in upper case and with an empty value.
        QVERIFY(settingsText().contains(QStringLiteral("TXTCOMPANYNAME=\n")));
        QCOMPARE(option(QStringLiteral("TrashDays")), QStringLiteral("30"));

        check(*w, "ChkStartWindows")->click();
        check(*w, "ChkCloseProgram")->click();
        QLineEdit* company = edit(*w, "TxtcompanyName");
        company->setFocus();
        type(company, QStringLiteral("شرکت نمونه"));
        child<QSpinBox>(*w, "TxtTrashDays")->setValue(7);
        // Return in the company box clicks the dialog's default button, CmdApply, which writes all
        // four new values.
        QTest::keyClick(company, Qt::Key_Return);
        QCOMPARE(option(QStringLiteral("ChkStartWindows")), QStringLiteral("1"));
        QCOMPARE(option(QStringLiteral("ChkClose")), QStringLiteral("1"));
        QCOMPARE(option(QStringLiteral("TxtcompanyName")), QStringLiteral("شرکت نمونه"));
        QCOMPARE(option(QStringLiteral("TrashDays")), QStringLiteral("7"));
        // Applying keeps the window open and asks nothing.
        QVERIFY(w->isVisible());
        QVERIFY(boxes.Asked.isEmpty());
        // Starting with the desktop is settled when the program exits.
        QVERIFY(!QFile::exists(AutostartEntryPath(RunValueName)));
    }

    void aCompanyNameNotAppliedIsDiscarded()
    {
        // The INI still holds what WriteNewINI wrote in init: the default company name and
        // ChkClose=0.
        const auto w = open();
        QSignalSpy refresh(w.get(), &FrmSetting::MainWindowRefreshNeeded);
        edit(*w, "TxtcompanyName")->setText(QStringLiteral("تايپ شده"));
        check(*w, "ChkCloseProgram")->click();
        button(*w, "CmdClose")->click();
        // Closing still asks the main window to refresh once, even though nothing was applied.
        QCOMPARE(refresh.size(), 1);
        QCOMPARE(option(QStringLiteral("TxtcompanyName")), QStringLiteral("دفترچه تلفن"));
        QCOMPARE(option(QStringLiteral("ChkClose")), QStringLiteral("0"));
    }

    // The opener waits in exec(); only "بستن" and Esc ask for the refresh.
    void closingRefreshesTheMainWindowOnlyThroughCloseOrEsc_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("close button") << "button" << 1;
        QTest::newRow("Esc") << "escape" << 1;
        QTest::newRow("title-bar close box") << "box" << 0;
        QTest::newRow("apply, then the close box") << "apply" << 0;
    }
    void closingRefreshesTheMainWindowOnlyThroughCloseOrEsc()
    {
        QFETCH(QString, way);
        QFETCH(int, refreshes);
        // A shown parent, to check that exec() leaves the window's parent unchanged.
        QWidget owner;
        owner.show();
        FrmSetting w(&owner, *book_);
        QSignalSpy refresh(&w, &FrmSetting::MainWindowRefreshNeeded);
        // The main window refreshes once the settings window is gone.
        connect(&w, &FrmSetting::MainWindowRefreshNeeded, this, [&w] { QVERIFY(!w.isVisible()); });
        // Queued on the window, so it runs inside the event loop exec() starts below.
        QTimer::singleShot(0, &w, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QWidget* focused = child<QLineEdit>(w, "TxtcompanyName");
            focused->setFocus();
            if (way == u"button") {
                button(w, "CmdClose")->click();
            } else if (way == u"escape") {
                QTest::keyClick(focused, Qt::Key_Escape);
            } else {
                if (way == u"apply")
                    button(w, "CmdApply")->click();
                w.close();
            }
        });
        // Blocks until one of the four ways above closes the window.
        w.exec();
        QVERIFY(!w.isVisible());
        QCOMPARE(refresh.size(), refreshes);
        QCOMPARE(w.parentWidget(), &owner);
    }

    // ----- categories -----

    void aNewCategoryIsStoredAsTyped()
    {
        // No queued answers; Asked stays empty only if the window shows no box at all.
        ScriptedMsgBox boxes;
        const auto w = open(1);
        QLineEdit* name = edit(*w, "TxtCatName");
        // A row is clicked first, so New has to clear the box it filled.
        clickRow(list(*w, "LstCatNames"), 1);
        QCOMPARE(catMode(*w), CatClick);

        button(*w, "CmdAddCat")->click();
        QCOMPARE(catMode(*w), CatTyping);
        QVERIFY(name->hasFocus());
        QCOMPARE(name->text(), QString());
        // Leading and trailing spaces are stored as typed; only a name made of spaces alone is
        // refused.
        type(name, QStringLiteral("  همسايه ها "));
        button(*w, "CmdSaveCat")->click();

        QCOMPARE(storedCategories(), (ShippedCategories + QStringList{QStringLiteral("  همسايه ها ")}));
        // The list is reloaded from the database, in the same order.
        QCOMPARE(column(list(*w, "LstCatNames"), 1), storedCategories());
        QCOMPARE(catMode(*w), CatView);
        QCOMPARE(name->text(), QStringLiteral("  همسايه ها "));
        QVERIFY(boxes.Asked.isEmpty());
    }

    void saveRefusesAnEmptyOrTakenName_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("new, spaces only") << "CmdAddCat" << "   " << CatNameMissing;
        QTest::newRow("new, nothing") << "CmdAddCat" << "" << CatNameMissing;
        QTest::newRow("new, a name that exists") << "CmdAddCat" << "همکاران" << CatNameTaken;
        QTest::newRow("rename to another's name") << "CmdEditCat" << "خانواده" << CatNameTaken;
        // Renaming a category to its own name is refused as taken as well.
        QTest::newRow("rename to the same name") << "CmdEditCat" << "دوستان" << CatNameTaken;
    }
    void saveRefusesAnEmptyOrTakenName()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedMsgBox boxes;
        const auto w = open(1);
        clickRow(list(*w, "LstCatNames"), 1);
        // The data row names the button that starts typing: New or Rename.
        button(*w, start.toLatin1().constData())->click();
        QLineEdit* name = edit(*w, "TxtCatName");
        name->setText(typed);
        // The focus is put on Save, so the focus check below proves the window gives it back to
        // the name box after the warning.
        button(*w, "CmdSaveCat")->setFocus();
        button(*w, "CmdSaveCat")->click();

        // Exactly one error box with only OK, and nothing stored.
        QCOMPARE(boxes.Texts(), QStringList{message});
        QCOMPARE(boxes.Asked[0].title, WarningTitle);
        QCOMPARE(boxes.Asked[0].icon, MsgBox::Icon::Error);
        QCOMPARE(boxes.Asked[0].buttons, MsgBox::Buttons::Ok);
        QVERIFY(name->hasFocus());
        QCOMPARE(catMode(*w), CatTyping);
        QCOMPARE(storedCategories(), ShippedCategories);
    }

    void renamingChangesTheCategoryAndKeepsItsContacts()
    {
        // A contact in category 2, the one listed at row 1.
        ClsDataBase().AddContact(2, QStringLiteral("علي"), QString(), {}, book_->Xcon());
        const auto w = open(1);
        QTreeView* cats = list(*w, "LstCatNames");
        clickRow(cats, rowOf(cats, QStringLiteral("دوستان")));
        QLineEdit* name = edit(*w, "TxtCatName");
        QCOMPARE(name->text(), QStringLiteral("دوستان"));

        button(*w, "CmdEditCat")->click();
        QCOMPARE(catMode(*w), CatTyping);
        QVERIFY(name->hasFocus());
        QCOMPARE(name->selectedText(), QStringLiteral("دوستان"));
        // The whole old name is selected, and QLineEdit::insert replaces a selection, so the box
        // ends up holding only the new name.
        type(name, QStringLiteral("رفقا"));
        button(*w, "CmdSaveCat")->click();

        QCOMPARE(storedCategories()[1], QStringLiteral("رفقا"));
        // The rename keeps id 2, and CheckCatEmpty still returns true for category 2, where the
        // contact added above was put.
        QCOMPARE(ClsDataBase().GetCatID(QStringLiteral("رفقا"), book_->Xcon()), qint64(2));
        QVERIFY(ClsDataBase().CheckCatEmpty(2, book_->Xcon()));
        QCOMPARE(column(cats, 1)[1], QStringLiteral("رفقا"));
        QCOMPARE(catMode(*w), CatView);
        QCOMPARE(name->text(), QStringLiteral("رفقا"));
    }

    void cancelAndAClickLeaveTypingWithoutSaving()
    {
        const auto w = open(1);
        QLineEdit* name = edit(*w, "TxtCatName");
        button(*w, "CmdAddCat")->click();
        type(name, QStringLiteral("موقت"));
        // Cancel leaves the typed text in the box but stores nothing.
        button(*w, "CmdCancelCat")->click();
        QCOMPARE(catMode(*w), CatView);
        QCOMPARE(name->text(), QStringLiteral("موقت"));

        button(*w, "CmdAddCat")->click();
        type(name, QStringLiteral("موقت"));
        // Clicking a row also ends typing, replacing the typed text with that row's name.
        clickRow(list(*w, "LstCatNames"), 2);
        QCOMPARE(catMode(*w), CatClick);
        QCOMPARE(name->text(), QStringLiteral("همکاران"));
        QCOMPARE(storedCategories(), ShippedCategories);
    }

    void theNameBoxSelectsItsWholeTextOnFocus()
    {
        const auto w = open(1);
        QTreeView* cats = list(*w, "LstCatNames");
        clickRow(cats, 0);
        QLineEdit* name = edit(*w, "TxtCatName");
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        // QTRY_COMPARE waits, because the selection may come after the click event itself.
        QTRY_COMPARE(name->selectedText(), QStringLiteral("خانواده"));
        // Leaving the box clears the selection, and coming back by Tab selects the whole text
        // again.
        cats->setFocus(Qt::TabFocusReason);
        QVERIFY(!name->hasSelectedText());
        name->setFocus(Qt::TabFocusReason);
        QCOMPARE(name->selectedText(), QStringLiteral("خانواده"));
    }

    void aCategoryIsDeletedOnlyWhenEmptyAndConfirmed_data()
    {
        QTest::addColumn<bool>("holdsContacts");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        // A category holding contacts is refused before any question; otherwise the answer
        // decides, and a confirmed deletion is followed by a success box.
        QTest::newRow("holds contacts") << true << true << QStringList{CatNotEmpty} << false;
        QTest::newRow("declined") << false << false << QStringList{CatDeleteQuestion} << false;
        QTest::newRow("confirmed") << false << true << QStringList{CatDeleteQuestion, CatDeleted} << true;
    }
    void aCategoryIsDeletedOnlyWhenEmptyAndConfirmed()
    {
        QFETCH(bool, holdsContacts);
        QFETCH(bool, confirm);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        if (holdsContacts)
            ClsDataBase().AddContact(3, QStringLiteral("رضا"), QString(), {}, book_->Xcon());
        // One queued answer, used only by the question.
        ScriptedMsgBox boxes({confirm ? MsgBox::Answer::Yes : MsgBox::Answer::No});
        const auto w = open(1);
        QTreeView* cats = list(*w, "LstCatNames");
        clickRow(cats, 2);
        button(*w, "CmdDeleteCat")->click();

        QCOMPARE(boxes.Texts(), messages);
        if (holdsContacts)
            QCOMPARE(boxes.Asked[0].title, WarningTitle);
        if (!holdsContacts) {
            QCOMPARE(boxes.Asked[0].title, QStringLiteral("تاييد عمليات..."));
            QCOMPARE(boxes.Asked[0].buttons, MsgBox::Buttons::YesNo);
            QCOMPARE(boxes.Asked[0].icon, MsgBox::Icon::Question);
        }
        if (deleted) {
            QCOMPARE(boxes.Asked[1].title, QStringLiteral("موفقيت عمليات..."));
            QCOMPARE(boxes.Asked[1].icon, MsgBox::Icon::Information);
        }
        QStringList expected = ShippedCategories;
        // Row 2 is the deleted category.
        if (deleted)
            expected.removeAt(2);
        QCOMPARE(storedCategories(), expected);
        QCOMPARE(column(cats, 1), expected);
        // After a deletion no row is selected, but the box still shows the deleted name.
        QCOMPARE(catMode(*w), deleted ? CatView : CatClick);
        QCOMPARE(edit(*w, "TxtCatName")->text(), QStringLiteral("همکاران"));
    }

    // A row deselected with Ctrl leaves no category to rename or delete: the
    // tab is back in its mode of no selection, showing the last name.
    void aRowDeselectedLeavesNothingToRenameOrDelete_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("pressedFirst");
        // pressedFirst names a button clicked before the deselection; CmdEditCat puts the tab in
        // rename mode.
        QTest::newRow("Ctrl+click on the shown category") << "click" << "";
        QTest::newRow("Ctrl+click while renaming") << "click" << "CmdEditCat";
        QTest::newRow("Ctrl+Space on the shown category") << "key" << "";
    }
    void aRowDeselectedLeavesNothingToRenameOrDelete()
    {
        QFETCH(QString, how);
        QFETCH(QString, pressedFirst);
        ScriptedMsgBox boxes;
        const auto w = open(1);
        QTreeView* cats = list(*w, "LstCatNames");
        clickRow(cats, 1);
        if (!pressedFirst.isEmpty())
            button(*w, pressedFirst.toLatin1().constData())->click();
        deselectRow(cats, 1, how);

        // Nothing is selected, no error is raised, and the name box keeps the last name shown.
        QVERIFY(!cats->selectionModel()->hasSelection());
        QCOMPARE(errors_->Reports.size(), 0);
        QCOMPARE(catMode(*w), CatView);
        QCOMPARE(edit(*w, "TxtCatName")->text(), QStringLiteral("دوستان"));
        QVERIFY(boxes.Asked.isEmpty());
        QCOMPARE(storedCategories(), ShippedCategories);
        // A new click on the same row brings the click mode back.
        clickRow(cats, 1);
        QCOMPARE(catMode(*w), CatClick);
    }

    // Category ids are 64-bit: one past 16 bits, or past 32, is deleted like
    // any other, and one that holds contacts is refused.
    void aCategoryWithALargeIdIsDeletedLikeAnyOther_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("holdsContacts");
        // 32768 and 40000 are past the largest 16-bit signed value, and 5000000000 is past 32
        // bits.
        QTest::newRow("past 16 bits") << qint64(40000) << false;
        QTest::newRow("past 32 bits") << qint64(5000000000) << false;
        QTest::newRow("past 16 bits, holding contacts") << qint64(32768) << true;
    }
    void aCategoryWithALargeIdIsDeletedLikeAnyOther()
    {
        QFETCH(qint64, id);
        QFETCH(bool, holdsContacts);
        // Inserted with an explicit id through a bound parameter, so the id stays a 64-bit value.
        book_->Xcon().Execute("insert into tblCategory (ID, CatName) values (?, ?)",
                     {id, QStringLiteral("بزرگ")});
        if (holdsContacts)
            ClsDataBase().AddContact(id, QStringLiteral("رضا"), QString(), {}, book_->Xcon());
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        const auto w = open(1);
        QTreeView* cats = list(*w, "LstCatNames");
        // The new category is listed last, for example with UserRole "ID5000000000".
        QCOMPARE(column(cats, 0, Qt::UserRole).last(), QStringLiteral("ID") + QString::number(id));
        clickRow(cats, rowOf(cats, QStringLiteral("بزرگ")));
        button(*w, "CmdDeleteCat")->click();

        QCOMPARE(errors_->Reports.size(), 0);
        const QStringList messages =
            holdsContacts ? QStringList{CatNotEmpty} : QStringList{CatDeleteQuestion, CatDeleted};
        QCOMPARE(boxes.Texts(), messages);
        // A category holding contacts stays after the refusal.
        const QStringList expected = holdsContacts ? ShippedCategories + QStringList{QStringLiteral("بزرگ")}
                                                   : ShippedCategories;
        QCOMPARE(storedCategories(), expected);
        QCOMPARE(column(cats, 1), expected);
    }

    void theFirstCategoryOfAnEmptyPhoneBook()
    {
        // Leaves the book with no category at all.
        book_->Xcon().Execute("delete from tblCategory");
        const auto w = open(1);
        QTreeView* cats = list(*w, "LstCatNames");
        QCOMPARE(cats->model()->rowCount(), 0);
        // A click in the empty list changes nothing.
        QTest::mouseClick(cats->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(catMode(*w), CatView);

        button(*w, "CmdAddCat")->click();
        type(edit(*w, "TxtCatName"), QStringLiteral("اولين"));
        button(*w, "CmdSaveCat")->click();
        QCOMPARE(storedCategories(), QStringList{QStringLiteral("اولين")});
        QCOMPARE(column(cats, 1), QStringList{QStringLiteral("اولين")});
        QCOMPARE(catMode(*w), CatView);
    }

    // ----- fields -----

    void editingAFieldStoresItsDefinitionAsTyped()
    {
        ScriptedMsgBox boxes;
        const auto w = open(2);
        QTreeView* fields = list(*w, "LstFields");
        // Row 2 is field 3, which is active with alignment button 1 pressed.
        clickRow(fields, 2);
        QLineEdit* title = edit(*w, "TxtFieldName");
        QCOMPARE(title->text(), QStringLiteral("آدرس"));
        QVERIFY(check(*w, "ChkActive")->isChecked());
        QCOMPARE(pressed(*w), QStringLiteral("1"));
        QCOMPARE(fieldMode(*w), FieldClick);

        button(*w, "CmdEditField")->click();
        QCOMPARE(fieldMode(*w), FieldEdit);
        // The title is stored with its spaces as typed.
        title->setText(QStringLiteral(" نشاني  "));
        check(*w, "ChkActive")->click();
        // Pressing button 2 releases button 1.
        alignButton(*w, 2)->click();
        QCOMPARE(pressed(*w), QStringLiteral("2"));
        button(*w, "CmdSaveField")->click();

        // The definition stores its number, the title, the code of the pressed button and the
        // active state.
        QCOMPARE(storedField(3), (FieldDefinition{3, QStringLiteral(" نشاني  "), 2, false}));
        QCOMPARE(column(fields, 1)[2], QStringLiteral(" نشاني  "));
        QCOMPARE(fieldMode(*w), FieldView);
        // The boxes keep what they show.
        QCOMPARE(title->text(), QStringLiteral(" نشاني  "));
        QVERIFY(!check(*w, "ChkActive")->isChecked());
        QCOMPARE(pressed(*w), QStringLiteral("2"));
        QVERIFY(boxes.Asked.isEmpty());

        // Ticked again, the field comes back.
        clickRow(fields, 2);
        button(*w, "CmdEditField")->click();
        check(*w, "ChkActive")->click();
        button(*w, "CmdSaveField")->click();
        QCOMPARE(storedField(3), (FieldDefinition{3, QStringLiteral(" نشاني  "), 2, true}));
    }

    void aBlankTitleIsRefusedSilently()
    {
        ScriptedMsgBox boxes;
        const auto w = open(2);
        clickRow(list(*w, "LstFields"), 0);
        button(*w, "CmdEditField")->click();
        QLineEdit* title = edit(*w, "TxtFieldName");
        // A title of spaces only is refused, with no box shown.
        title->setText(QStringLiteral("   "));
        button(*w, "CmdSaveField")->setFocus();
        button(*w, "CmdSaveField")->click();
        QVERIFY(boxes.Asked.isEmpty());
        QVERIFY(title->hasFocus());
        QCOMPARE(fieldMode(*w), FieldEdit);
        // Field 1 keeps its stored definition.
        QCOMPARE(storedField(1), (FieldDefinition{1, QStringLiteral("تلفن"), 1, true}));
    }

    void theAlignmentButtonsKeepExactlyOnePressed()
    {
        const auto w = open(2);
        clickRow(list(*w, "LstFields"), 0);
        button(*w, "CmdEditField")->click();
        // Clicking the pressed button leaves it pressed, so it is pressed twice here; every click
        // leaves exactly one button pressed.
        for (const auto& [click, expected] : {std::pair{0, "0"}, {0, "0"}, {2, "2"}, {1, "1"}, {1, "1"}}) {
            alignButton(*w, click)->click();
            QCOMPARE(pressed(*w), QString::fromLatin1(expected));
        }
        // Left to right: left, centre, right.
        QVERIFY(alignButton(*w, 0)->mapTo(w.get(), QPoint()).x() < alignButton(*w, 2)->mapTo(w.get(), QPoint()).x());
        QVERIFY(alignButton(*w, 2)->mapTo(w.get(), QPoint()).x() < alignButton(*w, 1)->mapTo(w.get(), QPoint()).x());
    }

    // A stored code outside 0 to 2 leaves the buttons as they were, and the
    // save stores what they show: the earlier field's code, or 0.
    void anUnknownAlignmentKeepsTheButtonsAsTheyWere_data()
    {
        QTest::addColumn<int>("earlierRow");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        // earlierRow is the row clicked before field 2; -1 means field 2 is the first field
        // loaded.
        QTest::newRow("after a right-aligned field") << 0 << "1" << 1;
        QTest::newRow("after a left-aligned field") << 3 << "0" << 0;
        QTest::newRow("first field loaded") << -1 << "" << 0;
    }
    void anUnknownAlignmentKeepsTheButtonsAsTheyWere()
    {
        QFETCH(int, earlierRow);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        // Field 2 gets code 7, outside 0 to 2, and field 4 gets 0. For example, with field 1
        // clicked first its button 1 stays pressed over field 2, and saving stores 1.
        book_->Xcon().Execute("update tblFieldName set Field2Align = 7, Field4Align = 0");
        const auto w = open(2);
        QTreeView* fields = list(*w, "LstFields");
        if (earlierRow >= 0)
            clickRow(fields, earlierRow);
        clickRow(fields, 1);
        QCOMPARE(pressed(*w), shown);
        button(*w, "CmdEditField")->click();
        button(*w, "CmdSaveField")->click();
        QCOMPARE(storedField(2).Align, stored);
    }

    void cancelAndAClickLeaveEditingWithoutSaving()
    {
        const auto w = open(2);
        QTreeView* fields = list(*w, "LstFields");
        // Row 4 is field 5, whose stored title is unchanged by the end of this test.
        clickRow(fields, 4);
        button(*w, "CmdEditField")->click();
        QLineEdit* title = edit(*w, "TxtFieldName");
        title->setText(QStringLiteral("دورنگار"));
        button(*w, "CmdCancelField")->click();
        QCOMPARE(fieldMode(*w), FieldView);
        QCOMPARE(title->text(), QStringLiteral("دورنگار"));

        clickRow(fields, 4);
        button(*w, "CmdEditField")->click();
        title->setText(QStringLiteral("دورنگار"));
        // A click on row 19, field 20, ends the edit and loads that field's inactive definition.
        clickRow(fields, 19);
        QCOMPARE(fieldMode(*w), FieldClick);
        QCOMPARE(title->text(), QStringLiteral("ساير"));
        QVERIFY(!check(*w, "ChkActive")->isChecked());
        QCOMPARE(storedField(5).Title, QStringLiteral("فکس"));
    }

    // A row deselected with Ctrl leaves no field to edit: the tab is back in
    // its mode of no selection, and the boxes keep what they show.
    void aRowDeselectedLeavesNothingToEdit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("editing");
        QTest::newRow("Ctrl+click on the shown field") << "click" << false;
        QTest::newRow("Ctrl+click while editing") << "click" << true;
        QTest::newRow("Ctrl+Space on the shown field") << "key" << false;
    }
    void aRowDeselectedLeavesNothingToEdit()
    {
        QFETCH(QString, how);
        QFETCH(bool, editing);
        ScriptedMsgBox boxes;
        const auto w = open(2);
        QTreeView* fields = list(*w, "LstFields");
        // Row 2 is field 3, with alignment button 1 pressed.
        clickRow(fields, 2);
        QLineEdit* title = edit(*w, "TxtFieldName");
        if (editing) {
            button(*w, "CmdEditField")->click();
            title->setText(QStringLiteral("نشاني"));
        }
        deselectRow(fields, 2, how);

        QVERIFY(!fields->selectionModel()->hasSelection());
        QCOMPARE(errors_->Reports.size(), 0);
        QCOMPARE(fieldMode(*w), FieldView);
        // An edit in progress keeps its typed title in the box, though it is never stored.
        QCOMPARE(title->text(), editing ? QStringLiteral("نشاني") : QStringLiteral("آدرس"));
        QCOMPARE(pressed(*w), QStringLiteral("1"));
        QVERIFY(boxes.Asked.isEmpty());
        QCOMPARE(storedField(3).Title, QStringLiteral("آدرس"));
        clickRow(fields, 2);
        QCOMPARE(fieldMode(*w), FieldClick);
    }

    void theKeyboardReachesRowsToo()
    {
        const auto w = open(2);
        QTreeView* fields = list(*w, "LstFields");
        // Moving with Down loads the next row exactly as a click would.
        fields->setFocus(Qt::TabFocusReason);
        QCOMPARE(fieldMode(*w), FieldView);
        QTest::keyClick(fields, Qt::Key_Down);
        QCOMPARE(fields->currentIndex().row(), 1);
        QCOMPARE(edit(*w, "TxtFieldName")->text(), QStringLiteral("موبايل"));
        QCOMPARE(fieldMode(*w), FieldClick);
    }

    // ----- database location -----

    void cancellingOrRefusingChangesNothing_data()
    {
        // An empty file cancels the dialog; the other two are refused with the text given, one
        // because it holds only filler bytes and one because it does not exist.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cancelled") << "" << "";
        QTest::newRow("not a database") << "notes.db" << "اين فايل بانک اطلاعات نيست.";
        QTest::newRow("missing") << "gone.db" << "فايل بانک پيدا نشد.";
    }
    void cancellingOrRefusingChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        QFile notes(folder_->File(QStringLiteral("notes.db")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4096, 'x'));
        notes.close();
        // A Yes is queued but must never be asked for.
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        const auto w = open(3);
        // The address of the current connection, to show later that it was not replaced.
        const Connection* before = &book_->Xcon();
        QString said;
        answerConnectionDialog(file.isEmpty() ? QString() : folder_->File(file), &said);
        button(*w, "CmdDataBase")->click();

        QCOMPARE(said, refusal);
        QVERIFY(boxes.Asked.isEmpty());
        QCOMPARE(edit(*w, "TxtDataBase")->text(), DefaultConnectionText());
        QCOMPARE(storedLocation(), DefaultConnectionText());
        QCOMPARE(&book_->Xcon(), before);
        QVERIFY(book_->Xcon().IsOpen());
    }

    void answeringNoChangesNothing()
    {
        // The dialog accepts the second book, but the question is answered No.
        ScriptedMsgBox boxes({MsgBox::Answer::No});
        const auto w = open(3);
        const Connection* before = &book_->Xcon();
        answerConnectionDialog(secondPhoneBook());
        button(*w, "CmdDataBase")->click();
        QCOMPARE(boxes.Texts(), QStringList{DataBaseQuestion});
        QCOMPARE(boxes.Asked[0].title, QStringLiteral("اتصال به بانک"));
        QCOMPARE(boxes.Asked[0].icon, MsgBox::Icon::Question);
        QCOMPARE(boxes.Asked[0].buttons, MsgBox::Buttons::YesNo);
        QCOMPARE(edit(*w, "TxtDataBase")->text(), DefaultConnectionText());
        QCOMPARE(storedLocation(), DefaultConnectionText());
        QCOMPARE(&book_->Xcon(), before);
    }

    // The database tab lists the book's backups with their Jalali date,
    // kind, contacts and size; a damaged one is marked and refused, another
    // is restored after the question that says what it holds, and the book
    // is open again on it.
    void backupsAreListedAndRestored()
    {
        // The book's own database file inside the test folder.
        const QString path = folder_->File(QStringLiteral("DataBase/DataB.db"));
        BookBackups backups(path);
        // Only the copies made here: not the one made when the book was
        // first brought up to date.
        QVERIFY(QDir(backups.Folder()).removeRecursively());
        // A fixed time, so the copies are exactly one minute apart and their labels are
        // predictable.
        const QDateTime day(QDate(2026, 12, 13), QTime(8, 30));
        // Made before the contact is added, so it holds 0 contacts.
        const QString daily = backups.Daily(day);
        ClsDataBase().AddContact(1, QStringLiteral("سارا"), {}, {}, book_->Xcon());
        const QString damaged = backups.Before(BookBackups::Operation::Import, day.addSecs(60));
        // Cut to 2048 bytes so this copy is damaged.
        QVERIFY(QFile::resize(damaged, 2048));
        backups.Before(BookBackups::Operation::Import, day.addSecs(120));

        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        const auto w = open(3);
        QTreeView* rows = list(*w, "LstBackups");
        // QTRY_COMPARE waits, as the list may fill after the window opens.
        QTRY_COMPARE(rows->model()->rowCount(), 3);
        // Newest first.
        QCOMPARE(column(rows, 0),
                 (QStringList{QStringLiteral("1405/09/22 08:32"), QStringLiteral("1405/09/22 08:31"),
                              QStringLiteral("1405/09/22 08:30")}));
        QCOMPARE(column(rows, 1),
                 (QStringList{QStringLiteral("پيش از وارد کردن"), QStringLiteral("پيش از وارد کردن"),
                              QStringLiteral("روزانه")}));
        // Column 2 holds the contact count, or the damaged mark.
        QCOMPARE(column(rows, 2), (QStringList{QStringLiteral("1"), QStringLiteral("آسيب ديده"), QStringLiteral("0")}));

        // Row 1 is the damaged copy; restoring it only shows the refusal.
        clickRow(rows, 1);
        button(*w, "CmdRestore")->click();
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("اين نسخه پشتيبان آسيب ديده است و بازگردانده نمي شود.")});

        // Row 2 is the daily copy with 0 contacts; the queued Yes answers the question, and a
        // third box follows.
        clickRow(rows, 2);
        button(*w, "CmdRestore")->click();
        QCOMPARE(boxes.Texts().size(), 3);
        QVERIFY2(boxes.Texts()[1].contains(QStringLiteral("نسخه پشتيبان 1405/09/22 08:30 با 0 مخاطب")),
                 qPrintable(boxes.Texts()[1]));
        QVERIFY(book_->Xcon().IsOpen());
        // A fourth row appears: the copy made just before restoring, which still held the one
        // contact.
        QTRY_COMPARE(rows->model()->rowCount(), 4);
        Recordset found;
        // The contact added after the daily copy is gone from the restored book.
        QVERIFY(!ClsDataBase().CheckFoundName(QStringLiteral("سارا"), found, book_->Xcon()));
        QCOMPARE(column(rows, 1).first(), QStringLiteral("پيش از بازگرداني"));
        QCOMPARE(column(rows, 2).first(), QStringLiteral("1"));
        // Restoring keeps the file it restored from.
        QVERIFY(QFileInfo::exists(daily));
    }

    void switchingToASecondPhoneBookAndBack()
    {
        const QString second = secondPhoneBook();
        const QString first = folder_->File(QStringLiteral("DataBase/DataB.db"));
        // Three Yes answers are queued, though only two questions are asked.
        ScriptedMsgBox boxes({MsgBox::Answer::Yes, MsgBox::Answer::Yes, MsgBox::Answer::Yes});
        const auto w = open(3);
        QSignalSpy refresh(w.get(), &FrmSetting::MainWindowRefreshNeeded);

        answerConnectionDialog(second);
        button(*w, "CmdDataBase")->click();
        // The box and the INI both hold the second book's connection text.
        QCOMPARE(edit(*w, "TxtDataBase")->text(), ConnectionTextFor(second));
        QCOMPARE(storedLocation(), ConnectionTextFor(second));
        QVERIFY(book_->Xcon().IsOpen());
        QCOMPARE(storedCategories(), (ShippedCategories + QStringList{QStringLiteral("فقط در دوم")}));
        // The other tabs keep what they showed until the window opens again.
        QCOMPARE(column(list(*w, "LstCatNames"), 1), ShippedCategories);

        // What is saved now goes to the second phone book.
        child<QTabWidget>(*w, "TabControl1")->setCurrentIndex(1);
        // A category saved now goes to the second book, and the list is reloaded from it.
        button(*w, "CmdAddCat")->click();
        type(edit(*w, "TxtCatName"), QStringLiteral("تازه"));
        button(*w, "CmdSaveCat")->click();
        QCOMPARE(column(list(*w, "LstCatNames"), 1),
                 (ShippedCategories + QStringList{QStringLiteral("فقط در دوم"), QStringLiteral("تازه")}));

        child<QTabWidget>(*w, "TabControl1")->setCurrentIndex(3);
        // Back to the first book, which never got the new category.
        answerConnectionDialog(first);
        button(*w, "CmdDataBase")->click();
        QCOMPARE(storedLocation(), ConnectionTextFor(first));
        QCOMPARE(storedCategories(), ShippedCategories);
        QCOMPARE(boxes.Texts(), (QStringList{DataBaseQuestion, DataBaseQuestion}));

        button(*w, "CmdClose")->click();
        // One refresh for the whole visit, however many switches were made.
        QCOMPARE(refresh.size(), 1);
        // The next opening shows the phone book now in use.
        const auto again = open(1);
        QCOMPARE(column(list(*again, "LstCatNames"), 1), ShippedCategories);
    }

    void choosingThePhoneBookInUseReopensIt()
    {
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        const auto w = open(3);
        // A weak pointer to the connection in use, to show it is replaced even when the same file
        // is chosen.
        const std::weak_ptr<Connection> before = book_->Shared();
        answerConnectionDialog(folder_->File(QStringLiteral("DataBase/DataB.db")));
        button(*w, "CmdDataBase")->click();
        QCOMPARE(storedLocation(), DefaultConnectionText());
        // Choosing the same file still closes and opens a new connection.
        QVERIFY(before.expired());
        QVERIFY(book_->Xcon().IsOpen());
        QCOMPARE(storedCategories(), ShippedCategories);
    }

    // A file that goes away after the dialog confirmed it: the choice is
    // stored and the failed open is reported.
    void aPhoneBookGoneAfterTheDialogIsReported()
    {
        // The dialog is replaced by a prompt that returns the text of a file that does not exist.
        const QString gone = ConnectionTextFor(folder_->File(QStringLiteral("gone.db")));
        FrmDataLink::SetPromptForTests([gone] { return gone; });
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        const auto w = open(3);
        button(*w, "CmdDataBase")->click();
        // The stored choice cannot be opened, so one error is reported, naming this window and its
        // handler.
        QCOMPARE(errors_->Reports.size(), 1);
        QCOMPARE(errors_->Reports[0].Module, QStringLiteral("FrmSetting"));
        QCOMPARE(errors_->Reports[0].Procedure, QStringLiteral("CmdDataBase_Click(Sub)"));
        QCOMPARE(storedLocation(), gone);
        QVERIFY(!book_->Xcon().IsOpen());
        // Cleared because this error is expected, so the check in cleanup finds none.
        errors_->Reports.clear();
    }
};

// Creates the application and runs every private slot as a test; the moc file is included because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstFrmSetting)
#include "tst_FrmSetting.moc"
