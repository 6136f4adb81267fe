/*
 * Runs the vCard import and export entry points against a fresh copy of the shipped database kept
 * in a temporary folder, with every file dialog, import dialog and message box answered by script.
 * init opens the folder and database, starts the error fixture and routes every file dialog to
 * chosen_. Each test sets chosen_ before it calls Import, Export or a menu action. cleanup clears
 * both hooks before it releases the database and the folder. Results are checked through the texts
 * ScriptedMsgBox collects, the files written and rows read back with ClsDataBase.
 */
#include "ErrorDialogFixture.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"
#include "WatchedFifo.h"

#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/PhoneBook.h"
#include "store/engine/ConnectionParts.h"
#include "ui/common/FileDialog.h"
#include "ui/common/ReadingOrder.h"
#include "ui/vcard/FrmVCardImport.h"
#include "ui/vcard/VCardContacts.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <optional>

// QVERIFY inside a function that returns a value.
#define QVERIFY_RETURN(condition) \
    do { \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, "", __FILE__, __LINE__)) \
            return false; \
    } while (false)

namespace {

// The message of an export: the count, and the path isolated left to right.
QString writtenText(int count, const QString& path)
{
    // The path sits between U+2066 (left-to-right isolate) and U+2069 (pop directional isolate),
    // so expected texts must carry those characters exactly. The count is applied first, so it
    // fills %1 and the path fills %2.
    return QStringLiteral("%1 مخاطب در فايل «\u2066%2\u2069» صادر شد.").arg(count).arg(path);
}

} // namespace

