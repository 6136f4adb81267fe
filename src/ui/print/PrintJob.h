#pragma once

#include "ui/print/PhoneListPainter.h"

#include <QList>
#include <QString>

#include <memory>

class QPrinter;
class ReplacedFile;

// One printing of the phone list, on a printer or into a PDF file (the
// printer's output file), a few contacts at a time so that a window can stay
// alive: every contact is counted once, to know the number of pages, and
// painted once. A PDF file is written as a ReplacedFile: put in place when
// whole, in place of a symbolic link rather than through it, and a file of
// its name stays as it was until then. A job dropped unfinished goes
// nowhere: the printer drops it, a PDF begun is removed.
class PrintJob
{
public:
    PrintJob(QPrinter& Printer, QList<Contact> Contacts, PhoneListSetup Setup);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // False when the printer or the file cannot be opened.
    bool Begin();
    // Counts or paints the next Steps contacts; true once the list is whole,
    // on paper or in its file. A PDF that cannot be put in place is a Failure.
    bool Step(int Steps);
    // Stops an unfinished job.
    void Stop();

    // The steps done and in all: two a contact.
    int Done() const { return done_; }
    int Total() const { return int(2 * contacts_.size()); }
    int Pages() const { return painter_.Pages(); }
    // What was printed where, once done: "300 مخاطب در 14 صفحه در فايل «...» چاپ شد."
    QString Report() const;

private:
    QPrinter& printer_;
    QList<Contact> contacts_;
    PhoneListPainter painter_;
    // The PDF file chosen, empty for a printer.
    QString chosen_;
    std::unique_ptr<ReplacedFile> file_;
    int done_ = 0;
    bool started_ = false;
    bool finished_ = false;
};
