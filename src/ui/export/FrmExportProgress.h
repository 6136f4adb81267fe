#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class ExportJob;
class QThread;
class QTimer;

namespace Ui {
class FrmExportProgress;
}

// The export off the window thread: Run starts the job on a thread of its
// own and, when it has not ended within half a second, shows this window
// with a progress bar and Cancel until it ends. Cancel (or Esc) asks the job
// to stop and closes the window once it has: the earlier file stays as it
// was. The job's failure comes back to Run's caller, so it reaches the guard
// of the statement that runs the export.
class FrmExportProgress : public QDialog
{
    Q_OBJECT

public:
    ~FrmExportProgress() override;

    // Runs Job, with this window over parent while it takes long.
    static void Run(ExportJob& Job, QWidget* parent);

    // For tests: called with the window before it shows.
    using Watcher = std::function<void(FrmExportProgress* Progress)>;
    static void SetWatcher(Watcher watcher);
    // For tests: called on the job's thread before the job runs, so that a
    // test can hold a job until it has looked at the window.
    using JobStarting = std::function<void()>;
    static void SetJobStarting(JobStarting starting);

    void reject() override;

private:
    FrmExportProgress(ExportJob& Job, QThread& Thread, QWidget* parent);
    void TmrProgress_Timer();
    void CmdCancel_Click();
    void Job_Finished();
    void showProgress();

    std::unique_ptr<Ui::FrmExportProgress> ui;
    ExportJob& job_;
    QThread& thread_;
    QTimer* timer_;
    bool ended_ = false;
};
