#pragma once

#include <QFile>
#include <QString>

// Opens a file the program is given to read (an import, a vCard, a cache it
// finds on disk) only when it is a regular file, and without ever blocking on
// the way: a FIFO, a device or a socket in its place is refused at once
// instead of waiting for a writer that may never come.
namespace RegularFile {

// Opens Path read-only into File. False, with Reason set to why, when the
// path is missing, unreadable or not a regular file.
bool Open(QFile& File, const QString& Path, QString& Reason);

} // namespace RegularFile
