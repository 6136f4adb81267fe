#pragma once

#include <QString>

#include <functional>

class Connection;
class QWidget;

// The export link of the main window: asks whether to export, lets the user
// choose the file in a save dialog and writes the contacts of Category (the
// category box's text, "همه" for all) into it with LstExport, off the window
// thread, with a progress window and Cancel when it takes long
// (FrmExportProgress). Nothing is shown once the file is written; No, or a
// cancelled dialog, writes nothing.
void ExportContacts(QWidget* parent, const QString& Category, Connection& Xcon);

namespace ExportContactsDialog {

// The save dialog: returns the chosen path, empty when cancelled.
using Chooser = std::function<QString(QWidget* parent)>;

// Answers the save dialog in place of the user while set; an empty function
// brings the real dialog back.
void SetChooser(Chooser chooser);

} // namespace ExportContactsDialog
