#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Ticks every 20 ms on the thread that makes it, and keeps the longest time
// between two ticks: how long that thread's events stood still meanwhile.
class Heartbeat
{
public:
    Heartbeat()
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { longest_ = qMax(longest_, clock_.restart()); });
        timer_.start(20);
    }

    qint64 LongestGapMs() const { return qMax(longest_, clock_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};
