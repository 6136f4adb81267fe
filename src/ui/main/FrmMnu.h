#pragma once

#include <QWidget>

#include <memory>

class FrmMain;
class QMenu;

namespace Ui {
class FrmMnu;
}

// A window that is never shown and only owns the two popup menus of the main
// window: the contact menu of the contact list and the tray menu. Each entry
// hands its work to the main window. The shortcuts written beside the contact
// entries are only shown; the main window handles those keys itself.
class FrmMnu : public QWidget
{
    Q_OBJECT

public:
    explicit FrmMnu(QWidget* parent = nullptr);
    ~FrmMnu() override;

    // The window whose procedures the entries call; set once it is loaded.
    void SetMainWindow(FrmMain* main);

    QMenu* MnuContact() const { return MnuContact_; }
    QMenu* MnuTray() const { return MnuTray_; }

    // The contact menu's entries, enabled by the editor's mode switch.
    void SetContactEntries(bool New, bool Edit, bool Delete);
    // The entries undo, redo, history and duplicates (which merges), set as
    // the menu pops up.
    void SetStepEntries(bool Undo, bool Redo, bool History, bool Duplicates);

private:
    void MnuNew_Click();
    void MnuEdit_Click();
    void MnuDelete_Click();
    void MnuUndo_Click();
    void MnuRedo_Click();
    void MnuHistory_Click();
    void MnuDuplicates_Click();
    void MnuZaduzIrav_Click();
    void MnuOptions_Click();
    void MnuAbout_Click();
    void MnuExit_Click();

    std::unique_ptr<Ui::FrmMnu> ui_;
    QMenu* MnuContact_;
    QMenu* MnuTray_;
    FrmMain* main_ = nullptr;
};
