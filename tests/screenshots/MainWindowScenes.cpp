/*
 * Builds throwaway phone books and photographs the main window idle, while adding a contact,
 * scrolled through 200 contacts, in alphabetical order, read-only and with the category popup
 * open, as well as the trash and history windows over it. MainScene writes fresh settings, opens
 * the default connection and adds every contact inside one UndoStep. It then creates the
 * PhoneBook, the menus and the main window, and waits until the list is complete; its destructor
 * drops them in reverse order. Scenes drive the window through findChild lookups by object name
 * and simulated clicks before handing it to the camera.
 */
#include "Scene.h"

#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/ContactColumns.h"
#include "store/book/PhoneBook.h"
#include "store/book/UndoStep.h"
#include "ui/history/FrmHistory.h"
#include "ui/main/FrmMain.h"
#include "ui/main/FrmMnu.h"
#include "ui/trash/FrmTrash.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

namespace {

// Twenty first names by ten last names give 200 distinct pairs before generatedNames has to append
// numbers.
const QStringList FirstNames = {
    QStringLiteral("علي"),   QStringLiteral("مريم"),  QStringLiteral("رضا"),   QStringLiteral("سارا"),
    QStringLiteral("حسين"),  QStringLiteral("زهرا"),  QStringLiteral("مهدي"),  QStringLiteral("نرگس"),
    QStringLiteral("امير"),  QStringLiteral("فاطمه"), QStringLiteral("بابک"),  QStringLiteral("ليلا"),
    QStringLiteral("کاوه"),  QStringLiteral("شيرين"), QStringLiteral("پرويز"), QStringLiteral("آزاده"),
    QStringLiteral("سينا"),  QStringLiteral("مينا"),  QStringLiteral("جواد"),  QStringLiteral("الهام"),
};
const QStringList LastNames = {
    QStringLiteral("احمدي"), QStringLiteral("رضايي"), QStringLiteral("کريمي"), QStringLiteral("محمدي"),
    QStringLiteral("حسيني"), QStringLiteral("تهراني"), QStringLiteral("صالحي"), QStringLiteral("نوري"),
    QStringLiteral("موسوي"), QStringLiteral("جعفري"),
};

// Contacts of the names made from the first and last names above.
QStringList generatedNames(int contacts)
{
    QStringList names;
    // The first name cycles fastest and the last name changes every 20 contacts, so i = 23 gives
    // FirstNames[3] with LastNames[1]. From i = 200 the pairs repeat, and the index is appended as
    // " 200" to keep each name unique.
    for (int i = 0; i < contacts; ++i)
        names << FirstNames[i % FirstNames.size()] + QLatin1Char(' ')
                + LastNames[(i / FirstNames.size()) % LastNames.size()]
                + (i >= FirstNames.size() * LastNames.size() ? QStringLiteral(" %1").arg(i) : QString());
    return names;
}

// A name for each letter of the Persian alphabet, Arabic Kaf and Yeh among
// them, and Latin names, in no order.
const QStringList EveryLetter = {
    QStringLiteral("گلناز رحيمي"), QStringLiteral("Sarah Miller"), QStringLiteral("يوسف قاسمي"), QStringLiteral("ژاله صدري"),
    QStringLiteral("احمد نوري"), QStringLiteral("چنگيز مرادي"), QStringLiteral("كامران تهراني"), QStringLiteral("پرويز ناصري"),
    QStringLiteral("زهرا احمدي"), QStringLiteral("ثريا کاظمي"), QStringLiteral("تينا رضايي"), QStringLiteral("بهرام صالحي"),
    QStringLiteral("کريم جعفري"), QStringLiteral("جواد موسوي"), QStringLiteral("حسن کريمي"), QStringLiteral("خسرو اميني"),
    QStringLiteral("داوود حسيني"), QStringLiteral("ذبيح الله نيک"), QStringLiteral("رضا محمدي"), QStringLiteral("سارا شريفي"),
    QStringLiteral("شيرين فلاحي"), QStringLiteral("صادق اکبري"), QStringLiteral("ضيا فرهادي"), QStringLiteral("طاهره بهرامي"),
    QStringLiteral("ظريف رستمي"), QStringLiteral("عباس زارعي"), QStringLiteral("غلامرضا طاهري"), QStringLiteral("فرهاد سليمي"),
    QStringLiteral("قاسم نجفي"), QStringLiteral("ليلا حيدري"), QStringLiteral("مريم عزيزي"), QStringLiteral("نسرين شجاعي"),
    QStringLiteral("وحيد کامراني"), QStringLiteral("هادي يزداني"), QStringLiteral("آرش کياني"), QStringLiteral("Adam Brown"),
};

// The main window over the scene's phone book, with the contacts given.
struct MainScene
{
    // Delegates so that a count and an explicit list of names build the book the same way.
    explicit MainScene(int contacts) : MainScene(generatedNames(contacts)) {}
    explicit MainScene(const QStringList& names)
    {
        // Starts from newly written settings, then sets the company name the window shows.
        WriteNewINI();
        WriteToINI(QStringLiteral("Options"), QStringLiteral("TxtcompanyName"), QStringLiteral("شرکت بازرگاني نمونه"),
                   SettingsPath());
        // Held as a shared_ptr because the PhoneBook is built from it below, while the read-only,
        // trash and history scenes also use the connection directly.
        Database = std::make_shared<Connection>();
        Database->Open(DefaultConnectionText());
        ClsDataBase db;
        const QStringList categories = {QStringLiteral("خانواده"), QStringLiteral("دوستان"), QStringLiteral("همکاران")};
        // One step, so that the many adds are one transaction.
        UndoStep adding(*Database, QStringLiteral("import"));
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            const FieldValues fields = {
                {1, QStringLiteral("021 %1 %2").arg(2200 + i * 37 % 7000).arg(1000 + i * 53 % 9000)},
                {2, QStringLiteral("0912 %1 %2").arg(100 + i % 900).arg(1000 + i * 71 % 9000)},
                {3, QStringLiteral("تهران، خيابان ولي عصر، کوچه %1").arg(i % 40 + 1)},
                {4, QStringLiteral("contact%1@mail.example").arg(i)},
            };
            // Categories rotate by index, so names 0, 3, 6 and 9 go to the first category.
            db.AddContact(db.GetCatID(categories[i % categories.size()], *Database), name,
                          QStringLiteral("دوست دوران دانشگاه، هر سال عيد تماس مي گيرد."), fields, *Database);
        }
        // Committed before the PhoneBook and window are built, so that they are made over the
        // finished adds.
        adding.Commit();
        Book = std::make_unique<PhoneBook>(Database);
        Menus = std::make_unique<FrmMnu>();
        // The menus and the window refer to each other: the window is built over the menus and
        // then handed back to them through SetMainWindow.
        Window = std::make_unique<FrmMain>(*Menus, *Book);
        Menus->SetMainWindow(Window.get());
        // The date label shows today's date from its first tick on, and the
        // list is answered.
        QTest::qWait(600);
        // qWaitFor gives up after its default timeout and returns false, so a list that never
        // completes leads to a picture of a partial list rather than a hang.
        QTest::qWaitFor([this] { return Window->ListComplete(); });
    }
    // Resets in the reverse of creation order, so the window goes before the menus and the book it
    // was built over.
    ~MainScene()
    {
        Window.reset();
        Menus.reset();
        Book.reset();
    }

