#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class BackgroundJob;
class ExportJob;
class QThread;
class QTimer;

namespace Ui {
class FrmExportProgress;
}

// The export, or an import, off the window thread: Run starts the job on a
// thread of its own and, when it has not ended within half a second, shows
// this window with a progress bar and Cancel until it ends. Cancel (or Esc)
// asks the job to stop and closes the window once it has: the earlier file,
// or the phone book, stays as it was. The job's failure comes back to Run's
// caller, so it reaches the guard of the statement that runs the job.
class FrmExportProgress : public QDialog
{
    Q_OBJECT

public:
    ~FrmExportProgress() override;

    // What the window says: its title, what the job is doing, the bar's name.
    struct Texts
    {
        QString Title = QStringLiteral("صادر کردن اطلاعات");
        QString Working = QStringLiteral("در حال صادر کردن اطلاعات ...");
        QString Bar = QStringLiteral("پيشرفت صادر کردن");
    };

    // Runs Job, with this window over parent while it takes long; what the
    // job's Run gave back. An export's window speaks of the export.
    static bool Run(ExportJob& Job, QWidget* parent);
    static bool Run(BackgroundJob& Job, QWidget* parent, const Texts& Says);

    // For tests: called with the window before it shows.
    using Watcher = std::function<void(FrmExportProgress* Progress)>;
    static void SetWatcher(Watcher watcher);
    // For tests: called on the job's thread before the job runs, so that a
    // test can hold a job until it has looked at the window.
    using JobStarting = std::function<void()>;
    static void SetJobStarting(JobStarting starting);

    void reject() override;

private:
    FrmExportProgress(BackgroundJob& Job, QThread& Thread, const Texts& Says, QWidget* parent);
    void TmrProgress_Timer();
    void CmdCancel_Click();
    void Job_Finished();
    void showProgress();

    std::unique_ptr<Ui::FrmExportProgress> ui;
    BackgroundJob& job_;
    QThread& thread_;
    QTimer* timer_;
    bool ended_ = false;
};
