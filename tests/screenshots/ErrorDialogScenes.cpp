/*
 * Photographs the error dialog in three states by setting static fields of vbwErrHandler, and in
 * one scene of vbwProtector, before FrmErrHandler is constructed. Each scene writes the same
 * sample error text first. The last two also mark a report as sent and afterwards reset the fields
 * they changed, so a scene that runs later starts from ReportSent false, the outcome Made and an
 * empty archive, folder and support address.
 */
#include "Scene.h"

#include "base/AppInfo.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"
#include "errors/vbwReport.h"
#include "ui/errors/FrmErrHandler.h"

namespace {

// One item per line with CR LF breaks, as the dialog is handed the text.
const QString SampleError = QStringLiteral(
    "An unexpected error has occurred in this application: \r\n\r\nError 3021\r\nDescription: Either BOF or EOF "
    "is True\r\nProject: KelvadZaduzIrav\r\nModule: ClsDataBase\r\nProcedure: GetAllCats(Function)\r\nLine: 9\r\n"
    "Version: 2.9.314\r\n");

} // namespace

PHONEBOOK_SCENE(error_dialog)
{
    vbwErrHandler::ErrorText = SampleError;
    vbwErrHandler::ReportSent = false;
    FrmErrHandler dialog;
    camera.Shoot(&dialog, QStringLiteral("error_dialog"));
}

PHONEBOOK_SCENE(error_dialog_report_sent)
{
    vbwErrHandler::ErrorText = SampleError;
    vbwErrHandler::ReportSent = true;
    vbwErrHandler::ReportArchive = QStringLiteral("/tmp/Error report for KelvadZaduzIrav 2.9.314.zip");
    FrmErrHandler dialog;
    camera.Shoot(&dialog, QStringLiteral("error_dialog_report_sent"));
    vbwErrHandler::ReportSent = false;
    vbwErrHandler::ReportArchive.clear();
}

PHONEBOOK_SCENE(error_dialog_report_not_made)
{
    vbwErrHandler::ErrorText = SampleError;
    vbwErrHandler::ReportSent = true;
    // ReportSent together with the FilesKept outcome is the state this scene shows, and the folder
    // and support address are filled for it as well.
    vbwErrHandler::LastReport = vbwErrHandler::ReportOutcome::FilesKept;
    vbwErrHandler::ReportFolder = QStringLiteral("/home/user/.local/share/phonebook/Error Report Files/");
    vbwProtector::SupportAddress = AppInfo::SupportMail;
    FrmErrHandler dialog;
    camera.Shoot(&dialog, QStringLiteral("error_dialog_report_not_made"));
    // Put back to the values the other scenes expect, Made being the outcome they never set.
    vbwErrHandler::ReportSent = false;
    vbwErrHandler::LastReport = vbwErrHandler::ReportOutcome::Made;
    vbwErrHandler::ReportFolder.clear();
    vbwProtector::SupportAddress.clear();
}
