#pragma once

class Connection;
class ImportJob;
class QWidget;

// Runs an import off the window's thread, with the progress window of the
// export (its import texts) over parent when it takes long, then tells the
// phone book of Xcon of the contacts added, so that the list and the search
// follow. True when the contacts are in the book; false when the import was
// cancelled, and when the book cannot be changed, which a box says in
// Persian: the book is then as it was. Any other failure of the import comes
// back to the caller.
bool RunImport(ImportJob& Job, QWidget* parent, Connection& Xcon);
