#pragma once

// Makes the dispatcher show FrmErrHandler for every failure, pause the
// windows' timers behind it and send error reports through ClsReportHelper.
// Called once by main, after the application object exists.
void InstallErrorDialog();
