#include "base/InstanceLock.h"

#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int AnswerWait = 1000; // ms
const QByteArray ShowRequest = QByteArrayLiteral("show\n");

// The per-user runtime folder; empty when it cannot be made.
QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString socketPath(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".socket");
}

} // namespace

InstanceLock::InstanceLock(const QString& name, QObject* parent)
    : QObject(parent)
    , folder_(runtimeFolder())
    , name_(name)
{
    connect(&server_, &QLocalServer::newConnection, this, &InstanceLock::Accept);
}

InstanceLock::State InstanceLock::Take()
{
    if (folder_.isEmpty())
        return State::Failed;
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(folder_ + QLatin1Char('/') + name_ + QStringLiteral(".lock"));
        // A lock is stale only when its owner is gone, however long it ran.
        lock_->setStaleLockTime(0);
    }
    if (!lock_->tryLock(0))
        return lock_->error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Failed;
    // Only the owner of the lock listens, so a socket file left by a killed
    // copy can go.
    const QString path = socketPath(folder_, name_);
    QLocalServer::removeServer(path);
    server_.listen(path);
    return State::Owned;
}

void InstanceLock::Release()
{
    server_.close();
    if (lock_)
        lock_->unlock();
}

void InstanceLock::RequestShow(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(runtimeFolder(), name));
    if (!socket.waitForConnected(AnswerWait))
        return;
    socket.write(ShowRequest);
    socket.waitForBytesWritten(AnswerWait);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(AnswerWait);
}

void InstanceLock::Accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < ShowRequest.size())
                return;
            if (socket->read(ShowRequest.size()) == ShowRequest)
                emit ShowRequested();
            socket->disconnectFromServer();
        });
    }
}