// QtTest runs all slots on one object, so chosen_ carries over from test to test. That is why
// every test that opens a file dialog sets chosen_ itself first.
class TstVCardContacts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
        errors_.Start();
        // The responder ignores the request and returns whatever chosen_ holds when it is asked. A
        // test may therefore change chosen_ between calls, as tellsWhatWentWhere does before each
        // of its three exports.
        FileDialog::SetResponder([this](const FileDialog::Request&) { return chosen_; });
    }
    void cleanup()
    {
        // The hooks are cleared first because their lambdas capture the finished test's locals by
        // reference. The database goes before the folder that holds its file.
        FileDialog::SetResponder({});
        VCardContacts::SetDialogAnswer({});
        errors_.End();
        db_.reset();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(errors_);
    }

    // The dialog shows each kind of value as a person calls it (the property
    // in its tip) with the field the title rules propose, inactive ones
    // included, and says under the rows what goes into the description and
    // which fields become active; a field changed there is used, the
    // category chosen there gets the contacts, and the user is told what was
    // added, refused and made active, as is the window.
    void importsWithTheMappingShown()
    {
        // There are three cards. The first has a name, two phones, an email and an organisation.
        // The second repeats the first name with nothing else. The third is version 2.1, with a
        // photo line followed by a blank line.
        const QString path = folder_->File(QStringLiteral("in.vcf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:رضا\r\nTEL;TYPE=CELL:0912\r\nTEL;TYPE=HOME:021-5\r\n"
                           "EMAIL:r@x.ir\r\nORG:Acme\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:رضا\r\n"
                           "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:مينا\r\nPHOTO;ENCODING=BASE64:AA\r\n"
                           "\r\nEND:VCARD\r\n")
                .toUtf8());
        file.close();
        // No filter is given here; only the path matters for import.
        chosen_ = {path};
        QStringList shown;
        QStringList plans;
        // QVERIFY_RETURN records a failed check and makes the answer return false instead of true.
        VCardContacts::SetDialogAnswer([&](FrmVCardImport* dialog) -> bool {
            const QTableWidget* grid = dialog->findChild<QTableWidget*>(QStringLiteral("GrdMapping"));
            // A number reads left to right in the right-to-left grid.
            QVERIFY_RETURN(qobject_cast<ReadingOrderDelegate*>(grid->itemDelegateForIndex(grid->model()->index(0, 1))));
            // Each row becomes "tooltip = text -> current choice". The expected list has four
            // rows: one per property kind, whatever the number of cards.
            for (int row = 0; row < grid->rowCount(); ++row) {
                const auto* box = qobject_cast<QComboBox*>(grid->cellWidget(row, 2));
                // The extra entry is index 0, which sends a value to the description; the email
                // box uses it below.
                QVERIFY_RETURN(box->count() == 1 + Schema::FieldCount);
                shown << grid->item(row, 0)->toolTip() + QStringLiteral(" = ") + grid->item(row, 0)->text()
                        + QStringLiteral(" -> ") + box->currentText();
            }
            for (const QWidget* child : dialog->findChildren<QComboBox*>())
                QVERIFY_RETURN(!child->accessibleName().isEmpty());
            const QLabel* plan = dialog->findChild<QLabel*>(QStringLiteral("LblPlan"));
            plans << plan->text();
            // The box's item data is the field number. Choosing 2, the mobile's field, makes the
            // second plan say the home phone goes to the description when the mobile is filled.
            QComboBox* home = dialog->TargetBox(QStringLiteral("TEL;HOME"));
            home->setCurrentIndex(home->findData(2)); // where the mobile goes
            plans << plan->text();
            // Field 1 is not the inactive field first proposed. So the third plan lists only
            // «شرکت» to be made active, and later fields.value(6) stays inactive while Field1
            // holds 021-5.
            home->setCurrentIndex(home->findData(1));
            QComboBox* email = dialog->TargetBox(QStringLiteral("EMAIL"));
            email->setCurrentIndex(0); // to the description
            plans << plan->text();
            QVERIFY_RETURN(plan->accessibleName() == plan->text());
            // The category is changed here from the «دوستان» passed to Import; the CatID check
            // below expects «همکاران».
            dialog->findChild<QComboBox*>(QStringLiteral("CboCategory"))->setCurrentText(QStringLiteral("همکاران"));
            QVERIFY_RETURN(!dialog->findChild<QPushButton*>(QStringLiteral("CmdImport"))->accessibleName().isEmpty());
            return true;
        });
        int definitionsHeard = 0;
        // Only one Definitions notice is expected below, although two fields are proposed for
        // activation and one is turned away.
        db_->SetListeners({.Definitions = [&] { ++definitionsHeard; }});
        ScriptedMsgBox boxes;
        // Import reads chosen_'s file, opens the dialog through the answer above, then asks about
        // duplicates and reports through message boxes.
        VCardContacts::Import(nullptr, QStringLiteral("دوستان"), *db_);
        QCOMPARE(
            shown,
            (QStringList{QStringLiteral("TEL;CELL = موبايل -> موبايل"),
                         QStringLiteral("TEL;HOME = تلفن منزل -> تلفن منزل (غير فعال)"),
                         QStringLiteral("EMAIL = ايميل -> ايميل"), QStringLiteral("ORG = شرکت -> شرکت (غير فعال)")}));
        QCOMPARE(plans,
                 (QStringList{QStringLiteral("اين فيلدهاي غير فعال فعال مي شوند: «تلفن منزل»، «شرکت»."),
                              QStringLiteral("اين مقدارها با عنوان خود به توضيحات اضافه مي شوند: «تلفن منزل (وقتي "
                                             "«موبايل» پر باشد)».\nاين فيلدهاي غير فعال فعال مي شوند: «شرکت»."),
                              QStringLiteral("اين مقدارها با عنوان خود به توضيحات اضافه مي شوند: «ايميل».\n"
                                             "اين فيلدهاي غير فعال فعال مي شوند: «شرکت».")}));
        // The second card of «رضا» is asked about, and skipped. The report
        // beside the file names the card not added, and the box opens it.
        const QString report = folder_->File(QStringLiteral("in-import.txt"));
        // Of three cards the second is refused as a duplicate name, so the summary reads 2 added
        // and 1 not. The report path is appended after its last line.
        QCOMPARE(boxes.Texts(),
                 (QStringList{QStringLiteral("نام «رضا» در ليست وجود دارد.\n"
                                             "شماره ها و اطلاعاتي که مخاطب ليست ندارد به آن اضافه شود؟\n"
                                             "«بله»: به مخاطب ليست اضافه مي شود؛ «خير»: اين مخاطب وارد نمي شود."),
                              QStringLiteral("2 مخاطب به دفترچه تلفن اضافه شد.\n"
                                             "1 مخاطب اضافه نشد.\n"
                                             "اين فيلدها فعال شدند: «شرکت».\n"
                                             "نام هر مخاطب و دليل آن در اين گزارش آمده است:\n")
                                  + report}));
        // The last box offers a button that opens the report.
        QCOMPARE(boxes.Asked.last().action, QStringLiteral("نمايش گزارش"));
        QFile written(report);
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(report));
        QVERIFY2(QString::fromUtf8(written.readAll())
                     .contains(QStringLiteral("مخاطب 2 (سطر 9) (رضا): اين نام در ليست وجود دارد.")),
                 qPrintable(report));
        QCOMPARE(definitionsHeard, 1);
        Recordset rows;
        ClsDataBase data;
        // CheckFoundName fills rows with the stored contact of that name, and it must find one.
        QVERIFY(data.CheckFoundName(QStringLiteral("رضا"), rows, *db_));
        QCOMPARE(rows.Fields(QStringLiteral("Field1")).toString(), QStringLiteral("021-5"));
        QCOMPARE(rows.Fields(QStringLiteral("Field2")).toString(), QStringLiteral("0912"));
        QCOMPARE(rows.Fields(QStringLiteral("Field4")).toString(), QString());
        // Field13 holds the organisation. Its definition is at zero-based index 12, which is
        // checked active below.
        QCOMPARE(rows.Fields(QStringLiteral("Field13")).toString(), QStringLiteral("Acme"));
        // The description value carries its title before the value, as the plan promised.
        QCOMPARE(rows.Fields(QStringLiteral("Description")).toString(), QStringLiteral("ايميل: r@x.ir"));
        QCOMPARE(rows.Fields(QStringLiteral("CatID")).toLongLong(), data.GetCatID(QStringLiteral("همکاران"), *db_));
        const QList<FieldDefinition> fields = FieldDefinitions::Read(*db_);
        // Definitions are zero-based, so index 12 is Field13 and index 6 is Field7.
        QVERIFY(fields.value(12).Active); // شرکت
        QVERIFY(!fields.value(6).Active); // تلفن منزل
    }

    // A file without contacts, or a FIFO, is refused at once with a message,
    // and nothing is asked.
    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("message");
        QTest::newRow("no contacts") << false << QStringLiteral("در اين فايل هيچ مخاطبي پيدا نشد.");
        QTest::newRow("FIFO") << true << QStringLiteral("فايل انتخاب شده قابل خواندن نيست.");
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(bool, fifo);
        QFETCH(QString, message);
        const QString path = folder_->File(QStringLiteral("file.vcf"));
        std::optional<WatchedFifo> watched;
        if (fifo) {
            // WatchedFifo makes a named pipe at the path the dialog will return.
            watched.emplace(path);
            QVERIFY(watched->Made());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text holds no card, so the import finds no contacts.
            file.write("hello");
        }
        chosen_ = {path};
        bool shown = false;
        // The answer records that it ran. shown staying false proves the mapping dialog never
        // opened.
        VCardContacts::SetDialogAnswer([&](FrmVCardImport*) { return shown = true; });
        ScriptedMsgBox boxes;
        VCardContacts::Import(nullptr, QStringLiteral("همه"), *db_);
        QVERIFY(!shown);
        QCOMPARE(boxes.Texts(), QStringList{message});
        // For the plain-file row this passes at once. For the FIFO row the watcher must not report
        // Unblocked.
        QVERIFY(!watched || !watched->Unblocked());
    }

    // The selected contact alone, as vCard 4.0 when that type was chosen, and
    // the user is told how many contacts went into which file.
    void exportsTheSelectedContact()
    {
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        // Field 1 holds "021-1", which the export writes as a voice phone.
        data.AddContact(friends, QStringLiteral("سينا"), {}, {{1, "021-1"}}, *db_);
        data.AddContact(friends, QStringLiteral("ليلا"), {}, {}, *db_);
        Recordset rows;
        data.CheckFoundName(QStringLiteral("سينا"), rows, *db_);
        // The chosen filter, not the file name, selects vCard 4.0 output.
        chosen_ = {folder_->File(QStringLiteral("one.vcf")), QStringLiteral("vCard 4.0 (*.vcf)")};
        ScriptedMsgBox boxes;
        // A nonzero ID exports only that contact. «ليلا», in the same category, must not appear.
        VCardContacts::Export(nullptr, QStringLiteral("دوستان"), rows.Fields(QStringLiteral("ID")).toLongLong(), *db_);
        QCOMPARE(boxes.Texts(), QStringList{writtenText(1, chosen_.Path)});
        QFile file(chosen_.Path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(chosen_.Path));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("VERSION:4.0\r\nFN:سينا\r\n")));
        QVERIFY(text.contains(QStringLiteral("TEL;TYPE=voice:021-1")));
        QVERIFY(!text.contains(QStringLiteral("ليلا")));
    }

    // A menu entry works on the book's connection of the moment it is
    // chosen: a book opened again while the menu stands is the one exported.
    void menuFollowsTheBookOpenedAgain()
    {
        TestFolder first;
        TestFolder second;
        const QString secondBook = second.CopyShippedDatabase();
        {
            Connection db;
            db.Open(ConnectionTextFor(secondBook));
            ClsDataBase data;
            data.AddContact(data.GetCatID(QStringLiteral("دوستان"), db), QStringLiteral("نيما"), {}, {}, db);
        }
        PhoneBook book;
        book.Open(ConnectionTextFor(first.CopyShippedDatabase()));
        QWidget anchor;
        // The menu is built while the book holds the first copy, which has no contact added.
        VCardContacts::ShowMenu(&anchor, QStringLiteral("همه"), 0, book);
        auto* exportAll = anchor.findChild<QAction*>(QStringLiteral("MnuVCardExport"));
        QVERIFY(exportAll);
        // The book is renewed and reopened on the second copy after the action already exists. The
        // action must use the connection current when it is triggered.
        book.Renew();
        book.Open(ConnectionTextFor(secondBook));
        chosen_ = {folder_->File(QStringLiteral("all.vcf")), QStringLiteral("vCard 3.0 (*.vcf)")};
        ScriptedMsgBox boxes;
        exportAll->trigger();
        // A count of 1 matches the single contact added to the second copy.
        QCOMPARE(boxes.Texts(), QStringList{writtenText(1, chosen_.Path)});
        QFile file(chosen_.Path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(chosen_.Path));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("FN:نيما")));
    }

    // The contacts of a category, and of an empty one, are counted in the
    // message, which names the file; a selected contact deleted meanwhile
    // writes nothing and says so.
    void tellsWhatWentWhere()
    {
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("سينا"), {}, {{1, "021-1"}}, *db_);
        data.AddContact(friends, QStringLiteral("ليلا"), {}, {}, *db_);
        ScriptedMsgBox boxes;
        chosen_ = {folder_->File(QStringLiteral("friends.vcf")), QStringLiteral("vCard 3.0 (*.vcf)")};
        // ID 0 exports the whole category, so both added contacts give a count of 2.
        VCardContacts::Export(nullptr, QStringLiteral("دوستان"), 0, *db_);
        const QString friendsFile = chosen_.Path;
        chosen_ = {folder_->File(QStringLiteral("colleagues.vcf")), QStringLiteral("vCard 3.0 (*.vcf)")};
        // «همکاران» has no contacts, yet a file is named and a count of 0 is reported.
        VCardContacts::Export(nullptr, QStringLiteral("همکاران"), 0, *db_);
        const QString colleaguesFile = chosen_.Path;
        Recordset rows;
        data.CheckFoundName(QStringLiteral("ليلا"), rows, *db_);
        const qint64 leila = rows.Fields(QStringLiteral("ID")).toLongLong();
        // The contact is deleted but its ID is kept and passed to Export as if still selected.
        data.DeletePhone(leila, *db_);
        chosen_ = {folder_->File(QStringLiteral("gone.vcf")), QStringLiteral("vCard 3.0 (*.vcf)")};
        VCardContacts::Export(nullptr, QStringLiteral("دوستان"), leila, *db_);
        QCOMPARE(boxes.Texts(),
                 (QStringList{writtenText(2, friendsFile), writtenText(0, colleaguesFile),
                              QStringLiteral("مخاطب انتخاب شده در اين فاصله حذف شده است و فايلي نوشته نشد.")}));
        // Only this third message is checked for the error icon.
        QCOMPARE(boxes.Asked.value(2).icon, MsgBox::Icon::Error);
        // Nothing is written at the chosen path for the deleted contact.
        QVERIFY(!QFile::exists(chosen_.Path));
    }

private:
    // One folder per test; it holds the database copy and every file written.
    std::unique_ptr<TestFolder> folder_;
    // Shared because OpenShippedDatabase returns a shared pointer; reset in cleanup before the
    // folder.
    std::shared_ptr<Connection> db_;
    ErrorDialogFixture errors_;
    // The path, and for exports the filter, that the file dialog responder hands back.
    FileDialog::Choice chosen_;
};

// QTEST_MAIN creates the application object the widgets and dialogs need.
QTEST_MAIN(TstVCardContacts)
#include "tst_VCardContacts.moc"
