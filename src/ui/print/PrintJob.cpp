#include "ui/print/PrintJob.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"

#include <QPrinter>

namespace {

// Error number of a file that cannot be written ("Path/File access error").
constexpr qint32 FileAccessError = 75;

// A name inside a Persian sentence, read in its own direction: a path
// such as "/home/sara/list.pdf" keeps its slashes where they are.
QString isolated(const QString& name)
{
    return QChar(0x2068) + name + QChar(0x2069);
}

} // namespace

PrintJob::PrintJob(QPrinter& Printer, QList<Contact> Contacts, PhoneListSetup Setup)
    : printer_(Printer), contacts_(std::move(Contacts)), painter_(Printer, std::move(Setup))
{}

PrintJob::~PrintJob()
{
    Stop();
}

// A PDF file is painted into a file of its own beside the one chosen; the
// printer's other jobs go to the printer as they are.
bool PrintJob::Begin()
{
    started_ = true;
    chosen_ = printer_.outputFileName();
    if (!chosen_.isEmpty()) {
        file_ = std::make_unique<ReplacedFile>(chosen_);
        if (!file_->Open())
            return false;
        printer_.setOutputFileName(file_->TemporaryPath());
    }
    return painter_.Begin();
}

bool PrintJob::Step(int Steps)
{
    const qsizetype count = contacts_.size();
    for (const int end = qMin(done_ + Steps, Total()); done_ < end; ++done_)
        done_ < count ? painter_.Count(contacts_[done_]) : painter_.Add(contacts_[done_ - count]);
    if (done_ < Total())
        return false;
    finished_ = true;
    painter_.Finish();
    if (file_ && !file_->Commit())
        throw Failure(
            FileAccessError,
            QStringLiteral("The PDF file \"%1\" cannot be written: %2").arg(file_->Path(), file_->ErrorString()));
    file_.reset();
    return true;
}

void PrintJob::Stop()
{
    if (!started_ || finished_)
        return;
    finished_ = true;
    if (!file_)
        printer_.abort();
    painter_.Finish();
    file_.reset();
}

QString PrintJob::Report() const
{
    return chosen_.isEmpty() ? QStringLiteral("%1 مخاطب در %2 صفحه به چاپگر «%3» فرستاده شد.")
                                   .arg(contacts_.size())
                                   .arg(Pages())
                                   .arg(isolated(printer_.printerName()))
                             : QStringLiteral("%1 مخاطب در %2 صفحه در فايل «%3» چاپ شد.")
                                   .arg(contacts_.size())
                                   .arg(Pages())
                                   .arg(isolated(chosen_));
}
