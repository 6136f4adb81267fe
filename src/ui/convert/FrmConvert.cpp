/*
 * Converts an old Access phone book into a new book beside it, under a modal progress window.
 * Offer asks the user first. Run starts the conversion on a worker thread and runs the dialog's
 * event loop. Progress reports are queued back to the window, and the thread's finished signal
 * closes the dialog. Run then rethrows any failure or returns the counts. Offer shows a known file
 * failure as a refusal and a success as a summary.
 */
#include "ui/convert/FrmConvert.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "formats/access/AccessBook.h"
#include "store/engine/ConnectionParts.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui_FrmConvert.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

namespace {

const QString Module = QStringLiteral("FrmConvert");
const QString Title = QStringLiteral("تبديل دفترچه تلفن");

MsgBox::Request offerFor(const QString& MdbPath)
{
    return {.text = QStringLiteral("دفترچه تلفن در فايل Access نسخه قبلي برنامه نگهداري مي شود:")
                + QStringLiteral("\r\n") + QDir::toNativeSeparators(MdbPath) + QStringLiteral("\r\n")
                + QStringLiteral("آيا مايل مي باشيد از آن يک دفترچه تلفن جديد در کنار آن ساخته شود؟ "
                                 "فايل Access تغيير نمي کند."),
            .title = Title,
            .buttons = MsgBox::Buttons::YesNo,
            .icon = MsgBox::Icon::Question};
}

QString countsText(const AccessConversion::Counts& Counts)
{
    QString text = QStringLiteral("دفترچه تلفن جديد ساخته شد:") + QStringLiteral("\r\n")
        + QDir::toNativeSeparators(Counts.BookPath) + QStringLiteral("\r\n")
        + QStringLiteral("%1 مخاطب خوانده شد، %2 مخاطب نوشته شد و %3 مخاطب منتقل نشد.")
              .arg(Counts.Read)
              .arg(Counts.Written)
              .arg(Counts.Refused);
    if (Counts.Refused > 0)
        text += QStringLiteral("\r\n") + QStringLiteral("علت هر مورد در فايل گزارش آمده است:") + QStringLiteral("\r\n")
            + QDir::toNativeSeparators(Counts.ReportPath);
    return text;
}

} // namespace

FrmConvert::FrmConvert(QString MdbPath, QString BookPath, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmConvert>()), mdbPath_(std::move(MdbPath)),
      bookPath_(std::move(BookPath))
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    // With no close button, and reject ignoring requests while the worker runs, the window stays
    // open until the conversion ends.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    ShowProgress(0, 0);
}

FrmConvert::~FrmConvert()
{
    // Waits before deleting, because a QThread must not be destroyed while it is still running.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void FrmConvert::ShowProgress(qint64 Done, qint64 Total)
{
    // A bar counts in int: large books are shown in thousands.
    const int scale = Total > 1000000 ? 1000 : 1;
    ui->PrgConvert->setRange(0, int(qMax<qint64>(Total, 1) / scale));
    ui->PrgConvert->setValue(int(qMin(Done, qMax<qint64>(Total, 1)) / scale));
    const QString file = QFileInfo(mdbPath_).fileName();
    ui->LblStatus->setText(Total > 0
                               ? QStringLiteral("در حال تبديل %1 ... (%2 از %3 مخاطب)").arg(file).arg(Done).arg(Total)
                               : QStringLiteral("در حال تبديل %1 ...").arg(file));
    ui->LblStatus->setAccessibleName(ui->LblStatus->text());
}

AccessConversion::Counts FrmConvert::Run()
{
    // Queued progress calls check this pointer, so they find a closed window null rather than
    // touching a deleted object.
    QPointer<FrmConvert> window(this);
    worker_ = QThread::create([this, window] {
        try {
            counts_ = AccessConversion::Convert(mdbPath_, bookPath_, [window](qint64 Done, qint64 Total) {
                // Queued to the window's thread, because widgets may only be changed from the GUI
                // thread.
                QMetaObject::invokeMethod(
                    window.data(),
                    [window, Done, Total] {
                        Guard g(Module, QStringLiteral("Conversion_Progress(Sub)"));
                        if (g.test(8, [&] { return !window.isNull(); }))
                            g(9, [&] { window->ShowProgress(Done, Total); });
                    },
                    Qt::QueuedConnection);
            });
        } catch (...) {
            // An exception cannot leave the thread, so it is kept here and rethrown by Run on the
            // calling thread.
            failure_ = std::current_exception();
        }
    });
    // Connected before start, so the finished signal cannot be missed.
    connect(worker_, &QThread::finished, this, &FrmConvert::ConversionDone);
    worker_->start();
    exec();
    // exec returns when ConversionDone accepts. Waiting makes sure the thread has finished writing
    // counts_ and failure_ before they are read.
    worker_->wait();
    if (failure_)
        std::rethrow_exception(failure_);
    return counts_;
}

void FrmConvert::ConversionDone()
{
    Guard g(Module, QStringLiteral("ConversionDone(Sub)"));
    g(8, [&] { done_ = true; });
    g(9, [&] { accept(); });
}

void FrmConvert::reject()
{
    // Escape and close requests are ignored while a started conversion is still running.
    if (done_ || !worker_)
        QDialog::reject();
}

QString FrmConvert::Offer(const QString& MdbPath, QWidget* parent)
{
    if (!MsgBox::Ask(offerFor(MdbPath)))
        return {};
    FrmConvert window(MdbPath, AccessConversion::BookPathFor(MdbPath), parent);
    AccessConversion::Counts counts;
    try {
        counts = window.Run();
    } catch (const Failure& failure) {
        // A file that is not a phone book of the old program, or is damaged,
        // is told as such; any other failure is the caller's.
        const std::optional<QString> refusal = AccessBook::Refusal(failure, QDir::toNativeSeparators(MdbPath));
        // A bare throw rethrows the failure with its original type.
        if (!refusal)
            throw;
        MsgBox::Show(MsgBox::Refusal(*refusal));
        return {};
    }
    MsgBox::Show({.text = countsText(counts), .title = Title, .icon = MsgBox::Icon::Information});
    // The caller gets the connection text of the new book; an empty string means nothing was made.
    return ConnectionTextFor(counts.BookPath);
}
