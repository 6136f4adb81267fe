#include "import/ImportReport.h"

#include "base/Failure.h"
#include "store/book/Connection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ImportReport {

namespace {

// Error number of a file that cannot be written ("Path/File access error").
constexpr qint32 FileAccessError = 75;
// Names tried in one folder before it is given up.
constexpr int NameTries = 1000;

QByteArray textOf(const QString& importedPath, const Connection& xcon, const ContactImport::Result& outcome)
{
    QStringList lines{
        QStringLiteral("گزارش وارد کردن «%1» به دفترچه تلفن «%2»")
            .arg(QDir::toNativeSeparators(QFileInfo(importedPath).absoluteFilePath()),
                 xcon.IsServer() ? xcon.ConnectionText() : QDir::toNativeSeparators(xcon.FilePath())),
        QDateTime::currentDateTime().toString(Qt::ISODate),
        QStringLiteral("مخاطبين اضافه شده: %1، اضافه نشده: %2").arg(outcome.Added).arg(outcome.Refused)
            + (outcome.Merged > 0 ? QStringLiteral("، افزوده به مخاطب هم نام: %1").arg(outcome.Merged) : QString()),
        QString()};
    lines << outcome.Refusals;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Makes the report under the first name of Stem-import.txt,
// Stem-import-2.txt... that nothing in Folder has (a dangling symbolic link
// included: the name is taken by the file system at once, never followed).
// Its path, or empty with Reason set when the folder takes no file.
QString writeIn(const QString& folder, const QString& stem, const QByteArray& text, QString& reason)
{
    for (int n = 1; n <= NameTries; ++n) {
        const QString path =
            QDir(folder).filePath(stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".txt"));
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        QFile file;
        if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) && file.write(text) == text.size()
            && file.flush())
            return path;
        reason = file.errorString();
        file.close();
        // The file is the report's own, made just now.
        QFile::remove(path);
        return {};
    }
    reason = QStringLiteral("no free name");
    return {};
}

} // namespace

QString Write(const QString& ImportedPath, const Connection& Xcon, const ContactImport::Result& Outcome)
{
    if (Outcome.Refusals.isEmpty())
        return {};
    const QFileInfo imported(ImportedPath);
    const QString stem = imported.completeBaseName() + QStringLiteral("-import");
    const QByteArray text = textOf(ImportedPath, Xcon, Outcome);
    QString besideReason;
    QString tempReason;
    QString path = writeIn(imported.absolutePath(), stem, text, besideReason);
    if (path.isEmpty())
        path = writeIn(QDir::tempPath(), stem, text, tempReason);
    if (path.isEmpty())
        throw Failure(FileAccessError,
                      QStringLiteral("The import's report cannot be written beside \"%1\" (%2) nor in %3 (%4).")
                          .arg(ImportedPath, besideReason, QDir::tempPath(), tempReason));
    return path;
}

} // namespace ImportReport
