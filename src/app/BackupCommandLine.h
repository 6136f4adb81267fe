#pragma once

#include <QStringList>

// The backup actions of the command line, without a window and without a
// display, for a phone-book file (a server's backups are the server's job):
//
//   phonebook --backup [--from BOOK.db] DIR
//       copies the book into DIR, checked, and says the copy's path;
//   phonebook --restore BACKUP [--into BOOK.db]
//       puts the backup in the book's place, after a copy of the book into
//       its Backups folder; a damaged backup is refused.
//
// Without --into or --from the phone book is the one Settings.ini names.
namespace BackupCommandLine {

// True when the arguments ask for a backup action.
bool Handles(const QStringList& Arguments);

// The exit status: 0 done, 1 refused, 2 misused.
int Run(const QStringList& Arguments);

} // namespace BackupCommandLine
