/*
 * Runs the print link from start to finish. It reads the active fields and the category's
 * contacts, refuses an empty category, asks the options window and then the print dialog, and
 * builds a PrintJob that the progress window drives, then reports the outcome from the job. Three
 * function-local statics hold the answers set through PrintPhoneListDialogs; while one is set, it
 * stands in for its window. A setter therefore affects only calls of PrintPhoneList made after it.
 */
#include "ui/print/PrintPhoneList.h"

#include "ui/common/MsgBox.h"
#include "ui/print/FrmPrintOptions.h"
#include "ui/print/FrmPrintProgress.h"
#include "ui/print/PrintJob.h"
#include "ui/print/PrintedContacts.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

// Function-local statics, made on first use, give the setters and PrintPhoneList one shared value
// each; an empty std::function means the real window is shown.
PrintPhoneListDialogs::OptionsDialog& optionsDialog()
{
    static PrintPhoneListDialogs::OptionsDialog current;
    return current;
}

PrintPhoneListDialogs::PrintDialog& printDialog()
{
    static PrintPhoneListDialogs::PrintDialog current;
    return current;
}

PrintPhoneListDialogs::ProgressWatcher& watcher()
{
    static PrintPhoneListDialogs::ProgressWatcher current;
    return current;
}

// The print dialog writes the user's choices, a printer or an output file for PDF, into printer
// itself; a set answer must do the same and returns whether to go on.
bool askPrinter(QPrinter& printer, QWidget* parent)
{
    if (printDialog())
        return printDialog()(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("چاپ فهرست تلفن"));
    dialog.setAccessibleName(QStringLiteral("چاپ فهرست تلفن"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void PrintPhoneListDialogs::SetOptionsDialog(OptionsDialog answer)
{
    optionsDialog() = std::move(answer);
}

void PrintPhoneListDialogs::SetPrintDialog(PrintDialog answer)
{
    printDialog() = std::move(answer);
}

void PrintPhoneListDialogs::SetProgressWatcher(ProgressWatcher w)
{
    watcher() = std::move(w);
}

void PrintPhoneList(QWidget* parent, const QString& Category, Connection& Xcon)
{
    const QList<FieldDefinition> active = PrintedContacts::ActiveFields(Xcon);
    QList<Contact> contacts = PrintedContacts::Read(Category, Xcon);
    // An empty category stops before any window opens, so the user is asked nothing.
    if (contacts.isEmpty()) {
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("در اين دسته بندي مخاطبي براي چاپ وجود ندارد.")));
        return;
    }
    FrmPrintOptions options(active, parent);
    if (!(optionsDialog() ? optionsDialog()(options) : options.exec() == QDialog::Accepted))
        return;
    // The page is set before the print dialog opens, so the dialog starts from A4 portrait.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("فهرست تلفن"));
    if (!askPrinter(printer, parent))
        return;
    // Ticked and Layout are read only after both windows have closed; options lives to the end of
    // this function.
    const QList<FieldDefinition> fields = options.Ticked();
    PrintJob job(printer, std::move(contacts), PrintedContacts::Setup(Category, options.Layout(), fields));
    FrmPrintProgress progress(job, parent);
    if (watcher())
        watcher()(&progress);
    // Accepted means the job ran to its end; a rejection when Opened() is false gets the not-ready
    // message, and any other rejection is silent.
    if (progress.exec() == QDialog::Accepted)
        MsgBox::Show(MsgBox::Success(job.Report()));
    else if (!progress.Opened())
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("چاپگر يا فايل انتخاب شده آماده نيست.")));
}
