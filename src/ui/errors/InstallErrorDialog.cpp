/*
 * Plugs the Qt parts into the error dispatcher: the dialog it shows, the timer pausing behind it,
 * the report's desktop services, and a factory for report helpers.
 */
#include "ui/errors/InstallErrorDialog.h"

#include "errors/vbwErrHandler.h"
#include "errors/vbwReport.h"
#include "ui/errors/ClsReportHelper.h"
#include "ui/errors/FrmErrHandler.h"
#include "ui/errors/ReportDesktopServices.h"
#include "ui/errors/WindowTimers.h"

#include <QApplication>

namespace {

class ErrorWindow : public vbwErrHandler::ErrorDialog
{
public:
    int Show() override
    {
        // Each failure gets a fresh dialog, so Form_Load reads the dispatcher's state as it is at
        // that moment.
        FrmErrHandler dialog;
        return dialog.exec();
    }

    QObject* ForegroundWindow() const override { return QApplication::activeWindow(); }
};

} // namespace

void InstallErrorDialog()
{
    // These objects are static because the dispatcher keeps their addresses after this function
    // returns.
    static ErrorWindow dialog;
    static WindowTimers timers;
    vbwErrHandler::SetErrorDialog(&dialog);
    vbwErrHandler::SetTimerControl(&timers);
    static ReportDesktopServices desktop;
    vbwErrHandler::SetReportDesktop(&desktop);
    // Each call of the factory makes a new ClsReportHelper, owned by the caller.
    vbwErrHandler::SetReportComponentFactory([] { return std::make_unique<ClsReportHelper>(); });
}
