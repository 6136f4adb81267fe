#pragma once

#include "backup/BookBackups.h"

#include <QDialog>
#include <QString>

#include <memory>

class Connection;
class PhoneBook;
class QItemSelection;
class QModelIndex;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace Ui {
class FrmSetting;
}

// The options window: general options, categories, the twenty field
// definitions, and the database location with the backups of a phone-book
// file. It reads everything afresh when it
// is made, so its opener makes one for each showing and runs it modally.
// DbConnection is the program's phone book: the database tab replaces its
// connection, and every later data operation of the program uses the new
// phone book.
class FrmSetting : public QDialog
{
    Q_OBJECT

public:
    FrmSetting(QWidget* parent, PhoneBook& DbConnection);
    ~FrmSetting() override;

signals:
    // Closed with "بستن" or Esc: the main window rebuilds its field boxes,
    // reloads its categories and list, empties its description and shows the
    // stored company name. The title-bar close box closes without it.
    void MainWindowRefreshNeeded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void CmdApply_Click();
    void CmdClose_Click();

    // Categories.
    void FormCatAction(const QString& ActKey);
    void LstRefresh();
    void LstCatNames_Click();
    void LstCatNames_ItemClick(const QItemSelection& Selected);
    void TxtCatName_GotFocus(bool byMouse);
    void CmdAddCat_Click();
    void CmdEditCat_Click();
    void CmdSaveCat_Click();
    void CmdCancelCat_Click();
    void CmdDeleteCat_Click();

    // Fields.
    void FormFieldAction(const QString& ActKey);
    void LstRefreshField();
    void LstFields_Click();
    void LstFields_ItemClick(const QItemSelection& Selected);
    void CmdEditField_Click();
    void CmdAlign_Click(int Index);
    void CmdSaveField_Click();
    void CmdCancelField_Click();

    // Database location.
    void CmdDataBase_Click();
    void ShowConnectionText(const QString& Text);
    // Backups of a phone-book file: listed with their Jalali date, kind,
    // contacts and size (a damaged one marked), and restored after the
    // user saw what the chosen one holds.
    void LstRefreshBackups();
    void ShowBackups(const QList<BookBackups::Backup>& Listed);
    void CmdRestore_Click();

    // The shared connection; fails while there is none.
    Connection& Xcon() const;
    QToolButton* CmdAlign(int Index) const;
    // A list's selected row, its key and its second-column text; each fails
    // while no row is selected.
    static QModelIndex SelectedRow(const QTreeView* list);
    static QString SelectedKey(const QTreeView* list);
    static QString SelectedText(const QTreeView* list);

    std::unique_ptr<Ui::FrmSetting> ui;
    PhoneBook& DbConnection;
    QStandardItemModel* CatRows;
    QStandardItemModel* FieldRows;
    QStandardItemModel* BackupRows;
    // The readings of the backups started; a reading that ends after a later
    // one started is not shown.
    int BackupsReadings = 0;
    QString CatAction;
};
