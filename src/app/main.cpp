#include "app/FrmToday.h"
#include "app/ModrwINI.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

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
    if (!displayAvailable()) {
        std::fputs("phonebook: no display found (DISPLAY is not set); start it in a desktop session or under xvfb-run\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    if (!QFileInfo::exists(SettingsPath()))
        WriteNewINI();
    FrmToday window;
    window.show();
    return app.exec();
}
