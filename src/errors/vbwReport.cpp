/*
 * Builds and sends an error report in two calls that share ReportFolder, folderReady, Component
 * and ComponentAvailable. PrepareReport runs first: it sets up a folder only this user can write
 * and creates the component from the installed factory. SendReport then writes the report files,
 * and either packs and mails them through the component or, with no component, copies the text to
 * the clipboard and opens a mailto link. It then records LastReport and deletes the single files
 * when the report was made. Each piece runs inside step(), which swallows any exception, so a
 * failing piece is left out and the next one still runs.
 */
#include "errors/vbwReport.h"

#include "base/AppInfo.h"
#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "errors/Guard.h"
#include "errors/SecretMask.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vbwErrHandler {

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Files of a report, in the order the clean-up deletes them.
const QStringList ReportFiles = {
    QStringLiteral("Screenshot.bmp"), QStringLiteral("System.txt"), QStringLiteral("Version.txt"),
    QStringLiteral("Error.txt"),      QStringLiteral("Trace.txt"),  QStringLiteral("Stack.txt"),
    QStringLiteral("Variables.txt"),
};
const QString ComponentsUsed = QStringLiteral("QtCore;QtGui;QtWidgets;QtSql;QtSvg;SQLite;libzip");

// A function-local static, built on first use; an empty factory means PrepareReport creates no
// component.
ReportComponentFactory& componentFactory()
{
    static ReportComponentFactory factory;
    return factory;
}

ReportDesktop* desktop = nullptr;
// The report folder is a plain folder of this user's that nobody else can
// change: files may be written into it.
bool folderReady = false;

// All dialogs, clipboard writes and links go through here. When no desktop is set, failure 429 is
// thrown and the enclosing step swallows it, so that action is skipped.
ReportDesktop& requireDesktop()
{
    if (!desktop)
        throw Failure(429, QStringLiteral("No desktop to send the report through"));
    return *desktop;
}

// A step of the report: a failure leaves it out.
template <class Step>
void step(Step&& run)
{
    // Any exception is caught, not only Failure; the caller only sees that the step's effects did
    // not happen.
    try {
        run();
    } catch (...) {
    }
}

void requireFolder()
{
    if (!folderReady)
        throw Failure(75, QStringLiteral("The report folder could not be made: ") + ReportFolder);
}

