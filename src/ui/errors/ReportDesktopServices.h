#pragma once

#include "errors/ReportComponent.h"

// The desktop of an error report: the system clipboard, links opened by the
// desktop's handler (xdg-open) and the program's message boxes.
class ReportDesktopServices : public ReportDesktop
{
public:
    void BringToFront(QObject* window) override;
    void ClearClipboard() override;
    void SetClipboardText(const QString& text) override;
    // 33 when the desktop took the link, 0 when it did not.
    int ShellOpen(const QString& link) override;
    bool AskYesNo(const QString& text) override;
    void Tell(const QString& text) override;
};
