#include "app/CommandLine.h"
#include "app/ModMain.h"
#include "app/PrintCommandLine.h"
#include "errors/GuardedApplication.h"
#include "errors/vbwProtector.h"
#include "ui/errors/InstallErrorDialog.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <optional>

namespace {

// Qt aborts with a long message when it finds no display; say it in one line.
bool displayAvailable()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[])
{
    // The printed list needs fonts, so an application of its own.
    if (PrintCommandLine::Handles(argc, argv))
        return PrintCommandLine::Run(argc, argv);
    // An action of the command line needs no display and opens no window.
    {
        QCoreApplication console(argc, argv);
        if (const std::optional<int> status = CommandLine::Run(QCoreApplication::arguments().mid(1)))
            return *status;
    }
    if (!displayAvailable()) {
        std::fputs("phonebook: no display found (DISPLAY is not set); start it in a desktop session or under xvfb-run\n",
                   stderr);
        return 1;
    }
    // Every window, dialog and menu reads right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    GuardedApplication<QApplication> app(argc, argv);
    // The user's data folder is named after the program, whatever its file is
    // called; the menu entry it belongs to, and its icon for every window: the
    // installed theme icon, else the copy built into the program.
    QApplication::setApplicationName(QStringLiteral("phonebook"));
    QApplication::setDesktopFileName(QStringLiteral("com.kelvad.phonebook"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.kelvad.phonebook"),
                                                 QIcon(QStringLiteral(":/icons/com.kelvad.phonebook.svg"))));
    // The standard buttons (Yes, No, OK...) in Persian.
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_fa"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);

    // The error dialog first: a failure while the protector starts is then
    // shown like any other, not only written to standard error.
    InstallErrorDialog();
    vbwProtector::vbwInitializeProtector();
    ModMain::Main(QApplication::arguments().mid(1));
    const int code = ModMain::MainWindow() ? QApplication::exec() : 0;
    ModMain::Unload();
    return code;
}
