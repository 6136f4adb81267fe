#pragma once

#include <QString>

#include <functional>

class Connection;
class QPrinter;
class QWidget;
class FrmPrintProgress;

// The print link of the main window: the contacts of Category (the category
// box's text, "همه" for all) in Persian alphabetical order, through the
// print dialog (a printer, or "Print to File (PDF)"), painted with a progress
// window whose Cancel stops the job.
void PrintPhoneList(QWidget* parent, const QString& Category, Connection& Xcon);

namespace PrintPhoneListDialogs {

// Answers the print dialog in place of the user while set: sets the printer
// up and returns whether to print.
using PrintDialog = std::function<bool(QPrinter& Printer)>;
void SetPrintDialog(PrintDialog answer);
// Called with the progress window before it runs (tests watch and cancel it).
using ProgressWatcher = std::function<void(FrmPrintProgress* Progress)>;
void SetProgressWatcher(ProgressWatcher watcher);

} // namespace PrintPhoneListDialogs
