/*
 * Drives a PrintJob from a timer of zero interval, so the window handles its events between ticks.
 * The first tick calls Begin; if Begin fails, opened_ turns false and the dialog rejects. Each
 * tick then steps the job by 150 contacts, moves the bar and the label, and emits Progressed. When
 * Step reports the job done, the timer stops and the dialog accepts. Both Cancel and Esc go
 * through reject, which stops the timer and then the job.
 */
#include "ui/print/FrmPrintProgress.h"

#include "errors/Guard.h"
#include "ui/common/PersianFonts.h"
#include "ui/print/PrintJob.h"
#include "ui_FrmPrintProgress.h"

#include <QTimer>

namespace {

const QString Module = QStringLiteral("FrmPrintProgress");
// Contacts counted or painted a tick: small enough that the window answers
// at once.
constexpr int ContactsPerTick = 150;

} // namespace

FrmPrintProgress::FrmPrintProgress(PrintJob& Job, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmPrintProgress>()), job_(Job), timer_(new QTimer(this))
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    // The bar runs over the job's raw steps. The label halves them: with Total 600, a Done of 450
    // reads "225 of 300".
    ui->PrgPrint->setRange(0, job_.Total());
    ui->LblStatus->setText(QStringLiteral("در حال آماده کردن صفحه ها ..."));
    ui->LblStatus->setAccessibleName(ui->LblStatus->text());
    timer_->setObjectName(QStringLiteral("TmrPrint"));
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &FrmPrintProgress::TmrPrint_Timer);
    connect(ui->CmdCancel, &QPushButton::clicked, this, &FrmPrintProgress::CmdCancel_Click);
    timer_->start();
}

FrmPrintProgress::~FrmPrintProgress() = default;

void FrmPrintProgress::TmrPrint_Timer()
{
    Guard g(Module, QStringLiteral("TmrPrint_Timer(Sub)"));
    // started_ makes Begin run on the first tick only.
    if (g.test(8, [&] { return !started_; })) {
        g(9, [&] { started_ = true; });
        if (g.test(10, [&] { return !job_.Begin(); })) {
            // opened_ lets the caller tell a printer that could not be opened from a cancel, since
            // both end in reject.
            g(11, [&] { opened_ = false; });
            g(12, [&] { reject(); });
            return;
        }
    }
    const bool done = g.value(13, [&] { return job_.Step(ContactsPerTick); });
    g(14, [&] {
        const int contacts = job_.Total() / 2;
        ui->PrgPrint->setValue(job_.Done());
        ui->LblStatus->setText(QStringLiteral("در حال آماده کردن صفحه ها ... (%1 از %2)")
                                   .arg(PhoneListPainter::PersianDigits(QString::number(job_.Done() / 2)),
                                        PhoneListPainter::PersianDigits(QString::number(contacts))));
    });
    g(15, [&] { emit Progressed(job_.Done(), job_.Total()); });
    // Checking the timer keeps accept to a tick whose timer still runs.
    if (g.test(16, [&] { return done && timer_->isActive(); })) {
        g(17, [&] { timer_->stop(); });
        g(18, [&] { accept(); });
    }
}

void FrmPrintProgress::CmdCancel_Click()
{
    Guard g(Module, QStringLiteral("CmdCancel_Click(Sub)"));
    g(8, [&] { reject(); });
}

void FrmPrintProgress::reject()
{
    // The timer stops first, so no later tick calls Step on a job already stopped.
    timer_->stop();
    job_.Stop();
    QDialog::reject();
}
