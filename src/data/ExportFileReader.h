#pragma once

#include "data/ImportedContact.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Reads an export file of the phone book back: ours (UTF-8, a value holding
// a comma, a double quote or a line break in double quotes) or the old
// program's (Windows-1256, nothing quoted, so such a value breaks its line).
// The encoding is told from the bytes: UTF-8 when they are valid UTF-8, else
// Windows-1256. The first line is the header; its column names (in any order)
// say where each value stands, so the IDs and the category IDs follow it.
//
// A line whose number of values differs from the header's, or whose ID or
// category ID is not a whole number, is refused and named by its line
// number; it is never guessed at.
namespace ExportFileReader {

enum class Encoding { Utf8, Windows1256 };

struct Result
{
    Encoding Found = Encoding::Utf8;
    QList<ImportedContact> Contacts; // Where: "سطر 12"
    QStringList Refused;             // one text per refused line
};

// The file starts with an export file's header line.
bool IsExportFile(const QByteArray& Head);

// Fails with DataErrors::NotImportable when the first line is not an export
// file's header.
Result Read(const QByteArray& Bytes);

} // namespace ExportFileReader
