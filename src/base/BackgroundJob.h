#pragma once

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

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
    // Runs Work(0, Stopped) on this thread and Work(1, Stopped) on a second
    // at the same time (a half of the work on each core). When one fails,
    // Stopped tells the other to stop, and the failure is thrown once both
    // have ended.
    using Half = std::function<void(int Half, const std::atomic<bool>& Stopped)>;
    static void RunOnTwoCores(const Half& Work)
    {
        std::atomic<bool> stopped = false;
        std::exception_ptr secondFailure;
        std::thread second([&] {
            try {
                Work(1, stopped);
            } catch (...) {
                secondFailure = std::current_exception();
                stopped = true;
            }
        });
        try {
            Work(0, stopped);
        } catch (...) {
            stopped = true;
            second.join();
            throw;
        }
        second.join();
        if (secondFailure)
            std::rethrow_exception(secondFailure);
    }

    std::atomic<bool> cancelled_ = false;
    std::atomic<qint64> done_ = 0;
    std::atomic<qint64> total_ = 0;
};
