/*
 * Gives a test a folder with limited space by mounting a tmpfs of the requested size on it. When
 * mount fails, it falls back to a plain folder, which can still be made read-only through
 * permissions.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that fails to start, runs past ten seconds, crashes or exits with a non-zero code
    // counts as failure.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

SmallDisk::SmallDisk(int kilobytes) : path_(base_.filePath(QStringLiteral("disk")))
{
    QDir().mkpath(path_);
    mounted_ = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                             QStringLiteral("size=%1k,mode=0755").arg(kilobytes),
                                             QStringLiteral("tmpfs"), path_});
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        run(QStringLiteral("umount"), {QStringLiteral("-l"), path_});
    else
        for (const QString& dir : {path_, path_ + QStringLiteral("/DataBase")})
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool SmallDisk::MakeReadOnly()
{
    if (mounted_)
        return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), path_});
    for (const QString& dir : {path_, path_ + QStringLiteral("/DataBase")})
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    // Removing permissions does not stop root, so for root access still reports the folder as
    // writable and this returns false.
    return ::access(QFile::encodeName(path_).constData(), W_OK) != 0;
}
