/*
 * Gathers what an error report carries and hands it on: "Label: value" lines about the program,
 * its libraries and the system, a window's picture as BMP bytes, a zip of a folder's files, and a
 * message passed to the desktop's mail program through xdg-email. The text pieces are all built by
 * line(), so they join into one CRLF-separated block. ZipDirectory and SendMessage report success
 * as 0 and failure as -1 or a libzip error code.
 */
#include "ui/errors/ClsReportHelper.h"

#include "base/AppInfo.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <QWidget>

#include <zip.h>

namespace {

// How long the mail hand-off may take before the mail program counts as
// having taken the message.
constexpr int HandOffWait = 5000;

// For example line("Screen", "none") gives "Screen: none\r\n".
QString line(const char* label, const QString& value)
{
    return QLatin1String(label) + QStringLiteral(": ") + value + QStringLiteral("\r\n");
}

QString sqliteVersion()
{
    // A fresh UUID name keeps this throwaway connection from clashing with any other named
    // connection.
    const QString name = QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString version;
    {
        // The inner block destroys db and query before removeDatabase, which Qt requires of a
        // connection still referenced.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        // When the driver cannot open the in-memory database, the version stays empty.
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select sqlite_version()"), db);
            if (query.next())
                version = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

// The value of the first line of a /proc file that starts with Key.
QString procValue(const QString& file, const QString& key)
{
    // Gives an empty text when the file cannot be read or no line starts with key.
    QFile proc(file);
    if (!proc.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    for (const QByteArray& text : proc.readAll().split('\n'))
        if (text.startsWith(key.toLatin1())) {
            const qsizetype colon = text.indexOf(':');
            // "MemTotal:   2048 kB" gives "2048 kB"; a matching line with no colon has indexOf -1
            // and so returns the whole line.
            return QString::fromUtf8(text.mid(colon + 1)).trimmed();
        }
    return QString();
}

QString screens()
{
    QString text;
    for (const QScreen* screen : QGuiApplication::screens())
        text += line("Screen",
                     QStringLiteral("%1, %2 x %3 pixels, %4 bit, %5 dpi, scale %6")
                         .arg(screen->name())
                         .arg(screen->geometry().width())
                         .arg(screen->geometry().height())
                         .arg(screen->depth())
                         .arg(qRound(screen->logicalDotsPerInch()))
                         .arg(screen->devicePixelRatio()));
    // With no screens at all, a single "Screen: none" line stands in.
    return text.isEmpty() ? line("Screen", QStringLiteral("none")) : text;
}

} // namespace

int ClsReportHelper::ZipDirectory(const QString& Folder, const QString& ArchiveName)
{
    const QDir folder(Folder);
    const QString path = folder.filePath(ArchiveName);
    int error = 0;
    // ZIP_TRUNCATE replaces an archive already there; a failed open returns libzip's error code,
    // or -1 when none was set.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return error != 0 ? error : -1;
    // Only plain files, hidden ones included and in name order, go into the archive; subfolders
    // are left out.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name == ArchiveName)
            continue;
        // Start 0 and length 0 take each file whole; on any failure the archive is discarded so no
        // partial zip is written.
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(folder.filePath(name)).constData(), 0, 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return -1;
        }
    }
    // libzip reads the files and writes the archive only here, so a failed close still needs the
    // discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return -1;
    }
    // libzip writes no archive of an empty or missing folder.
    return QFileInfo(path).isFile() ? 0 : -1;
}

QString ClsReportHelper::GetVersionInfo()
{
    // The build date, time and compiler come from macros fixed at compile time; the Qt line sets
    // the running library's version beside the one built against.
    return line("Program", AppInfo::Title + QLatin1Char(' ') + AppInfo::VersionText())
        + line("Executable", QCoreApplication::applicationFilePath())
        + line("Process", QString::number(ExeInstance))
        + line("Command line", ExeCommandLine)
        + line("Qt", QStringLiteral("%1 (built with %2)").arg(QString::fromLatin1(qVersion()),
                                                                QStringLiteral(QT_VERSION_STR)))
        + line("Qt library", RuntimeLibrary)
        + line("SQLite", sqliteVersion())
        + line("libzip", QString::fromLatin1(zip_libzip_version()))
        + line("Build", QStringLiteral("%1 %2, g++ %3").arg(QStringLiteral(__DATE__), QStringLiteral(__TIME__),
                                                              QStringLiteral(__VERSION__)))
        + line("Components used", ComponentsUsed);
}

QString ClsReportHelper::GetSystemInfo()
{
    // The memory figures appear as /proc/meminfo gives them, units included, and are empty where
    // the file is unreadable.
    const QString memory = QStringLiteral("%1 total, %2 available")
                               .arg(procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal")),
                                    procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemAvailable")));
    return line("Operating system", QSysInfo::prettyProductName())
        + line("Kernel", QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion())
        + line("Processor", QStringLiteral("%1, %2, %3 logical processors")
                                .arg(procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name")),
                                     QSysInfo::currentCpuArchitecture())
                                .arg(QThread::idealThreadCount()))
        + line("Memory", memory)
        + screens()
        + line("Locale", QLocale::system().name() + QStringLiteral(", LANG=") + qEnvironmentVariable("LANG"))
        + line("Desktop", qEnvironmentVariable("XDG_CURRENT_DESKTOP") + QStringLiteral(", Qt platform ")
                              + QGuiApplication::platformName());
}

QByteArray ClsReportHelper::GetWindowScreenShot(QObject* Window)
{
    auto* const widget = qobject_cast<QWidget*>(Window);
    // A non-widget gets the primary screen, and window id 0 grabs that whole screen.
    QScreen* const screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    QPixmap picture;
    if (screen)
        picture = screen->grabWindow(widget ? widget->winId() : 0);
    // When the screen grab yields nothing, the widget renders itself instead.
    if (picture.isNull() && widget)
        picture = widget->grab();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // An empty array means no picture could be taken or encoded.
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP"))
        return QByteArray();
    return bytes;
}

int ClsReportHelper::SendMessage(const QString& Address, const QString& Subject, const QString& Body,
                                 const QString& Attachment)
{
    // The process has no parent, so it can outlive this call when the mail program keeps running.
    auto* const mail = new QProcess;
    mail->start(QStringLiteral("xdg-email"), {QStringLiteral("--subject"), Subject, QStringLiteral("--body"), Body,
                                              QStringLiteral("--attach"), Attachment, Address});
    if (!mail->waitForStarted()) {
        delete mail;
        return -1;
    }
    // A program still running after HandOffWait counts as having taken the message: 0 is returned
    // and the process deletes itself once it finishes.
    if (!mail->waitForFinished(HandOffWait)) {
        QObject::connect(mail, &QProcess::finished, mail, &QObject::deleteLater);
        return 0;
    }
    // A crash counts as -1; a normal exit returns the program's own exit code.
    const int result = mail->exitStatus() == QProcess::NormalExit ? mail->exitCode() : -1;
    mail->deleteLater();
    return result;
}
