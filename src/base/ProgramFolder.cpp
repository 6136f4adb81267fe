#include "base/ProgramFolder.h"

#include "base/ReplacedFile.h"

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

// Writes a copy of the phone book Source at Target: whole, under a temporary
// name until it is, and never over something that has the name Target (a
// dangling symbolic link included).
bool copyPhoneBook(const QString& Source, const QString& Target, QString& Reason)
{
    QFile source(Source);
    ReplacedFile copy(Target);
    if (!source.open(QIODevice::ReadOnly))
        Reason = source.errorString();
    else if (QFileInfo::exists(Target) || QFileInfo(Target).isSymLink())
        Reason = QStringLiteral("a file of that name exists already");
    else if (const QByteArray contents = source.readAll();
             !copy.Open() || !copy.Write(contents.constData(), contents.size()) || !copy.Commit())
        Reason = copy.ErrorString();
    else
        return true;
    return false;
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
    QString reason;
    if (folder.mkpath(QFileInfo(PhoneBookFile).path()))
        copyPhoneBook(ShippedFolder + QLatin1Char('/') + PhoneBookFile, target, reason);
}

// The folder that holds the program's shipped files.
QString shippedFolder(const QString& ExecutableFolder)
{
    return isInstalled(ExecutableFolder) ? InstalledDataFolder(ExecutableFolder) : ExecutableFolder;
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
    fillUserDataFolder(UserDataFolder, shippedFolder(ExecutableFolder));
    return UserDataFolder;
}

bool CopyShippedPhoneBook(const QString& Target, QString& Reason)
{
    return copyPhoneBook(shippedFolder(QCoreApplication::applicationDirPath()) + QLatin1Char('/') + PhoneBookFile,
                         Target, Reason);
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
