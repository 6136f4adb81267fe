#pragma once

#include <QtGlobal>

#include <atomic>

// Work that runs off the window's thread (an export, an import) while a
// progress window watches it: it can be asked to stop from any thread, and
// tells how far it has come.
class BackgroundJob
{
public:
    virtual ~BackgroundJob() = default;

    // Does the work: true once it is done, false when it was cancelled before
    // (then nothing was changed). Fails as the work fails.
    virtual bool Run() = 0;

    // Asks the job to stop; from any thread, before or while it runs.
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

    // How far it has come, from any thread: Done() of Total() steps.
    qint64 Done() const { return done_; }
    qint64 Total() const { return total_; }

protected:
    std::atomic<bool> cancelled_ = false;
    std::atomic<qint64> done_ = 0;
    std::atomic<qint64> total_ = 0;
};