// Creates the report file Name, then writes what Content gives; a failing
// Content leaves the file empty.
template <class Content>
void writeReportFile(const QString& name, Content&& content)
{
    step([&] {
        // Without a ready folder nothing is created, which keeps files out of a path that was not
        // checked.
        requireFolder();
        QFile file(ReportFolder + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        // The inner step keeps the file once it is created, so a throwing content() leaves it
        // empty; outcome() still counts an empty Error.txt as written.
        step([&] { file.write(content()); });
    });
}

QByteArray reportText(const QString& text)
{
    return MaskSecrets(text).toUtf8();
}

// The file of the Qt library this program runs on.
QString runtimeLibrary()
{
    Dl_info info{};
    // dladdr on the address of qVersion names the shared object that contains that function; a
    // failure or a null name gives an empty string.
    if (dladdr(reinterpret_cast<void*>(&qVersion), &info) == 0 || !info.dli_fname)
        return QString();
    return QFile::decodeName(info.dli_fname);
}

void writeReportFiles()
{
    using namespace vbwProtector;
    // The stack and trace files need TraceProcedures. Trace.txt also needs the log switched on and
    // its file present.
    if (TraceProcedures) {
        if (StackReport)
            writeReportFile(QStringLiteral("Stack.txt"), [] { return reportText(vbwGetStack() + CrLf); });
        if (TraceLog && vbwFileExists(LogFileName))
            writeReportFile(QStringLiteral("Trace.txt"), [] { return reportText(vbwReadFile(LogFileName) + CrLf); });
    }
    // Error.txt does not depend on any setting, and it is the file outcome() looks for.
    writeReportFile(QStringLiteral("Error.txt"), [] {
        return reportText(ErrorText + CrLf + CrLf + QStringLiteral("Circumstances:") + UserDescription + CrLf);
    });
    // Version, system and screenshot data all come from the component, so without it only the text
    // files above are written.
    if (!ComponentAvailable)
        return;
    if (SystemReport) {
        step([] {
            Component->ExeInstance = QCoreApplication::applicationPid();
            Component->ExeCommandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
            Component->RuntimeLibrary = runtimeLibrary();
            Component->ComponentsUsed = ComponentsUsed;
        });
        writeReportFile(QStringLiteral("Version.txt"), [] { return reportText(Component->GetVersionInfo() + CrLf); });
        writeReportFile(QStringLiteral("System.txt"), [] { return reportText(Component->GetSystemInfo() + CrLf); });
    }
    if (ScreenshotReport) {
        // The window is raised in a step of its own, so a failure to raise it does not stop the
        // screenshot step below.
        step([] {
            if (ForegroundWindow)
                requireDesktop().BringToFront(ForegroundWindow);
        });
        step([] {
            // An empty picture writes no file, so no empty Screenshot.bmp is left behind.
            const QByteArray picture = Component->GetWindowScreenShot(ForegroundWindow);
            if (picture.isEmpty())
                return;
            requireFolder();
            QFile file(ReportFolder + QStringLiteral("Screenshot.bmp"));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(picture);
        });
    }
}

// The archive's length in whole KB; fails when it cannot be read.
qint64 sizeInKb(const QString& archive)
{
    const QFileInfo info(archive);
    if (!info.isFile())
        throw Failure(53, QStringLiteral("File not found: ") + archive);
    // Integer division rounds down: 1023 bytes gives 0, 2560 bytes gives 2.
    return info.size() / 1024;
}

// The clipboard written ten times over, as the report always does.
void copyToClipboard(const QString& text)
{
    // Each pass is its own step, so a failing pass does not stop the remaining ones.
    for (int i = 0; i < 10; ++i)
        step([&] {
            requireDesktop().ClearClipboard();
            requireDesktop().SetClipboardText(MaskSecrets(text));
        });
}

int shellOpen(const QString& link)
{
    // Callers treat a result above 32 as a successful open.
    return requireDesktop().ShellOpen(MaskSecrets(link));
}

// A question that cannot be asked counts as No.
bool ask(const QString& text)
{
    bool yes = false;
    step([&] { yes = requireDesktop().AskYesNo(MaskSecrets(text)); });
    return yes;
}

void sendWithComponent(const QString& subject)
{
    const QString address = vbwProtector::SupportAddress;
    const QString archiveName = subject + QStringLiteral(".zip");
    const QString archive = ReportFolder + archiveName;
    step([&] {
        requireFolder();
        // ReportArchive is set only when ZipDirectory returns 0, so outcome() sees a made report
        // only when packing worked.
        if (Component->ZipDirectory(ReportFolder, archiveName) == 0)
            ReportArchive = archive;
    });
    int r = 0;
    step([&] {
        const QString size = QString::number(sizeInKb(archive));
        const QString body = ErrorText + CrLf + CrLf + QStringLiteral("Circumstances:") + UserDescription + CrLf
            + CrLf + QStringLiteral("(Note to sender: the attached file is ") + archive + QStringLiteral(" - Size: ")
            + size + QStringLiteral(" Kb)");
        // The body is masked here because it goes to SendMessage directly and not through
        // reportText.
        r = Component->SendMessage(address, subject, MaskSecrets(body), archive);
    });
    // A result of 0 from SendMessage counts as sent; any other value falls back to the mailto
    // link.
    if (r == 0)
        return;
    step([&] {
        r = shellOpen(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject
                      + QStringLiteral("&body=(Please attach: ") + archive + QStringLiteral(" - Size: ")
                      + QString::number(sizeInKb(archive)) + QStringLiteral(" Kb to this message.)"));
    });
    // A result above 32 means the link opened. A No turns it into 32 so the manual instructions
    // follow, and so does a question that cannot be asked, since ask() then returns false.
    if (r > 32
        && !ask(QStringLiteral("An email message should be displayed on your computer now, ready for sending.") + CrLf
                + QStringLiteral("Have you been able to attach the required file and send the message successfully ?")))
        r = 32;
    if (r > 32)
        return;
    step([&] {
        const QString instructions = QStringLiteral("Impossible to send the error report automatically !") + CrLf + CrLf
            + QStringLiteral("Please open your email messenger and send a message with the following parameters:")
            + CrLf + QStringLiteral("Address: ") + address + CrLf + QStringLiteral("Subject: ") + subject + CrLf
            + QStringLiteral("Message: Please open the attached file.") + CrLf + QStringLiteral("Attached file: ")
            + archive + QStringLiteral(" (Size: ") + QString::number(sizeInKb(archive)) + QStringLiteral(" Kb)")
            + CrLf + CrLf + QStringLiteral("Would you like to copy this message to the clipboard ?") + CrLf;
        // The instructions go to the clipboard only when the user answers Yes.
        if (ask(instructions))
            copyToClipboard(instructions);
    });
}

QString readReportFile(const QString& name)
{
    return folderReady ? vbwProtector::vbwReadFile(ReportFolder + name) : QString();
}

void sendManually(const QString& subject)
{
    const QString address = vbwProtector::SupportAddress;
    // A missing or unreadable file leaves its section empty, but its heading is still written.
    const QString report = QStringLiteral("Error:") + CrLf + readReportFile(QStringLiteral("Error.txt")) + CrLf
        + QStringLiteral("Stack:") + CrLf + readReportFile(QStringLiteral("Stack.txt")) + CrLf
        + QStringLiteral("Variables:") + CrLf + readReportFile(QStringLiteral("Variables.txt"));
    copyToClipboard(report);
    int r = 0;
    step([&] {
        r = shellOpen(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject
                      + QStringLiteral("&body=Please paste the contents of the clipboard below (Press CTRL+V):"));
    });
    if (r > 32 && !ask(QStringLiteral("Have you been able to send the message successfully ?")))
        r = 32;
    if (r > 32)
        return;
    // The clipboard is overwritten with a fuller text that puts address and subject in front of
    // the report copied earlier.
    copyToClipboard(
        QStringLiteral("Please open your email messenger and send a message with the following parameters:") + CrLf
        + QStringLiteral("Address: ") + address + CrLf + QStringLiteral("Subject: ") + subject + CrLf
        + QStringLiteral("Message: ") + CrLf + report);
    step([] {
        requireDesktop().Tell(QStringLiteral("Impossible to send the error report automatically !") + CrLf + CrLf
                              + QStringLiteral("Please send the message manually.") + CrLf
                              + QStringLiteral("Full instructions have been copied to the clipboard.") + CrLf
                              + QStringLiteral("Thank you."));
    });
}

// Group or other write permission: a folder with either bit is not ours alone.
constexpr mode_t OthersMayWrite = S_IWGRP | S_IWOTH;

// Removes a link or a file as itself, or moves aside a folder that is not
// ours to empty, so that a new folder can take its name.
void replace(const QByteArray& path, const struct stat& info)
{
    // Because info comes from lstat, a link counts as a non-folder and is unlinked as itself.
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    // rmdir only removes an empty folder. Otherwise the folder is renamed to its path plus "."
    // plus the milliseconds since the epoch, freeing the name.
    if (::rmdir(path.constData()) != 0) {
        const QByteArray aside = path + '.' + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        ::rename(path.constData(), aside.constData());
    }
}

// Empties a folder of ours: every entry but a folder is removed as itself,
// a link never followed.
void empty(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray entry = QFile::encodeName(dir.filePath(name));
        struct stat info = {};
        // lstat keeps a link from being followed. Subfolders are left in place, because only
        // non-folders are unlinked.
        if (::lstat(entry.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
            ::unlink(entry.constData());
    }
}

// The report folder, emptied: a plain folder of this user's is emptied and
// kept to this user alone; anything else at its name (a link, a file, a
// folder of another user's) is replaced by a new folder, never followed or
// emptied. True when the folder is then ours alone.
bool makeReportFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info = {};
    if (::lstat(path.constData(), &info) == 0) {
        // A folder counts as ours only when its owner is the effective user id; anything else goes
        // to replace().
        if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
            // Write access for group and others is removed by resetting the mode to owner-only
            // (0700) before the folder is emptied.
            if ((info.st_mode & OthersMayWrite) != 0)
                ::chmod(path.constData(), S_IRWXU);
            empty(folder);
        } else {
            replace(path, info);
        }
    }
    // Missing parent folders are created first. The result of mkdir is not checked, because the
    // lstat below decides.
    QDir().mkpath(QFileInfo(folder).path());
    ::mkdir(path.constData(), S_IRWXU);
    // This check runs after mkdir, so it also rejects anything that took the name in between: a
    // link, a file, another user's folder or a folder others can write.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & OthersMayWrite) == 0;
}

