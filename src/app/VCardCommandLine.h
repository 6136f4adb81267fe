#pragma once

#include <QStringList>

// The vCard actions of the command line, without a window and without a
// display:
//
//   phonebook --import FILE.vcf [--into BOOK.db] [--category NAME] [--on-duplicate skip|merge]
//       adds the file's contacts under the mapping the import's window
//       proposes (VCardImport::DefaultMapping), inactive fields included,
//       which it makes active and names, to the category NAME, else the
//       book's first category; a card whose name the book holds is skipped,
//       or added to that contact with --on-duplicate merge;
//   phonebook --export FILE.vcf [--from BOOK.db] [--category NAME] [--vcard-4]
//       writes the contacts of the category NAME, else every contact, as
//       vCard 3.0 (4.0 with --vcard-4).
//
// Without --into or --from the phone book is the one Settings.ini names.
namespace VCardCommandLine {

// True when the arguments ask for a vCard action: --import of a vCard file
// (ContactImport::KindOf), or --export to a file whose name ends in .vcf or
// .vcard.
bool Handles(const QStringList& Arguments);

// The exit status: 0 done, 1 refused (a file or phone book that cannot be
// read or written), 2 misused.
int Run(const QStringList& Arguments);

} // namespace VCardCommandLine
