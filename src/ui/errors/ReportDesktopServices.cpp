/*
 * Carries out an error report's dealings with the desktop: raising a window, the system clipboard,
 * opening links and asking or telling the user through MsgBox.
 */
#include "ui/errors/ReportDesktopServices.h"

#include "ui/common/MsgBox.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

void ReportDesktopServices::BringToFront(QObject* window)
{
    // Only widgets can be raised; any other object is passed over.
    if (auto* const widget = qobject_cast<QWidget*>(window)) {
        widget->raise();
        widget->activateWindow();
    }
}

void ReportDesktopServices::ClearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

void ReportDesktopServices::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

int ReportDesktopServices::ShellOpen(const QString& link)
{
    // Tolerant parsing accepts slightly malformed links, such as ones with spaces, instead of
    // failing on them.
    return QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode)) ? 33 : 0;
}

bool ReportDesktopServices::AskYesNo(const QString& text)
{
    MsgBox::Request question{text, AppInfo::Title, MsgBox::Buttons::YesNo, MsgBox::Icon::Question};
    // Both boxes are laid out left to right, and the question is kept above the other windows so
    // that it is not lost behind them.
    question.rightToLeft = false;
    question.topmost = true;
    return MsgBox::Show(question) == MsgBox::Answer::Yes;
}

void ReportDesktopServices::Tell(const QString& text)
{
    MsgBox::Request notice{text, AppInfo::Title, MsgBox::Buttons::Ok, MsgBox::Icon::None};
    notice.rightToLeft = false;
    MsgBox::Show(notice);
}
