#pragma once

#include "base/BackgroundJob.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>

class Connection;

// The work of one export (see LstExport), apart from any window: reads the
// contacts and writes the export file. It runs on any thread, over read
// connections of its own (RowReader, one for each half of the IDs), straight
// from the engine's UTF-8 texts into the file's lines, which are then put in
// order by name and written in large blocks. The file is written
// beside its final place and renamed over it only when complete (a
// ReplacedFile: a symbolic link in its place is replaced, not followed).
class ExportJob : public BackgroundJob
{
public:
    // Every contact of the phone book of Xcon ordered by name (All), else the
    // contacts of category CatID in the database's order.
    ExportJob(const QString& FileName, const Connection& Xcon, bool All, qint64 CatID);
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Writes the file: true once it is in place, false when cancelled before
    // (the file as it was, nothing left beside it). A file that cannot be
    // written fails with number 75, its path and the system's reason; a
    // phone book that cannot be read fails with the engine's failure. A
    // cancel is heeded up to the renaming of the file into place. Its steps
    // are one for each contact read, and for each written when they are put
    // in order.
    bool Run() override;

    // The contacts in the file once Run has put it in place.
    qint64 Contacts() const;

private:
    struct Part;
    bool read();
    // Reads the contacts of Part; the chunks of the second part carry PartBit.
    void readPart(Part& part, std::uint32_t partBit, const std::atomic<bool>& stopped);

    QString fileName_;
    QString readerText_;
    bool all_ = true;
    qint64 catId_ = 0;
};
