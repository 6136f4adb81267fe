#pragma once

#include "ui/main/ContactEditor.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class Connection;
class PhoneBook;
class ContactHits;
class ContactListModel;
class ContactSearch;
class FrmMnu;
class QLabel;
class QSystemTrayIcon;
class QTimer;

namespace Ui {
class FrmMain;
}

// The window the user works in: a borderless window in the shape of a phone
// book, moved by dragging its background. On the right the category box, the
// search box and the contact list; on the left the contact editor
// (ContactEditor); above them the date, the company name and the hot spots;
// at the bottom the scrolling banner. An icon in the notification area brings
// the hidden window back.
class OtherDesks;

class FrmMain : public QWidget, private ContactEditor::Host
{
    Q_OBJECT

public:
    // Loads the window (hidden). Menus is the window of its popup menus;
    // Book is the program's phone book, whose connection every operation
    // takes afresh, so that a connection replaced there is used at once.
    FrmMain(FrmMnu& Menus, PhoneBook& Book, QWidget* parent = nullptr);
    ~FrmMain() override;

    ContactEditor* Editor() const;
    // Pending action of the editor: "New", "Edit" or empty.
    const QString& ContactAction() const { return Editor()->ContactAction(); }

    // The list and the category box. The list of every contact and the
    // contacts a search finds arrive from the search's thread: first a
    // screenful, then the whole result.
    void AddLstColumn();
    void LoadCboCategory();
    void LstNameload() override;
    // False from a request for the list until its whole result is shown.
    bool ListComplete() const { return Awaited_ == 0; }

    // The editor's actions the menus and the keys start.
    void MnuNew_Click() { Editor()->MnuNew_Click(); }
    void MnuEdit_Click() { Editor()->MnuEdit_Click(); }
    void CmdCancel_Click() { Editor()->CmdCancel_Click(); }
    void MnuDelete_Click();
    // The book's last step undone, or the last undone step done again (Ctrl+Z
    // and Ctrl+Shift+Z outside a box with typing of its own to undo); then
    // the list shows the book as it now is and the editor is emptied.
    void MnuUndo_Click();
    void MnuRedo_Click();
    // The saved versions of the selected contact, one of which may be saved again.
    void MnuHistory_Click();
    // The contacts that are probably one person, in a window of their own;
    // the list is read again when a merge there changed the book.
    void MnuDuplicates_Click();

    // The hide hot spot and Esc: hides the window, or closes it (asking the
    // exit question) when "ChkClose" is not 0.
    void LblHide_Click();
    // Shows the window, also from hidden or minimised.
    void ShowWindow();
    // What closing the settings window refreshes here: the field boxes, the
    // category box and the list, the description and the company name.
    void SettingsClosed();

    // Windows of their own, opened from here.
    void ShowSettings();
    void ShowAbout();

    QSystemTrayIcon* TrayIcon() const { return TrayIcon_; }
    ContactListModel* Contacts() const { return Contacts_; }

    // The marketing text of the banner, with the version.
    static QString BannerMessage();

    // The end of the desktop session: the exit without its question.
    void EndWithSession();

signals:
    // The close sequence: before the exit question, after No, after Yes.
    void ExitAsking();
    void ExitDeclined();
    void ExitConfirmed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Form_Load();
    // True when the window may close.
    bool Form_QueryUnload();
    void Form_Unload();
    bool Form_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift, quint32 ScanCode);
    void LoadBackground();
    void SetAccessibleNames();
    void LineUpLinks();
    void SetFonts();
    void ConnectEvents();

    void CboCategory_Click();
    // The trash entry at the end of the category box: the trash's window; the
    // box then shows the category it showed before.
    void ShowTrash();
    // A step undone or redone: refused (another desk changed what it would
    // write) with the reason shown, or the list read again.
    void TurnStep(bool (*Turn)(Connection&));
    // True when the box with the focus has typing of its own to undo (Redo:
    // to redo); an empty search box has none.
    bool BoxUndoes(bool Redo) const;
    void TxtSearch_Change();
    void Search_Found(quint64 Ticket, const ContactHits& Hits, bool Complete);
    // The search could not reach a shared phone book's server: said once.
    void Search_ServerLost();
    // The search over every contact, started on first use.
    ContactSearch& Search();
    void LstNames_ContextMenu();
    void RunSite_Click();
    void LblSupport_Click();
    void LblSettings_Click();
    void PicAnimat_Click();
    void Label1_Click();
    void LblImport_Click();
    void LblVCard_Click();
    void LblPrint_Click();
    void TrayIcon_Click();
    void TrayIcon_MouseUp();
    void TmrChangeDate_Timer();
    void TmrMessage_Timer();
    // The contacts changed (at another desk, or by an undo here): the list
    // shown is read again, the search's if one is typed.
    void ReadListAgain();

    // What the editor reads from and sets in the window.
    QString CategoryText() const override;
    qint64 SelectedContactID() const override;
    bool HasSelection() const override;
    void SetContactEntries(bool New, bool Edit, bool Delete) override;
    void SetListEnabled(bool Enabled) override;
    void SetCategoryEnabled(bool Enabled) override;

    void HideWindow();
    // A phone book that cannot be changed: no new contact, no edit, no
    // delete and no import, and the window says why.
    void ShowReadOnly();

    std::unique_ptr<Ui::FrmMain> ui_;
    FrmMnu& Menus_;
    PhoneBook& Book_;
    ContactListModel* Contacts_;
    ContactSearch* Search_ = nullptr;
    quint64 Awaited_ = 0; // the list request whose whole result is not shown yet
    int shownCategory_ = 0; // the category box's entry listed, which the trash entry goes back to
    QLabel* CategoryTitle_; // hidden: names the category box to screen readers
    QSystemTrayIcon* TrayIcon_;
    QTimer* TmrChangeDate_;
    QTimer* TmrMessage_;
    OtherDesks* OtherDesks_;
    QImage Background_;
    int BannerX_ = 0;
    bool closing_ = false; // the exit is confirmed: every further close goes through
    bool readOnly_ = false;  // the phone book cannot be changed
    bool listLetGo_ = false; // the list was emptied for an import and is read again after it
};
