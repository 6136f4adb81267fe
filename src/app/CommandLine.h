#pragma once

#include "import/ContactImport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// The actions the program carries out from its command line, without a
// window and without a display, for administrators and scripts:
//
//   phonebook --create-shared "Provider=PostgreSQL;Host=...;Database=...;User ID=..."
//       makes a new phone book in an empty PostgreSQL database, once.
//   phonebook --import FILE.vcf ... and phonebook --export FILE.vcf ...
//       vCard files in and out (see VCardCommandLine).
//
//   phonebook --import FILE [--into BOOK.db] [--on-duplicate skip|merge]
//       brings the contacts of FILE, an Access phone book of the old program
//       (.mdb) or an export file, into the phone book BOOK.db, or into the
//       phone book Settings.ini names. An Access file and a BOOK.db that does
//       not exist yet make a new phone book of the Access book, as it was.
//       The contacts not added are named in a report beside FILE
//       (ImportReport), whose path it prints. A contact whose name the book
//       holds already (once folded, NameKey) is skipped, or with
//       --on-duplicate merge adds what it brings to that contact
//       (BroughtValues). A file is told a vCard, an Access book or an
//       export file as the import link tells it.
//       The exit status is 0 when at least one contact was brought in.
//   phonebook --export FILE [--from BOOK.db] [--category NAME]
//       writes the export link's file (ExportJob) of the category's contacts,
//       else of every contact, and says how many it holds.
//   phonebook --backup [--from BOOK.db] DIR, phonebook --restore BACKUP [--into BOOK.db]
//       a checked copy of the book, and a copy put in the book's place (see
//       BackupCommandLine).
//   phonebook --help, phonebook --version
//       the usage (CommandLineUsage) and the version.
//
// An import into a phone-book file that exists copies the book into its
// Backups folder first, and a failing copy stops it.
// Any import --into a BOOK.db that does not exist (of a vCard or an export
// file) makes it first, a copy of the shipped empty phone book, and removes
// it again when the import fails. An option neither an action nor the window
// knows is refused. Messages go to standard output and standard error; the
// exit status is 0 done, 1 refused, 2 misused.
namespace CommandLine {

// The exit status of the action the arguments (without the program's own
// name) ask for; nothing when they ask for none, and the window starts.
std::optional<int> Run(const QStringList& Arguments);

// What every action reads its arguments with (PrintCommandLine and
// VCardCommandLine too): the options after an action's file (arguments 0
// and 1), each of Known with its value and each of Flags alone; nothing when
// another option, a second file or a missing value is given.
std::optional<QHash<QString, QString>> Options(const QStringList& Arguments, const QStringList& Known,
                                               const QStringList& Flags = {});
// The one rule every action finds its phone book by: the connection text of
// the phone-book file the options Given name (--into of an import, --from of
// the others), else of the one Settings.ini names, else of the program's own.
QString BookText(const QHash<QString, QString>& Given);
// What an import does with a contact whose name the book holds, by the
// option --on-duplicate of Given: skip (also when it is not given) or merge;
// nothing for any other value.
std::optional<ContactImport::OnDuplicate> OnDuplicate(const QHash<QString, QString>& Given);
// Says on standard error what was misused and where the usage is; the exit
// status of a misuse.
int Misuse(const QString& Problem);

// The exit statuses of every action.
enum ExitStatus { Done = 0, Refused = 1, Misused = 2 };
// Writes Text and a line end to Stream (stdout or stderr).
void Say(FILE* Stream, const QString& Text);

} // namespace CommandLine
