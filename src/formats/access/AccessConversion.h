#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Converts a phone book kept in an Access file by the old program into a new
// phone-book file of ours (SQLite), keeping the contacts with their IDs,
// names, twenty fields, descriptions and categories, the categories with
// their IDs and the field titles, alignments and active flags. The Access
// file is only read. The new book is written beside its final place and
// renamed into it when complete, so a failed conversion leaves no book
// behind; an existing file is never replaced, and no file the conversion did
// not make is removed.
//
// What could not be read is written, row by row, to the conversion's report
// beside the new book, with the counts of contacts read, written and refused.
namespace AccessConversion {

struct Counts
{
    qint64 Read = 0;    // contacts the file gave
    qint64 Written = 0; // contacts in the new book
    qint64 Refused = 0; // contacts the file names that are not in the new book
    QString BookPath;
    QString ReportPath; // the name the report was given (ReportPathFor)
};

// Called now and then with the contacts done and the contacts the file holds.
using Progress = std::function<void(qint64 Done, qint64 Total)>;

// The new book's path beside the Access file MdbPath: DataB.db for
// DataB.mdb, or DataB-2.db, DataB-3.db... when that name is taken.
QString BookPathFor(const QString& MdbPath);

// The report's path for the book BookPath: DataB-conversion.txt, or
// DataB-conversion-2.txt, DataB-conversion-3.txt... when that name is taken.
QString ReportPathFor(const QString& BookPath);

// Fails as AccessBook does when MdbPath is not an Access phone book or is
// damaged (AccessBook::Refusal tells a person which), and with the file's
// reason when the new book cannot be written.
Counts Convert(const QString& MdbPath, const QString& BookPath, const Progress& Report = {});

} // namespace AccessConversion
