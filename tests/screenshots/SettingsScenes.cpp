/*
 * Photographs the settings window on tabs 0 to 3 over the shipped phone book. shootTab writes
 * fresh settings, opens a PhoneBook over the default connection, picks the tab by index and lets
 * an optional callback arrange the window before the shot. chooseRow sets a list's current row
 * without a mouse. The database scene first creates backups of the book, two daily and two taken
 * before an import, and cuts one down so that the tab lists a damaged backup.
 */
#include "Scene.h"

#include "backup/BookBackups.h"
#include "settings/ModrwINI.h"
#include "store/book/PhoneBook.h"
#include "ui/settings/FrmSetting.h"

#include "store/engine/ConnectionParts.h"

#include <QAbstractButton>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace {

// The settings window on one tab, over the shipped phone book.
void shootTab(SceneCamera& camera, int tab, const QString& name, const std::function<void(FrmSetting&)>& arrange = {})
{
    WriteNewINI();
    PhoneBook book;
    book.Open(DefaultConnectionText());
    FrmSetting window(nullptr, book);
    // Tabs are picked by index, so the numbers in the scene names follow tab indices 0 to 3.
    window.findChild<QTabWidget*>(QStringLiteral("TabControl1"))->setCurrentIndex(tab);
    if (arrange)
        arrange(window);
    camera.Shoot(&window, name);
}

// A row of a list clicked, as the user would.
void chooseRow(FrmSetting& window, const char* list, int row)
{
    auto* view = window.findChild<QTreeView*>(QString::fromLatin1(list));
    // Moves the current row through the model index, with no simulated mouse event.
    view->setCurrentIndex(view->model()->index(row, 0));
}

} // namespace

PHONEBOOK_SCENE(settings_1_general)
{
    shootTab(camera, 0, QStringLiteral("settings_1_general"));
}

PHONEBOOK_SCENE(settings_2_categories)
{
    shootTab(camera, 1, QStringLiteral("settings_2_categories"),
             [](FrmSetting& window) { chooseRow(window, "LstCatNames", 1); });
}

PHONEBOOK_SCENE(settings_3_fields)
{
    shootTab(camera, 2, QStringLiteral("settings_3_fields"), [](FrmSetting& window) {
        chooseRow(window, "LstFields", 2);
        // The row is chosen before the button is clicked, so the edit applies to row 2 of
        // LstFields.
        window.findChild<QAbstractButton*>(QStringLiteral("CmdEditField"))->click();
    });
}

// The database tab with the book's backups, one of them damaged, the
// newest chosen.
PHONEBOOK_SCENE(settings_4_database)
{
    WriteNewINI();
    // Backups are made for the data source of the default connection, the same book that shootTab
    // then opens.
    BookBackups backups(ParseConnectionText(DefaultConnectionText()).DataSource);
    const QDateTime day(QDate(2026, 12, 13), QTime(8, 30));
    backups.Daily(day.addDays(-1));
    // The import backup taken 3600 seconds after the first daily one is the one damaged below.
    const QString damaged = backups.Before(BookBackups::Operation::Import, day.addDays(-1).addSecs(3600));
    backups.Daily(day);
    backups.Before(BookBackups::Operation::Import, day.addSecs(5400));
    // Cut to 1024 bytes, so that copy no longer holds the whole book.
    QFile::resize(damaged, 1024);
    shootTab(camera, 3, QStringLiteral("settings_4_database"), [](FrmSetting& window) {
        auto* list = window.findChild<QTreeView*>(QStringLiteral("LstBackups"));
        // The backup list may still be empty when the window is built, so the scene waits for a
        // first row before choosing row 0.
        QTest::qWaitFor([list] { return list->model()->rowCount() > 0; });
        chooseRow(window, "LstBackups", 0);
    });
}
