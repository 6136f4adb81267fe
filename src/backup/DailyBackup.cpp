/*
 * Makes the day's backup of a file book on a low-priority thread started by the constructor. The
 * BookBackups moves into a BackupJob. A failure thrown on the thread is stored as a number and a
 * text, then rethrown through the guard in Thread_Finished on the owner's thread, followed by
 * Ended. The destructor waits for the thread before deleting it.
 */
#include "backup/DailyBackup.h"

#include "backup/BookBackups.h"
#include "base/Failure.h"
#include "errors/Guard.h"
#include "store/engine/DataErrors.h"

#include <QThread>

namespace {
const QString Module = QStringLiteral("DailyBackup");
}

DailyBackup::DailyBackup(const QString& ConnectionText, QObject* parent) : QObject(parent)
{
    std::optional<BookBackups> backups = BookBackups::Of(ConnectionText);
    if (!backups)
        return;
    // The BookBackups moves into the job, so the thread needs nothing but job_.
    job_ = std::make_unique<BackupJob>([backups = std::move(*backups)]() mutable { backups.Daily(); });
    thread_ = QThread::create([this] {
        try {
            job_->Run();
        } catch (const Failure& failure) {
            // Stored in members for Thread_Finished, which QThread::finished reaches queued on
            // this object's thread.
            failure_ = failure.Number();
            description_ = failure.Description();
        } catch (const std::exception& failure) {
            failure_ = DataErrors::EngineFailed;
            description_ = QString::fromUtf8(failure.what());
        }
    });
    connect(thread_, &QThread::finished, this, &DailyBackup::Thread_Finished);
    thread_->start(QThread::LowPriority);
}

DailyBackup::~DailyBackup()
{
    // For a book on a server no thread exists, so Ended is never emitted.
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void DailyBackup::Thread_Finished()
{
    Guard g(Module, QStringLiteral("Thread_Finished(Sub)"));
    // Reported once: a Retry does not copy again, the next start does.
    bool reported = false;
    g(8, [&] {
        if (failure_ != 0 && !std::exchange(reported, true))
            throw Failure(failure_, description_);
    });
    g(9, [&] { emit Ended(); });
}
