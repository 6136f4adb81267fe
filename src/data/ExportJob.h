#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>

class Connection;

// The work of one export (see LstExport), apart from any window: reads the
// contacts and writes the export file. It runs on any thread, over a read
// connection of its own: a phone-book file is read with SQLite's own
// interface, straight from the engine's UTF-8 texts into the file's lines,
// which are then put in order by name and written in large blocks; a phone
// book on a server is read through a connection opened with the same
// connection text (its password from ServerPasswords). The file is written
// beside its final place and renamed over it only when complete (a
// ReplacedFile: a symbolic link in its place is replaced, not followed).
class ExportJob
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
    // phone book that cannot be read fails with the engine's failure.
    bool Run();

    // Asks the job to stop; from any thread, before or while it runs. The
    // last moment it is heeded is before the file is renamed into place.
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

    // How far it has come, from any thread: Done() of Total() steps (one
    // for each contact read, and for each written when they are put in order).
    qint64 Done() const { return done_; }
    qint64 Total() const { return total_; }

private:
    struct Part;
    bool runOnFile();
    // Reads the contacts of Part; the chunks of the second part carry PartBit.
    void readPart(Part& part, std::uint32_t partBit, const std::atomic<bool>& stopped);
    bool runOnServer();

    QString fileName_;
    QString filePath_;
    QString connectionText_;
    bool server_ = false;
    bool all_ = true;
    qint64 catId_ = 0;
    std::atomic<bool> cancelled_ = false;
    std::atomic<qint64> done_ = 0;
    std::atomic<qint64> total_ = 0;
};
