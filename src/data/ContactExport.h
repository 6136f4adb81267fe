#pragma once

#include <QString>

class Connection;

// The export file of the phone book: UTF-8 text without a byte-order mark,
// every line ended by CR LF. Line 1 is Header; then one line per contact
// with its 24 values in the header's order, joined by commas. A value that
// holds a comma, a double quote or a line break is written in double quotes
// with its quotes doubled, so that CSV readers see it as one value; every
// other value is written as it is.
namespace ContactExport {

inline const QString Header = QStringLiteral(
    "ID,Name,Field1,Field2,Field3,Field4,Field5,Field6,Field7,Field8,Field9,Field10,Field11,Field12,Field13,Field14,"
    "Field15,Field16,Field17,Field18,Field19,Field20,Description,CatID");

// The category-box entry that stands for every contact.
inline const QString AllCategories = QStringLiteral("همه");

// One value as the file holds it.
QString ExportValue(const QString& value);

} // namespace ContactExport

// Writes the contacts of the category named Category into FileName: every
// contact ordered by name for "همه", else the category's contacts in the
// database's order. The file is written beside its final place and renamed
// over it at the end, so an earlier file stays whole until the new one is
// complete. A file that cannot be written is reported, with its path and
// the system's reason, to the guard of this procedure.
void LstExport(const QString& FileName, const QString& Category, Connection& Xcon);
