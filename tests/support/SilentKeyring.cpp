/*
 * Starts a private dbus-daemon from a generated session configuration and claims the Secret
 * Service name on it with an object that accepts every call and never replies. It then reruns one
 * test function of this program as a child on that bus. The child recognises itself by an
 * environment variable. Run returns the child's output only when the child failed. The connection,
 * the swallowing thread and the bus are taken down in that order before Run returns.
 */
#include "SilentKeyring.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Set only in the child's environment; Inside checks that it is present, not what it holds.
const char* const InsideVariable = "PHONEBOOK_TEST_SILENT_KEYRING";

// Takes every call to any path and answers none.
class Swallower : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }
    // Reporting every message as handled keeps Qt from sending an error reply, so the caller gets
    // no answer of any kind.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// The bus of the session, unlike a user's: no service is started on demand,
// so nothing but the swallower answers for the Secret Service.
QByteArray busConfig(const QString& folder)
{
    // The policy lets any connection own any name, which is what allows the test's connection to
    // take org.freedesktop.secrets.
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(folder)
        .toUtf8();
}

} // namespace

namespace SilentKeyring {

bool Inside()
{
    return qEnvironmentVariableIsSet(InsideVariable);
}

QString Run(const QString& Function)
{
    // The temporary folder holds both the configuration and the bus socket. It is removed when Run
    // returns, after the daemon has been terminated.
    QTemporaryDir folder;
    QFile config(folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(folder.path())) < 0)
        return QStringLiteral("cannot write ") + config.fileName();
    config.close();
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    bus.waitForStarted();
    // --print-address=1 makes the daemon write its address to standard output. The loop waits up
    // to thirty seconds per read until one whole line is there.
    while (!bus.canReadLine() && bus.waitForReadyRead(30000)) {
    }
    if (!bus.canReadLine())
        return QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(bus.readAllStandardError());
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    // The swallower lives on a thread of its own, which takes the calls
    // while this one waits for the child.
    QThread serviceThread;
    auto* swallower = new Swallower;
    swallower->moveToThread(&serviceThread);
    // The swallower is deleted on its own thread once the thread stops, after it can no longer
    // take calls.
    QObject::connect(&serviceThread, &QThread::finished, swallower, &QObject::deleteLater);
    serviceThread.start();
    const QString connectionName = QStringLiteral("silent-keyring");
    QString failure;
    {
        // The QDBusConnection object is scoped to this block. The named connection stays
        // registered until disconnectFromBus closes it by name.
        QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName);
        if (!connection.registerVirtualObject(QStringLiteral("/"), swallower, QDBusConnection::SubPath)
            || !connection.registerService(QStringLiteral("org.freedesktop.secrets")))
            failure = QStringLiteral("the silent Secret Service could not be set up on ") + address
                + QStringLiteral(": ") + connection.lastError().message();
    }
    if (failure.isEmpty()) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the variable keeps the child off the keyring the test run otherwise selects,
        // and the inserted address puts its session bus on the private daemon.
        environment.remove(QStringLiteral("PHONEBOOK_TEST_KEYRING"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        environment.insert(QLatin1String(InsideVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The single argument makes QTest run only the test function named Function.
        child.start(QCoreApplication::applicationFilePath(), {Function});
        // The child gets up to four minutes. One still running is killed, and the exit check below
        // then reports it as failed, with whatever output it gave.
        if (!child.waitForFinished(240000)) {
            child.kill();
            child.waitForFinished();
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            failure =
                QStringLiteral("the child on the silent keyring failed:\n") + QString::fromLocal8Bit(child.readAll());
    }
    // The connection is closed before the thread that owns the swallower ends, and the daemon is
    // stopped last.
    QDBusConnection::disconnectFromBus(connectionName);
    serviceThread.quit();
    serviceThread.wait();
    bus.terminate();
    bus.waitForFinished();
    return failure;
}

} // namespace SilentKeyring
