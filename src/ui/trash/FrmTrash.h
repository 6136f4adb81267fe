#pragma once

#include <QDialog>

#include <memory>

class PhoneBook;

namespace Ui {
class FrmTrash;
}

// The trash of the phone book: the contacts deleted, newest first, each with
// its category and when it was deleted. The chosen one is brought back with
// its ID, or the whole trash emptied after a question. Nothing in it can be
// edited; on a phone book that cannot be changed it is only shown.
class FrmTrash : public QDialog
{
    Q_OBJECT

public:
    FrmTrash(PhoneBook& Book, QWidget* parent = nullptr);
    ~FrmTrash() override;

    // True once a contact was brought back: the main window's list is read again.
    bool Restored() const { return restored_; }

private:
    void LoadItems();
    void CmdRestore_Click();
    void CmdEmpty_Click();
    void CmdClose_Click();

    std::unique_ptr<Ui::FrmTrash> ui;
    PhoneBook& Book_;
    bool readOnly_ = false;
    bool restored_ = false;
};
