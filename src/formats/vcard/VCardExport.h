#pragma once

#include "formats/vcard/VCardWriter.h"

#include <QString>

class Connection;

// The phone book's contacts to a vCard file (see VCardWriter), written beside
// its place and renamed over it when whole (a ReplacedFile: a symbolic link
// in its place is replaced, not followed). A file that cannot be written
// fails with Failure 75 naming the file and the system's reason.
namespace VCardExport {

// The contacts of the category Category ("همه": every contact, by name);
// returns how many were written.
int WriteCategory(const QString& FileName, const QString& Category, VCardWriter::Version Written, Connection& Xcon);

// The one contact whose ID is NameID; returns 1, or 0 when it is gone (no
// file is written then).
int WriteContact(const QString& FileName, qint64 NameID, VCardWriter::Version Written, Connection& Xcon);

} // namespace VCardExport
