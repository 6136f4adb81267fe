#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// The report helper component: compresses the report folder, describes the
// program and the computer, pictures a window and hands a message to the
// user's mail program. One is created for each error report.
class ReportComponent
{
public:
    virtual ~ReportComponent() = default;

    // Stated in the version information; set before it is asked for.
    qint64 ExeInstance = 0; // the process id
    QString ExeCommandLine;
    QString RuntimeLibrary; // the file of the Qt library the program runs on
    QString ComponentsUsed; // names joined by ";"

    // Writes an archive of the files in Folder, named ArchiveName, into
    // Folder; 0 on success, anything else on failure.
    virtual int ZipDirectory(const QString& Folder, const QString& ArchiveName) = 0;
    // The program's version, the versions of the libraries it runs on and its build.
    virtual QString GetVersionInfo() = 0;
    // The operating system, kernel, processor, memory, screens and locale.
    virtual QString GetSystemInfo() = 0;
    // A picture of Window (of the whole screen when there is none) as the
    // bytes of a BMP file; empty when none could be taken.
    virtual QByteArray GetWindowScreenShot(QObject* Window) = 0;
    // Hands a message with the file Attachment to the user's mail program;
    // 0 when it was handed on, anything else when it was not.
    virtual int SendMessage(const QString& Address, const QString& Subject, const QString& Body,
                            const QString& Attachment) = 0;
};

// What an error report asks of the desktop, apart from the component.
class ReportDesktop
{
public:
    virtual ~ReportDesktop() = default;
    virtual void BringToFront(QObject* window) = 0;
    virtual void ClearClipboard() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // Opens a link (a mailto: link) as the shell does: a result above 32
    // when it was opened.
    virtual int ShellOpen(const QString& link) = 0;
    // An English question with the program's title, Yes and No, kept on
    // top; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // An English notice with the program's title and only an OK button.
    virtual void Tell(const QString& text) = 0;
};

namespace vbwErrHandler {

// Makes the component of each report; a null result means the component
// cannot be created, and the report takes the manual road.
using ReportComponentFactory = std::function<std::unique_ptr<ReportComponent>()>;
void SetReportComponentFactory(ReportComponentFactory factory);
void SetReportDesktop(ReportDesktop* desktop);

} // namespace vbwErrHandler