// Made when the component packed the files into an archive, or, without the
// component, when the error text was written for the clipboard.
ReportOutcome outcome()
{
    const bool written = folderReady && QFileInfo(ReportFolder + QStringLiteral("Error.txt")).isFile();
    // Example: component present, packing failed, Error.txt written gives FilesKept. No component
    // and no Error.txt gives NothingWritten.
    const bool made = ComponentAvailable ? !ReportArchive.isEmpty() : written;
    if (made)
        return ReportOutcome::Made;
    return written ? ReportOutcome::FilesKept : ReportOutcome::NothingWritten;
}

void cleanUp()
{
    if (!folderReady)
        return;
    // The archive is not in ReportFiles, so it stays for the second dialog.
    for (const QString& name : ReportFiles)
        step([&] { QFile::remove(ReportFolder + name); });
}

} // namespace

void SetReportComponentFactory(ReportComponentFactory factory)
{
    componentFactory() = std::move(factory);
}

void SetReportDesktop(ReportDesktop* d)
{
    desktop = d;
}

QString ReportSubject(const QString& Project)
{
    return QStringLiteral("Error report for ") + Project + QLatin1Char(' ') + AppInfo::VersionText();
}

void PrepareReport()
{
    ReportArchive.clear();
    LastReport = ReportOutcome::Made;
    // The trailing "/" lets each file name be appended directly.
    step([] { ReportFolder = QDir::cleanPath(ProgramFolder() + QStringLiteral("/Error Report Files")) + QLatin1Char('/'); });
    // Reset first, so a step that throws leaves the folder counted as not ready.
    folderReady = false;
    // cleanPath removes the trailing "/" before the path is passed to lstat and mkdir.
    step([] { folderReady = makeReportFolder(QDir::cleanPath(ReportFolder)); });
    // Variables.txt is one of ReportFiles, so the clean-up removes the dump along with the rest.
    step([] { vbwProtector::DumpFile = ReportFolder + QStringLiteral("Variables.txt"); });
    // Reset before the factory runs, so a throwing factory leaves no component from an earlier
    // report.
    Component.reset();
    step([] {
        if (componentFactory())
            Component = componentFactory()();
    });
    ComponentAvailable = Component != nullptr;
}

