#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The records of a CSV file as Python's csv module reads it (UTF-8, RFC 4180
// quoting). A byte-order mark would show as part of the first value. Fails
// the test when Python cannot read the file.
QList<QStringList> ReadCsv(const QString& path);
