#pragma once

#include <QString>

#include <functional>

class Connection;
class QPrinter;
class QWidget;
class FrmPrintOptions;
class FrmPrintProgress;

// The print link of the main window: the contacts of Category (the category
// box's text, "همه" for all) in Persian alphabetical order, as cards or a
// table with the fields the user ticks (FrmPrintOptions), through the print
// dialog (a printer, or "Print to File (PDF)"), painted with a progress
// window whose Cancel stops the job; then says how many contacts went where.
void PrintPhoneList(QWidget* parent, const QString& Category, Connection& Xcon);

namespace PrintPhoneListDialogs {

// Answer the options window and the print dialog in place of the user while
// set: they set the choices up and return whether to go on.
using OptionsDialog = std::function<bool(FrmPrintOptions& Options)>;
void SetOptionsDialog(OptionsDialog answer);
using PrintDialog = std::function<bool(QPrinter& Printer)>;
void SetPrintDialog(PrintDialog answer);
// Called with the progress window before it runs (tests watch and cancel it).
using ProgressWatcher = std::function<void(FrmPrintProgress* Progress)>;
void SetProgressWatcher(ProgressWatcher watcher);

} // namespace PrintPhoneListDialogs
