#pragma once

#include <QString>

class Connection;
class QWidget;

// The export link of the main window: asks whether to export, lets the user
// choose the file in a save dialog and writes the contacts of Category (the
// category box's text, "همه" for all) into it with LstExport, off the window
// thread, with a progress window and Cancel when it takes long
// (FrmExportProgress). Nothing is shown once the file is written; No, or a
// cancelled dialog, writes nothing.
void ExportContacts(QWidget* parent, const QString& Category, Connection& Xcon);
