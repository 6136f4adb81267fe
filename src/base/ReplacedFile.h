#pragma once

#include <QString>

// A file the program writes in place of whatever stands at a path. What is
// written goes to a temporary file in the folder of the path as given, without
// a name where the file system allows it (else "Export.txt.Ab12Cd"), and
// Commit names it and renames it over the path: the path then
// names a regular file holding just that, whether it named a file, a symbolic
// link or nothing. A link is replaced itself and never followed, so what it
// points to stays as it was. Dropped before Commit, the temporary file is
// removed and the path stays as it was. A file replaced keeps its permissions.
class ReplacedFile
{
public:
    explicit ReplacedFile(QString Path);
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Makes the temporary file: false, with ErrorString, when the folder
    // cannot take it or the path is a folder.
    bool Open();

    // Writes Size bytes straight to the file (it keeps no buffer): false when
    // not all of them could be written, on a full disk for one.
    bool Write(const char* Data, qint64 Size);

    // Writes the file through to the disk, from any thread while no other
    // call runs on the file (a reader of the file by name may go on): false,
    // with ErrorString, when that fails. Commit then has little left to write.
    bool Flush();

    // Puts the file in place: written through to the disk, then renamed over
    // the path. False, with the path as it was, when either fails; it may be
    // asked again.
    bool Commit();

    const QString& Path() const { return path_; }
    // The temporary file, named now if it had no name, for a writer that
    // opens its file by name (the printer, the database engine); empty
    // before Open.
    QString TemporaryPath();
    const QString& ErrorString() const { return error_; }

private:
    // Gives the temporary file a free name in the folder, or makes a named
    // one when there is no file yet.
    bool name();
    bool fail();

    QString path_;
    QString folder_;
    QByteArray name_;
    QByteArray temporaryName_;
    QString error_;
    int folderFd_ = -1;
    int fd_ = -1;
    bool committed_ = false;
};
