#include "app/InstanceLock.h"

#include "base/Failure.h"
#include "errors/Guard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Module = QStringLiteral("InstanceLock");
constexpr int AnswerWait = 1000; // ms
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
constexpr mode_t OthersMayWrite = S_IWGRP | S_IWOTH;

// A folder that only this user can change: another user could otherwise put
// a lock or a socket of his own there first and so stop this copy, or let two
// copies run.
bool oursAlone(const struct stat& folder)
{
    return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() && (folder.st_mode & OthersMayWrite) == 0;
}

// The private folder in the user's data folder, made 0700 when missing; empty
// when it is not a plain folder of this user's.
QString privateFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return {};
    const QString folder = data + QStringLiteral("/run");
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), S_IRWXU);
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(path.constData(), S_IRWXU) != 0)
        return {};
    return folder;
}

// The per-user runtime folder when it is there and ours alone, else the
// private folder; empty when neither can be had.
QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info = {};
    if (QDir::isAbsolutePath(runtime) && ::stat(QFile::encodeName(runtime).constData(), &info) == 0
        && oursAlone(info))
        return runtime;
    return privateFolder();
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
    connect(&server_, &QLocalServer::newConnection, this, &InstanceLock::Server_NewConnection);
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
    // Taken already when only the socket failed last time: a retry tries the
    // socket again.
    if (!lock_->isLocked() && !lock_->tryLock(0))
        return lock_->error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Failed;
    // Only the owner of the lock listens, so a socket file left by a killed
    // copy can go.
    const QString path = socketPath(folder_, name_);
    QLocalServer::removeServer(path);
    if (!server_.listen(path))
        throw Failure(75, QStringLiteral("This copy of the program runs, but a later start cannot bring its window "
                                         "to the front: listening on \"%1\" failed: %2")
                              .arg(path, server_.errorString()));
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

void InstanceLock::Server_NewConnection()
{
    Guard g(Module, QStringLiteral("Server_NewConnection(Sub)"));
    while (QLocalSocket* const client = g.value(8, [&] { return server_.nextPendingConnection(); })) {
        g(9, [&] { connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater); });
        g(10, [&] { connect(client, &QLocalSocket::readyRead, this, [this, client] { Client_ReadyRead(client); }); });
    }
}

void InstanceLock::Client_ReadyRead(QLocalSocket* Client)
{
    Guard g(Module, QStringLiteral("Client_ReadyRead(Sub)"));
    if (g.test(8, [&] { return Client->bytesAvailable() < ShowRequest.size(); }))
        return;
    if (g.test(9, [&] { return Client->read(ShowRequest.size()) == ShowRequest; }))
        g(10, [&] { emit ShowRequested(); });
    g(11, [&] { Client->disconnectFromServer(); });
}
