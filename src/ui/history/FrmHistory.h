#pragma once

#include <QDialog>
#include <QtGlobal>

#include <memory>

class PhoneBook;

namespace Ui {
class FrmHistory;
}

// Every saved version of one contact, newest first: when and at which desk it
// was saved, its name and its first active fields. The chosen version is
// saved over the contact as a new save (its category stays), which closes the
// window; on a phone book that cannot be changed the versions are only shown.
class FrmHistory : public QDialog
{
    Q_OBJECT

public:
    FrmHistory(PhoneBook& Book, qint64 ContactID, QWidget* parent = nullptr);
    ~FrmHistory() override;

private:
    void LoadVersions();
    void CmdRestore_Click();
    void CmdClose_Click();

    std::unique_ptr<Ui::FrmHistory> ui;
    PhoneBook& Book_;
    qint64 contactID_;
    bool readOnly_ = false;
};
