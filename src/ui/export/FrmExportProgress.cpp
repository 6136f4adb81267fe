/*
 * Runs a background job on its own thread and shows a progress dialog only when the job lasts
 * longer than half a second. Run waits in a local event loop and builds the dialog only if the
 * thread is still running. The dialog polls the job on a timer, turns Cancel or Esc into a request
 * to stop, and closes when the thread's finished signal reaches Job_Finished. A failure on the
 * job's thread is kept and thrown again on the caller's thread once the thread has ended.
 */
#include "ui/export/FrmExportProgress.h"

#include "errors/Guard.h"
#include "formats/csv/ExportJob.h"
#include "ui/common/PersianFonts.h"
#include "ui_FrmExportProgress.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

const QString Module = QStringLiteral("FrmExportProgress");
const QString Stopping = QStringLiteral("در حال انصراف ...");
// An export that ends sooner shows no window.
constexpr int ShowAfterMs = 500;
// The bar follows the job this often.
constexpr int TickMs = 100;
// The bar runs from 0 to 1000, so a 3-of-8 job shows 375.
constexpr int BarSteps = 1000;

FrmExportProgress::Watcher& watcher()
{
    // Function-local statics are built when first used, so a test can set them before any export.
    static FrmExportProgress::Watcher current;
    return current;
}

FrmExportProgress::JobStarting& jobStarting()
{
    static FrmExportProgress::JobStarting current;
    return current;
}

} // namespace

void FrmExportProgress::SetWatcher(Watcher w)
{
    watcher() = std::move(w);
}

void FrmExportProgress::SetJobStarting(JobStarting starting)
{
    jobStarting() = std::move(starting);
}

bool FrmExportProgress::Run(ExportJob& Job, QWidget* parent)
{
    return Run(Job, parent, Texts());
}

bool FrmExportProgress::Run(BackgroundJob& Job, QWidget* parent, const Texts& Says)
{
    std::exception_ptr failure;
    bool done = false;
    // The hook is copied here, on the caller's thread, so the job's thread never reads the shared
    // one.
    const JobStarting starting = jobStarting();
    std::unique_ptr<QThread> thread(QThread::create([&Job, &failure, &done, starting] {
        try {
            if (starting)
                starting();
            done = Job.Run();
        } catch (...) {
            // An exception must not leave the thread's function, so it is kept and thrown again
            // after wait().
            failure = std::current_exception();
        }
    }));
    thread->setObjectName(QStringLiteral("BackgroundJob"));
    {
        // The window keeps painting meanwhile; what the user types or clicks
        // waits until the export has ended or its window shows.
        QEventLoop waiting;
        QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
        // The loop ends at whichever comes first, the job's end or the half-second mark.
        QTimer::singleShot(ShowAfterMs, &waiting, &QEventLoop::quit);
        thread->start();
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!thread->isFinished()) {
        // The window connects to finished only in its constructor, so the thread can end before
        // that connection exists.
        FrmExportProgress progress(Job, *thread, Says, parent);
        // A job that ended before the window heard of it needs no window.
        if (!thread->isFinished()) {
            if (watcher())
                watcher()(&progress);
            progress.exec();
        }
    }
    // finished is emitted before the thread has fully stopped, and the thread must have stopped
    // before the unique_ptr destroys it; done and failure are also read only after this point.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
    return done;
}

FrmExportProgress::FrmExportProgress(BackgroundJob& Job, QThread& Thread, const Texts& Says, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmExportProgress>()), job_(Job), thread_(Thread),
      timer_(new QTimer(this))
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    setWindowTitle(Says.Title);
    setAccessibleName(Says.Title);
    ui->PrgExport->setRange(0, BarSteps);
    ui->PrgExport->setAccessibleName(Says.Bar);
    ui->LblStatus->setText(Says.Working);
    ui->LblStatus->setAccessibleName(Says.Working);
    timer_->setObjectName(QStringLiteral("TmrProgress"));
    timer_->setInterval(TickMs);
    connect(timer_, &QTimer::timeout, this, &FrmExportProgress::TmrProgress_Timer);
    connect(ui->CmdCancel, &QPushButton::clicked, this, &FrmExportProgress::CmdCancel_Click);
    connect(&thread_, &QThread::finished, this, &FrmExportProgress::Job_Finished);
    showProgress();
    timer_->start();
}

FrmExportProgress::~FrmExportProgress() = default;

void FrmExportProgress::showProgress()
{
    const qint64 total = job_.Total();
    // A job with no total shows an empty bar instead of dividing by zero. Done is capped at total
    // and the product stays in 64 bits, so 600 of 400 shows 1000.
    ui->PrgExport->setValue(total > 0 ? int(qMin(job_.Done(), total) * BarSteps / total) : 0);
}

void FrmExportProgress::TmrProgress_Timer()
{
    Guard g(Module, QStringLiteral("TmrProgress_Timer(Sub)"));
    g(8, [&] { showProgress(); });
}

void FrmExportProgress::CmdCancel_Click()
{
    Guard g(Module, QStringLiteral("CmdCancel_Click(Sub)"));
    g(8, [&] { reject(); });
}

// Closing the window stops the export; the window goes once the job has
// stopped.
void FrmExportProgress::reject()
{
    Guard g(Module, QStringLiteral("Form_QueryUnload(Sub)"));
    // The window really closes only once the job has ended; before that it only asks the job to
    // stop and waits for Job_Finished.
    if (g.test(8, [&] { return ended_; })) {
        g(9, [&] { QDialog::reject(); });
        return;
    }
    g(10, [&] { job_.Cancel(); });
    g(11, [&] {
        ui->CmdCancel->setEnabled(false);
        ui->LblStatus->setText(Stopping);
        ui->LblStatus->setAccessibleName(Stopping);
    });
}

void FrmExportProgress::Job_Finished()
{
    Guard g(Module, QStringLiteral("Job_Finished(Sub)"));
    // Keeps a second finished call from closing the window twice.
    if (g.test(8, [&] { return ended_; }))
        return;
    g(9, [&] { ended_ = true; });
    g(10, [&] { timer_->stop(); });
    g(11, [&] { showProgress(); });
    // A cancelled job closes the window as rejected, and a finished one as accepted.
    g(12, [&] { done(job_.Cancelled() ? QDialog::Rejected : QDialog::Accepted); });
}
