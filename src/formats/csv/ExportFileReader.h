#pragma once

#include "formats/csv/ImportedContact.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class QIODevice;

// Reads an export file of the phone book back: ours (UTF-8, a value holding
// a comma, a double quote or a line break in double quotes) or the old
// program's (Windows-1256, nothing quoted, so such a value breaks its line).
// The first line is the header; its column names (in any order) say where
// each value stands, so the IDs and the category IDs follow it.
//
// The encoding is told from the bytes: UTF-8 when they start with its
// byte-order mark or when their UTF-8 characters of several bytes outnumber
// their bytes that are no UTF-8; else Windows-1256. A line that does not read
// in that encoding (bytes that are no UTF-8 in a UTF-8 file, a line of UTF-8
// in a Windows-1256 file) is refused by its number, never added garbled.
//
// A line whose number of values differs from the header's, or whose ID or
// category ID is not a whole number, is refused and named by its line
// number; it is never guessed at. A value in double quotes that runs past
// the end of its line into a record that does not fit the header is a quote
// left open: that line is refused, and the reading goes on at the next line.
namespace ExportFileReader {

enum class Encoding { Utf8, Windows1256 };

// The largest file read; an export of a million contacts takes about 160 MB.
inline constexpr qint64 MaxFileSize = qint64(256) << 20;

struct Result
{
    Encoding Found = Encoding::Utf8;
    QList<ImportedContact> Contacts; // Where: "سطر 12"
    QStringList Refused;             // one text per refused line
};

// The file starts with an export file's header line.
bool IsExportFile(const QByteArray& Head);

// The bytes of File. Fails with DataErrors::NotImportable when it holds more
// than MaxFileSize.
QByteArray Contents(QIODevice& File);

// Fails with DataErrors::NotImportable when the first line is not an export
// file's header.
Result Read(const QByteArray& Bytes);

} // namespace ExportFileReader
