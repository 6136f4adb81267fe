#pragma once

#include <QString>

// Settings.ini in the program folder: sections "Options" and "Data Base".
// Nothing is cached: every read goes back to the file.

// Program folder + "/Settings.ini".
QString SettingsPath();

// The connection text of the phone book shipped next to the program.
QString DefaultConnectionText();

// Reads one key; sections and keys match without regard to case. A missing
// file, section or key reads as empty text; values come back cut to 749
// characters. Unguarded: a failure goes to the caller's guard.
QString ReadFromINI(const QString& Section, const QString& Key, const QString& FilePath);

// Writes one key, its name in capitals, replacing the value in place or adding
// the key and section. The file is replaced atomically, so a kill in the middle
// leaves the old file whole. A write that the system refuses (a read-only
// folder, a full disk) and a value holding a line break fail, are reported
// through the guard, and leave the file as it was.
void WriteToINI(const QString& Section, const QString& Key, const QString& Value, const QString& FilePath);

// Writes a new settings file holding the default of every option, in the
// order of the settings table (Settings::definitions()).
void WriteNewINI();
