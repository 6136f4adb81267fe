#pragma once

#include <QByteArray>
#include <QString>

class Connection;

// The export file as the program wrote it before it read the engine's texts
// itself: the contacts of Category through the program's result sets
// (ContactExport::ReadCategory), each value through AppendValue.
QByteArray WrittenThroughResultSets(const QString& Category, Connection& Db);

// Compares two export files line by line, so that a difference names its
// line; a failed comparison fails the test that calls it.
void CompareExportLines(const QByteArray& Actual, const QByteArray& Expected);
