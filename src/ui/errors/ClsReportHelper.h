#pragma once

#include "errors/ReportComponent.h"

// The report helper component of the phone book: compresses with libzip,
// describes the program and the computer from Qt and /proc, pictures a window
// with Qt's screen grab and hands the message to the user's mail program
// through xdg-email.
class ClsReportHelper : public ReportComponent
{
public:
    int ZipDirectory(const QString& Folder, const QString& ArchiveName) override;
    QString GetVersionInfo() override;
    QString GetSystemInfo() override;
    QByteArray GetWindowScreenShot(QObject* Window) override;
    // Runs "xdg-email --subject S --body B --attach FILE ADDRESS" and answers
    // its exit code; a mail program still opening after a while has taken
    // the message, which answers 0.
    int SendMessage(const QString& Address, const QString& Subject, const QString& Body,
                    const QString& Attachment) override;
};
