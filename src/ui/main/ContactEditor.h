#pragma once

#include "store/book/ClsDataBase.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class PhoneBook;
class QLabel;
class QLineEdit;

namespace Ui {
class ContactEditor;
}

// The left-hand side of the main window: the name box, one box per active
// field with the field's title above it (made from the field definitions,
// stacked in a scrolling panel), the description and the save and cancel
// buttons. It shows the list's selected contact, and adds or edits one. Its
// places are the window's: it sits on the window's picture and lets it show
// through.
class ContactEditor : public QWidget
{
    Q_OBJECT

public:
    // The window around the editor: the category box a new contact takes its
    // category from, the list whose selected contact is shown and edited, and
    // the controls that follow the editor's mode.
    class Host
    {
    public:
        virtual QString CategoryText() const = 0;
        virtual bool HasSelection() const = 0;
        // The contact id of the list's selected item; 0 without a selection.
        virtual qint64 SelectedContactID() const = 0;
        // The contact menu's entries new, edit and delete.
        virtual void SetContactEntries(bool New, bool Edit, bool Delete) = 0;
        virtual void SetListEnabled(bool Enabled) = 0;
        virtual void SetCategoryEnabled(bool Enabled) = 0;
        // Reloads the list, after a save.
        virtual void LstNameload() = 0;

    protected:
        ~Host() = default;
    };

    explicit ContactEditor(QWidget* parent = nullptr);
    ~ContactEditor() override;

    // Joins the editor to its window and to the program's phone book, whose
    // connection every operation takes afresh. Before any other call.
    void Attach(Host& Window, PhoneBook& Book);

    // Pending action: "New", "Edit" or empty.
    const QString& ContactAction() const { return ContactAction_; }

    void LoadFieldsObject();
    void Unload_Fields();
    void ClearFields();
    // "New", "Edit", "View" or "None"; any other text changes nothing.
    void TellFieldsAction(const QString& ActKey);
    void MnuNew_Click();
    void MnuEdit_Click();
    void CmdSave_Click();
    void CmdCancel_Click();
    // The list's item click: shows the selected contact.
    void LstNames_ItemClick();
    void ClearDescription();

private:
    struct FieldControl
    {
        QLineEdit* box;
        QLabel* title;
        int field; // 1 to 20: the contact column Field<n> the box shows
    };

    void EditorBox_Return();
    void ShowContact(const Contact& Shown);
    // The fields the editor shows, for a save.
    ::FieldValues ShownFields() const;

    std::unique_ptr<Ui::ContactEditor> ui_;
    Host* Window_ = nullptr;
    PhoneBook* Book_ = nullptr;
    QList<FieldControl> Fields_;
    QString ContactAction_;
    std::optional<ShownContact> Shown_; // the contact in the boxes as it was read; none before the first
};