void SendReport(const QString& Project)
{
    const QString subject = ReportSubject(Project);
    writeReportFiles();
    if (ComponentAvailable)
        sendWithComponent(subject);
    else
        sendManually(subject);
    LastReport = outcome();
    // A report that was not made keeps its files in the folder.
    if (LastReport == ReportOutcome::Made)
        cleanUp();
    // The component lasts for one report only; the next PrepareReport creates a new one.
    Component.reset();
    ComponentAvailable = false;
}

void ResetReportForTests()
{
    ReportFolder.clear();
    ReportArchive.clear();
    LastReport = ReportOutcome::Made;
    folderReady = false;
    Component.reset();
    ComponentAvailable = false;
    componentFactory() = nullptr;
    desktop = nullptr;
}

} // namespace vbwErrHandler

namespace vbwProtector {

QString vbwGetStack()
{
    Guard g(Guard::Protector{}, QStringLiteral("vbwGetStack"));
    QString stack;
    if (g.test(30, [] { return StackDepth == 0; })) {
        g(31, [&] { stack = QStringLiteral("{Empty}"); });
        return stack;
    }
    // Innermost entry first, with the most tabs. For StackDepth 3 and CallStack A, B, C the lines
    // are two tabs and C, then one tab and B, then A.
    for (int n = StackDepth; n >= 1; --n)
        g(32, [&] {
            // value() returns an empty string when CallStack holds fewer than StackDepth entries.
            stack += QString(n - 1, QLatin1Char('\t')) + CallStack.value(n - 1) + QStringLiteral("\r\n");
        });
    return stack;
}

bool vbwFileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString vbwReadFile(const QString& path)
{
    QFile file;
    QString reason;
    // If RegularFile::Open refuses the path, the reason is discarded and an empty string is
    // returned.
    if (!RegularFile::Open(file, path, reason))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace vbwProtector
