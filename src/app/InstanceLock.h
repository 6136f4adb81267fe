#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One running copy per user: a lock file in the user's runtime folder, which a
// copy that was killed leaves behind as a stale lock that the next start
// takes over, and a local socket on which the copy that holds the lock hears a
// later copy ask it to show its window. Where the runtime folder is missing
// or others may change it (another user's, or writable by group or others),
// a private folder of the user's, "run" in the program's data folder, takes
// its place.
class InstanceLock : public QObject
{
    Q_OBJECT

public:
    enum class State { Owned, HeldElsewhere, Failed };

    explicit InstanceLock(const QString& name, QObject* parent = nullptr);

    // Takes the lock without waiting and, when it is ours, listens for
    // requests. Fails when the lock is ours but nobody can reach it (the lock
    // is kept: this copy runs, yet a later copy cannot bring it forward); a
    // second call then keeps the lock and tries to listen again.
    State Take();
    // Gives the lock up and stops listening.
    void Release();

    // Asks the copy that holds the lock named so to show its window; a copy
    // that does not answer within a second is left alone.
    static void RequestShow(const QString& name);

signals:
    void ShowRequested();

private:
    void Server_NewConnection();
    void Client_ReadyRead(QLocalSocket* Client);

    QString folder_;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};
