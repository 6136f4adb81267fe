#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Hears the end of the desktop session. A logout, a shutdown or a closed
// terminal ends the program with SIGTERM or SIGHUP; while an object of this
// class lives, those signals no longer end it at once but arrive through the
// event loop as Ended(), so that the program can do its exit's last steps.
// The signal handler only writes a byte into a socket pair, which the event
// loop watches. One object at a time; its end gives the signals back their
// default action.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    // Throws Failure when the signals cannot be taken over.
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

signals:
    // Once, at the first SIGTERM or SIGHUP.
    void Ended();

private:
    // Gives the signals back their default action and closes the pair.
    void Close();
    void Notifier_Activated();

    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool ended_ = false;
};
