#include "ui/print/FrmPrintProgress.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"
#include "errors/Guard.h"
#include "ui/common/PersianFonts.h"
#include "ui_FrmPrintProgress.h"

#include <QPrinter>
#include <QTimer>

namespace {

const QString Module = QStringLiteral("FrmPrintProgress");
// Contacts painted a tick: small enough that the window answers at once.
constexpr int ContactsPerTick = 150;
// Error number of a file that cannot be written ("Path/File access error").
constexpr qint32 FileAccessError = 75;

} // namespace

FrmPrintProgress::FrmPrintProgress(QPrinter& Printer, QList<PrintedContact> Contacts, const QString& Company,
                                   const QString& Category, const QString& JalaliDate, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmPrintProgress>())
    , printer_(Printer)
    , contacts_(std::move(Contacts))
    , painter_(Printer, Company, Category, JalaliDate)
    , timer_(new QTimer(this))
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    ui->PrgPrint->setRange(0, int(contacts_.size()));
    ui->LblStatus->setText(QStringLiteral("در حال آماده کردن صفحه ها ..."));
    ui->LblStatus->setAccessibleName(ui->LblStatus->text());
    timer_->setObjectName(QStringLiteral("TmrPrint"));
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &FrmPrintProgress::TmrPrint_Timer);
    connect(ui->CmdCancel, &QPushButton::clicked, this, &FrmPrintProgress::CmdCancel_Click);
    timer_->start();
}

FrmPrintProgress::~FrmPrintProgress()
{
    stop();
}

void FrmPrintProgress::TmrPrint_Timer()
{
    Guard g(Module, QStringLiteral("TmrPrint_Timer(Sub)"));
    if (g.test(8, [&] { return !started_; })) {
        g(9, [&] { started_ = true; });
        if (g.test(10, [&] { return !begin(); })) {
            g(11, [&] { opened_ = false; });
            g(12, [&] { timer_->stop(); });
            g(13, [&] { QDialog::reject(); });
            return;
        }
    }
    const int end = g.value(14, [&] { return qMin(done_ + ContactsPerTick, int(contacts_.size())); });
    g(15, [&] {
        for (; done_ < end; ++done_)
            painter_.Add(contacts_[done_]);
    });
    g(16, [&] {
        ui->PrgPrint->setValue(done_);
        ui->LblStatus->setText(QStringLiteral("در حال آماده کردن صفحه ها ... (%1 از %2)")
                                   .arg(PhoneListPainter::PersianDigits(QString::number(done_)),
                                        PhoneListPainter::PersianDigits(QString::number(contacts_.size()))));
    });
    g(17, [&] { emit Progressed(done_, int(contacts_.size())); });
    if (g.test(18, [&] { return done_ >= contacts_.size() && timer_->isActive(); })) {
        g(19, [&] { timer_->stop(); });
        g(20, [&] { painter_.Finish(); });
        g(21, [&] {
            if (file_ && !file_->Commit())
                throw Failure(FileAccessError,
                              QStringLiteral("The PDF file \"%1\" cannot be written: %2")
                                  .arg(file_->Path(), file_->ErrorString()));
        });
        g(22, [&] { accept(); });
    }
}

void FrmPrintProgress::CmdCancel_Click()
{
    Guard g(Module, QStringLiteral("CmdCancel_Click(Sub)"));
    g(8, [&] { reject(); });
}

void FrmPrintProgress::reject()
{
    stop();
    QDialog::reject();
}

// A PDF file is painted into a file of its own beside the one chosen; the
// printer's other jobs go to the printer as they are.
bool FrmPrintProgress::begin()
{
    const QString chosen = printer_.outputFileName();
    if (!chosen.isEmpty()) {
        file_ = std::make_unique<ReplacedFile>(chosen);
        if (!file_->Open())
            return false;
        printer_.setOutputFileName(file_->TemporaryPath());
    }
    return painter_.Begin();
}

// An unfinished job goes nowhere: the printer drops it, a PDF begun is removed.
void FrmPrintProgress::stop()
{
    if (!timer_->isActive())
        return;
    timer_->stop();
    if (!started_)
        return;
    if (!file_)
        printer_.abort();
    painter_.Finish();
    file_.reset();
}
