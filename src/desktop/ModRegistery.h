#pragma once

#include <QString>

// A small registry layer. The one value the program keeps, "Kelvad Phone Book"
// under the Run key, starts the program with the desktop session: it is kept
// as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<value name>.desktop,
// of the user. Other keys and values are not kept: writing or deleting them
// does nothing, as a refused write does.

enum RootKey { HKEY_LOCAL_MACHINE };

inline const QString RunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
inline const QString RunValueName = QStringLiteral("Kelvad Phone Book");

// Sets the value to Data: for the Run value a command, the executable's path in
// double quotes followed by its arguments. The entry is replaced atomically; a
// write the system refuses is silent.
void WriteRegistry(RootKey Root, const QString& KeyPath, const QString& ValueName, const QString& Data);

// Removes the value; a value that is absent or cannot be removed is left silently.
void DeleteRegistry(RootKey Root, const QString& KeyPath, const QString& ValueName);

// The autostart entry file that stands for the Run value named so.
QString AutostartEntryPath(const QString& ValueName);

// The command that starts this executable hidden: its full path in double
// quotes, a blank and "-auto". It names the executable itself, wherever the
// program keeps its files: an installed copy starts from /usr/bin.
QString StartHiddenCommand();

// At a confirmed exit the Run value follows "Options"/"ChkStartWindows": 1
// writes it, anything else writes and then deletes it. A value that is empty
// or not a number throws Failure, for the caller's guard.
void ApplyStartWithWindows();
