#pragma once

// Makes the dispatcher show FrmErrHandler for every failure and pause the
// windows' timers behind it. Called once by main, after the application
// object exists.
void InstallErrorDialog();
