#pragma once

#include <QString>
#include <QtGlobal>

class Connection;
class ImportJob;
class QWidget;

// Runs an import off the window's thread, after a copy of a phone-book file
// into its Backups folder (a copy that fails stops it, saying why), with the progress window of the
// export (its import texts) over parent when it takes long, then tells the
// phone book of Xcon of the contacts added, so that the list and the search
// follow. True when the contacts are in the book; false when the import was
// cancelled, and when the book cannot be changed, which a box says in
// Persian: the book is then as it was. Any other failure of the import comes
// back to the caller.
bool RunImport(ImportJob& Job, QWidget* parent, Connection& Xcon);

// What every import's result says first: how many contacts were added, how
// many added to the book's contact of their name, how many not added.
QString ImportCounts(qint64 Added, qint64 Merged, qint64 Refused);

// Tells the result of an import (Text) and, when the import wrote a report
// (Report is its path), where it names each contact not added, with a
// button that opens it.
void TellImportResult(const QString& Text, const QString& Report);