    // Shows the contact of that row as a click does.
    void ShowContact(int row)
    {
        auto* list = Window->findChild<QTreeView*>(QStringLiteral("LstNames"));
        const QModelIndex index = list->model()->index(row, 0);
        // Shown first, so that the view has a size when it scrolls and when the cell's rectangle
        // is computed.
        Window->show();
        list->scrollTo(index, QAbstractItemView::PositionAtCenter);
        // A mouse click at the cell's centre goes through the same selection path a user's click
        // would, rather than setting the current index directly.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    std::shared_ptr<Connection> Database;
    std::unique_ptr<PhoneBook> Book;
    std::unique_ptr<FrmMnu> Menus;
    std::unique_ptr<FrmMain> Window;
};

} // namespace

PHONEBOOK_SCENE(main_window_idle)
{
    MainScene scene(12);
    camera.Shoot(scene.Window.get(), QStringLiteral("main_window_idle"));
}

PHONEBOOK_SCENE(main_window_showing_contact)
{
    MainScene scene(12);
    scene.ShowContact(3);
    camera.Shoot(scene.Window.get(), QStringLiteral("main_window_showing_contact"));
}

PHONEBOOK_SCENE(main_window_adding)
{
    MainScene scene(12);
    scene.Window->show();
    auto* category = scene.Window->findChild<QComboBox*>(QStringLiteral("CboCategory"));
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
    // signal is emitted by hand to run the window's handler for category 2.
    category->setCurrentIndex(2);
    emit category->activated(2);
    // MnuNew_Click is called directly before the name and the two fields are filled.
    scene.Window->MnuNew_Click();
    scene.Window->findChild<QLineEdit*>(QStringLiteral("TxtName"))->setText(QStringLiteral("نيما فرهادي"));
    scene.Window->findChild<QLineEdit*>(QStringLiteral("TxtField_1"))->setText(QStringLiteral("021 6677 8899"));
    scene.Window->findChild<QLineEdit*>(QStringLiteral("TxtField_2"))->setText(QStringLiteral("0935 123 4567"));
    camera.Shoot(scene.Window.get(), QStringLiteral("main_window_adding"));
}

