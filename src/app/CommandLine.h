#pragma once

#include <QStringList>

#include <optional>

// The actions the program carries out from its command line, without a
// window and without a display, for administrators and scripts:
//
//   phonebook --create-shared "Provider=PostgreSQL;Host=...;Database=...;User ID=..."
//       makes a new phone book in an empty PostgreSQL database, once.
//   phonebook --import FILE.vcf ... and phonebook --export FILE.vcf ...
//       vCard files in and out (see VCardCommandLine).
//
//   phonebook --import FILE [--into BOOK.db]
//       brings the contacts of FILE, an Access phone book of the old program
//       (.mdb) or an export file, into the phone book BOOK.db, or into the
//       phone book Settings.ini names. An Access file and a BOOK.db that does
//       not exist yet make a new phone book of the Access book, as it was.
//       The contacts not added are named in a report beside FILE
//       (ImportReport), whose path it prints. A file is told a vCard, an
//       Access book or an export file as the import link tells it.
//       The exit status is 0 when at least one contact was brought in.
//
// Messages go to standard output and standard error.
namespace CommandLine {

// The exit status of the action the arguments (without the program's own
// name) ask for; nothing when they ask for none, and the windows start.
std::optional<int> Run(const QStringList& Arguments);

} // namespace CommandLine
