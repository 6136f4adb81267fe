#pragma once

#include <QString>

// The folder of the running executable, without a trailing separator. Every
// reader of Settings.ini, the default database, the trace log and the report
// folder builds its path from it.
QString ProgramFolder();

// Tests run the program's procedures against a fresh temporary folder.
void SetProgramFolderForTests(const QString& folder);