PHONEBOOK_SCENE(main_window_200_contacts)
{
    // 200 contacts use every first and last name pair once, and row 40 is scrolled to the middle
    // of the view before it is clicked.
    MainScene scene(200);
    scene.ShowContact(40);
    camera.Shoot(scene.Window.get(), QStringLiteral("main_window_200_contacts"));
}

// Names of every Persian letter in the alphabet's order: the top of the list,
// and its end.
PHONEBOOK_SCENE(main_window_persian_order)
{
    MainScene scene(EveryLetter);
    scene.ShowContact(0);
    camera.Shoot(scene.Window.get(), QStringLiteral("main_window_persian_order"));
}

PHONEBOOK_SCENE(main_window_persian_order_end)
{
    MainScene scene(EveryLetter);
    // The last row, 35 for the 36 names.
    scene.ShowContact(int(EveryLetter.size()) - 1);
    camera.Shoot(scene.Window.get(), QStringLiteral("main_window_persian_order_end"));
}

// A phone book the user may only read: the reason under the company name,
// the title saying so, a contact shown but not editable.
PHONEBOOK_SCENE(main_window_read_only)
{
    MainScene scene(12);
    const QString path = scene.Database->FilePath();
    // Saved so the file can be made writable again after the shot.
    const QFile::Permissions writable = QFile::permissions(path);
    // The book is renewed while the file is still writable, then opened again once only read
    // permissions are left, so that it opens over a file it cannot write.
    scene.Book->Renew();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    scene.Book->Open(DefaultConnectionText());
    // Reopening reloads the list, so the scene waits for it to complete again before clicking a
    // row.
    QTest::qWaitFor([&scene] { return scene.Window->ListComplete(); });
    scene.ShowContact(3);
    camera.Shoot(scene.Window.get(), QStringLiteral("main_window_read_only"));
    QFile::setPermissions(path, writable);
}

// The category box opened over the list: the trash is its last entry. The
// box's list is a window of its own, drawn here over the main window.
PHONEBOOK_SCENE(main_window_trash_entry)
{
    MainScene scene(12);
    scene.Window->show();
    auto* category = scene.Window->findChild<QComboBox*>(QStringLiteral("CboCategory"));
    category->showPopup();
    // Gives the popup time to open and paint before it is grabbed.
    QTest::qWait(300);
    QWidget* entries = category->view()->window();
    QPixmap picture = scene.Window->grab();
    QPainter painter(&picture);
    // The popup's top-left corner is mapped from screen coordinates into the main window's, so its
    // own grab is painted where it appeared.
    painter.drawPixmap(scene.Window->mapFromGlobal(entries->mapToGlobal(QPoint(0, 0))), entries->grab());
    painter.end();
    // Closed only after the composite has been painted.
    category->hidePopup();
    // A label of the window's size and mask holds the composite, so the camera receives a widget
    // shaped like the main window.
    QLabel shown;
    shown.setPixmap(picture);
    shown.setFixedSize(scene.Window->size());
    shown.setMask(scene.Window->mask());
    camera.Shoot(&shown, QStringLiteral("main_window_trash_entry"));
}

// The trash with three contacts deleted from different categories.
PHONEBOOK_SCENE(main_window_trash)
{
    MainScene scene(12);
    ClsDataBase db;
    // By the i % 3 rotation, rows 1, 5 and 9 sit in categories 1, 2 and 0, so each deleted contact
    // comes from a different category.
    for (const int row : {1, 5, 9}) {
        Recordset rs;
        // generatedNames(12) repeats the names the scene was built with, so each contact is found
        // by name to get its ID.
        db.CheckFoundName(generatedNames(12)[row], rs, *scene.Database);
        db.DeletePhone(rs.Fields(QStringLiteral("ID")).toLongLong(), *scene.Database);
    }
    FrmTrash trash(*scene.Book, scene.Window.get());
    camera.Shoot(&trash, QStringLiteral("main_window_trash"));
}

// A contact saved three times: its versions, newest first.
PHONEBOOK_SCENE(main_window_history)
{
    MainScene scene(12);
    ClsDataBase db;
    const QString name = generatedNames(12)[3];
    Recordset rs;
    db.CheckFoundName(name, rs, *scene.Database);
    const qint64 id = rs.Fields(QStringLiteral("ID")).toLongLong();
    // Two edits after the add make the three saved versions.
    for (const QString& mobile : {QStringLiteral("0935 410 2288"), QStringLiteral("0901 733 6120")}) {
        Recordset shown;
        // Reread before each edit, so the second edit passes the columns as they stand after the
        // first.
        db.GetNameInfo(id, shown, *scene.Database);
        db.EditShownContact(name, id, QStringLiteral("دوست دوران دانشگاه"), {{2, mobile}},
                            ContactColumns(shown).At(shown), *scene.Database);
    }
    FrmHistory history(*scene.Book, id, scene.Window.get());
    camera.Shoot(&history, QStringLiteral("main_window_history"));
}
