#pragma once

#include "store/book/PhoneBook.h"

#include <QStringList>

#include <memory>

class QWidget;

// Start-up of the program and the single-instance lock.
namespace ModMain {

// The phone book with the one shared connection.
inline std::unique_ptr<PhoneBook> DbConnection;

// Makes sure Settings.ini and the database can be found, opens DbConnection
// (a phone book on a server with the password kept in the keyring, else with
// one the user is asked for and that is kept in memory only), refuses a
// second copy (asking the running one to show itself) and loads the
// windows: shown, or hidden when the only argument is "-auto". From then on
// the end of the desktop session (SIGTERM, SIGHUP) ends the program as a
// confirmed exit does, without the question. Arguments are
// those after the program name. Ends without loading a window when the user
// gives no database or no password, or when another copy runs.
void Main(const QStringList& Arguments);

// True when the file system reports a length for the file at Path.
bool FileExists(const QString& Path);

// Takes the per-user lock; false when another copy holds it. A lock that
// cannot be made at all is reported and the program runs unprotected.
bool IsFirstInstance();
// Gives the lock up: the main window does so before it asks the exit question.
void ReleaseInstanceMutex();
// Takes the lock again after the user declined to exit. Fails when it cannot,
// for example because a copy started during the exit question took it.
void RetakeInstanceMutex();

// The main window that Main loaded; null when it loaded none.
QWidget* MainWindow();
// Shows the main window normal, raised and active, also from hidden or minimised.
void RestoreMainWindow();
// The end of the program: stops hearing the session's end, unloads the
// windows, closes DbConnection and gives up the lock.
void Unload();

} // namespace ModMain
