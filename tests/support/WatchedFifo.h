#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A FIFO at Path with no writer, to give a reader that must refuse it at
// once. Should the reader block on it, a watchdog thread opens the FIFO's
// write end after a few seconds and closes it again: the reader then sees
// an empty file, and the test fails on Unblocked() instead of hanging.
class WatchedFifo
{
public:
    explicit WatchedFifo(const QString& Path);
    ~WatchedFifo();
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    // The FIFO was made.
    bool Made() const { return made_; }
    // The watchdog had to open the write end: a reader was blocked.
    bool Unblocked() const { return unblocked_; }

private:
    QString path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::atomic<bool> unblocked_{false};
    std::thread watchdog_;
};
