/*
 * Implements the main window's export link. Each step runs through the guard with its own
 * statement number, and the export runs only after a Yes answer and a chosen file name.
 */
#include "ui/export/ExportContacts.h"

#include "errors/Guard.h"
#include "formats/csv/ContactExport.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/export/FrmExportProgress.h"

namespace {

const QString Question = QStringLiteral("آيا براي صادر کردن اطلاعات مطمئن مي باشيد ؟ ");
const QString DialogTitle = QStringLiteral("مسير فايل صادر شده");
const QString Filter = QStringLiteral("Text files (*.txt)");
const QString ProposedName = QStringLiteral("Export.txt");

} // namespace

void ExportContacts(QWidget* parent, const QString& Category, Connection& Xcon)
{
    // The guard reports failures under the main window's label handler, with the numbers given to
    // each step below.
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("Label1_Click(Sub)"));
    bool confirmed = false;
    QString fileName;
    g(8, [&] {
        // Right-aligned, but read left to right.
        confirmed = MsgBox::Show({.text = Question,
                                  .buttons = MsgBox::Buttons::YesNo,
                                  .icon = MsgBox::Icon::Question,
                                  .rightToLeft = false,
                                  .textAlign = MsgBox::TextAlign::Right})
            == MsgBox::Answer::Yes;
    });
    // A No answer ends the export before any dialog opens.
    if (!g.test(9, [&] { return confirmed; }))
        return;
    g(10, [&] {
        fileName = FileDialog::Ask(
                       parent, {.Title = DialogTitle, .Filters = {Filter}, .Save = true, .ProposedName = ProposedName})
                       .Path;
    });
    // An empty path means the save dialog was cancelled.
    if (g.test(11, [&] { return !fileName.isEmpty(); }))
        g(12, [&] {
            // The callback lets LstExport run the job through the progress window, off the window
            // thread.
            LstExport(fileName, Category, Xcon, [parent](ExportJob& job) { FrmExportProgress::Run(job, parent); });
        });
}
