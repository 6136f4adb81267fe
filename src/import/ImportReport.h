#pragma once

#include "import/ContactImport.h"

#include <QString>

class Connection;

// The report of an import that did not add every line or row of its file as
// it was: each contact or line not added, with its reason, and each contact
// added with a change (a shortened description), under the counts. It is a
// new text file (UTF-8) beside the imported file, named after it:
// Contacts-import.txt for Contacts.csv, or Contacts-import-2.txt,
// Contacts-import-3.txt... when that name is taken; it never replaces a
// file. A folder that takes no file (a read-only disk) leaves it in the
// temporary folder.
namespace ImportReport {

// Writes the report of the import of ImportedPath into the book of Xcon and
// returns its path; empty, with nothing written, when Outcome has nothing to
// tell. Fails when neither folder takes the report; the import stands.
QString Write(const QString& ImportedPath, const Connection& Xcon, const ContactImport::Result& Outcome);

} // namespace ImportReport
