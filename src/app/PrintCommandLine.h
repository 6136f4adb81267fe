#pragma once

// The printed phone list from the command line, without a window and
// without a display:
//
//   phonebook --print FILE.pdf [--from BOOK.db] [--category NAME] [--layout cards|table]
//       writes the list of the print link as a PDF file: the contacts of the
//       category NAME, else every contact, with every active field, as cards
//       (the default) or as a table. Without --from the phone book is the one
//       Settings.ini names.
//
// It says on standard output how many contacts went where.
namespace PrintCommandLine {

// True when the arguments (the program's own name first) ask for --print.
bool Handles(int argc, char* argv[]);

// Makes an application of its own on Qt's offscreen platform (the painting
// needs fonts, not a display) and prints. The exit status: 0 done, 1 refused
// (a phone book that cannot be read, an unknown category, no contacts, a
// file that cannot be written), 2 misused.
int Run(int argc, char* argv[]);

} // namespace PrintCommandLine
