#pragma once

#include "store/book/ContactMerge.h"
#include "store/engine/Contact.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QtGlobal>

#include <memory>

class PhoneBook;
class QComboBox;
class QLabel;

namespace Ui {
class FrmMerge;
}

// Contacts of one person merged into one: their values side by side, a row
// a field (the name, the category, the fields of the book's titles, the
// description), each row with a choice among every value found, the first
// chosen at first, and the contacts that hold the chosen value in bold.
// «ادغام» merges them as chosen, in one step of the undo list, into the
// contact that bore the chosen name; the values not chosen are kept in the
// description unless the person unticks it. Nothing is merged without that
// button. On a phone book that cannot be changed the contacts are only shown.
class FrmMerge : public QDialog
{
    Q_OBJECT

public:
    FrmMerge(PhoneBook& Book, QList<qint64> IDs, QWidget* parent = nullptr);
    ~FrmMerge() override;

    // True once the contacts were merged: the caller reads its list again.
    bool Merged() const { return merged_; }

private:
    void LoadContacts(const QList<qint64>& IDs);
    void AddRow(int Row);
    void CboChoice_Change(int Row);
    void CmdMerge_Click();
    void CmdCancel_Click();

    // The contact the person's choice makes of the contacts read.
    Contact Chosen() const;

    std::unique_ptr<Ui::FrmMerge> ui;
    PhoneBook& Book_;
    QList<Contact> read_;
    QHash<qint64, QString> categories_;
    QList<ContactMerge::Row> rows_;
    // The choice of each row; none for a row without a value.
    QList<QComboBox*> choices_;
    // The values of each row's contacts, side by side.
    QList<QList<QLabel*>> cells_;
    bool merged_ = false;
};
