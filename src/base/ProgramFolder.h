#pragma once

#include <QString>

// The folder that holds Settings.ini, the phone book DataBase/DataB.db, the
// trace log and the error report folder, without a trailing separator. Every
// reader and writer of those files builds its path from it.
//
// A copy that runs from a folder of its own that it may write to (a portable
// copy, or the build tree) keeps them beside the executable. An installed copy,
// or one in a folder it cannot write to, keeps them in the user's data folder
// for the program; the first start there copies the shipped empty phone book
// into it. The choice is made once per run.
QString ProgramFolder();

// The choice above for an executable in ExecutableFolder and the user data
// folder UserDataFolder; fills UserDataFolder when it is chosen.
QString ChooseProgramFolder(const QString& ExecutableFolder, const QString& UserDataFolder);

// Where an installed copy finds its shipped files: the data folder of the
// installation prefix that holds ExecutableFolder as its program folder.
QString InstalledDataFolder(const QString& ExecutableFolder);

// Makes Target a new phone book: a copy of the empty one shipped with the
// program (beside it in a build or a portable copy, in the installation's
// data folder once installed), the owner's to change. The copy is put in
// place only when whole, and never over a file that is there; false, with the
// system's reason in Reason, when it cannot be made.
bool CopyShippedPhoneBook(const QString& Target, QString& Reason);

// Tests run the program's procedures against a fresh temporary folder.
void SetProgramFolderForTests(const QString& folder);
