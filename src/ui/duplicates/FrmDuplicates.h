#pragma once

#include <QDialog>
#include <QList>
#include <QtGlobal>

#include <memory>
#include <vector>

class PhoneBook;
struct DuplicateGroup;

namespace Ui {
class FrmDuplicates;
}

// The contacts of the phone book that are probably one person, in groups:
// each says why (the same name, number or e-mail address, and which), with
// its contacts' names, categories and what each shares. The groups of a
// number or address many contacts share come last, marked weak, folded and
// not chosen. A chosen group that is not weak, or two or more chosen
// contacts of one group, may be merged: the window asks for it
// (MergeAsked), and the merge's window does it.
class FrmDuplicates : public QDialog
{
    Q_OBJECT

public:
    FrmDuplicates(PhoneBook& Book, QWidget* parent = nullptr);
    ~FrmDuplicates() override;

    // Finds the groups (again, after a merge changed the book) off the
    // window's thread, with a progress window and Cancel while it takes
    // long; false when it was cancelled or failed.
    bool Refind();
    // True once the groups were found again after a change.
    bool Changed() const { return changed_; }

signals:
    // The contacts chosen for merging, in ID order.
    void MergeAsked(QList<qint64> IDs);

private:
    void LoadGroups(const std::vector<DuplicateGroup>& Groups);
    QList<qint64> ChosenIDs() const;
    void LstGroups_SelectionChanged();
    void CmdMerge_Click();
    void CmdClose_Click();

    std::unique_ptr<Ui::FrmDuplicates> ui;
    PhoneBook& Book_;
    bool found_ = false;
    bool changed_ = false;
};
