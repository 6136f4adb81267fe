#include "base/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString PhoneBookFile = QStringLiteral("DataBase/DataB.db");

QString& folderOverride()
{
    static QString folder;
    return folder;
}

bool isInstalled(const QString& ExecutableFolder)
{
    return QFileInfo::exists(InstalledDataFolder(ExecutableFolder) + QLatin1Char('/') + PhoneBookFile);
}

// The first start in the user's data folder, the one before any settings were
// written there, gets a copy of the shipped phone book. A phone book already
// there is never replaced. The copy is made under a temporary name, so a start
// that dies halfway leaves no damaged phone book behind.
void fillUserDataFolder(const QString& UserDataFolder, const QString& ShippedFolder)
{
    const QDir folder(UserDataFolder);
    const QString target = folder.filePath(PhoneBookFile);
    if (folder.exists(QStringLiteral("Settings.ini")) || QFileInfo::exists(target))
        return;
    if (!folder.mkpath(QFileInfo(PhoneBookFile).path()))
        return;
    const QString partial = target + QStringLiteral(".new");
    QFile::remove(partial);
    if (!QFile::copy(ShippedFolder + QLatin1Char('/') + PhoneBookFile, partial))
        return;
    // The shipped file is read-only; the user's copy is the user's to change.
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!QFile::rename(partial, target))
        QFile::remove(partial);
}

} // namespace

QString InstalledDataFolder(const QString& ExecutableFolder)
{
    return QDir::cleanPath(ExecutableFolder + QStringLiteral("/" PHONEBOOK_DATA_FROM_BIN));
}

QString ChooseProgramFolder(const QString& ExecutableFolder, const QString& UserDataFolder)
{
    const bool installed = isInstalled(ExecutableFolder);
    if (!installed && QFileInfo(ExecutableFolder).isWritable())
        return ExecutableFolder;
    fillUserDataFolder(UserDataFolder, installed ? InstalledDataFolder(ExecutableFolder) : ExecutableFolder);
    return UserDataFolder;
}

QString ProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    static const QString folder = ChooseProgramFolder(
        QCoreApplication::applicationDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return folder;
}

void SetProgramFolderForTests(const QString& folder)
{
    folderOverride() = folder;
}
