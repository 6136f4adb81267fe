#pragma once

#include <QString>

#include <functional>

class Connection;
class PhoneBook;
class FrmVCardImport;
class QWidget;

// The vCard link of the main window: a menu to import a vCard file, export
// the contacts of the category box ("همه" for all) or the selected contact.
namespace VCardContacts {

// Pops the menu up under Anchor. SelectedID is the selected contact's ID, 0
// when none is selected (its entry is then disabled). An entry works on the
// book's connection of the moment it is chosen.
void ShowMenu(QWidget* Anchor, const QString& Category, qint64 SelectedID, PhoneBook& Book);

// Asks for a vCard file, shows what goes where (FrmVCardImport) and adds the
// contacts; then tells how many were added and how many refused.
void Import(QWidget* parent, const QString& Category, Connection& Xcon);
// The same for the vCard file at Path, chosen elsewhere.
void ImportFile(QWidget* parent, const QString& Path, const QString& Category, Connection& Xcon);

// Asks for the file (vCard 3.0, or 4.0 by the save dialog's type), writes
// the contacts of Category, or the contact SelectedID when it is not 0, and
// tells how many went into which file.
void Export(QWidget* parent, const QString& Category, qint64 SelectedID, Connection& Xcon);

// Answers the mapping dialog in place of the user while set: called with the
// dialog before it would be shown, returns whether it is accepted.
using DialogAnswer = std::function<bool(FrmVCardImport* Dialog)>;
void SetDialogAnswer(DialogAnswer answer);

} // namespace VCardContacts
