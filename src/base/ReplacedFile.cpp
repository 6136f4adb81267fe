/*
 * Writes a file beside its target and renames it into place, all through one folder descriptor
 * opened by Open. Open makes an unnamed O_TMPFILE file or, when that fails, a named one through
 * name(); Write and Flush go to its descriptor; Commit first names an unnamed file through its
 * /proc/self/fd link, then syncs, closes and renames it. Each failing step stores the errno text
 * through fail(), and the destructor unlinks a temporary name that was never committed.
 */
#include "base/ReplacedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Names tried for the temporary file before giving up.
constexpr int NameTries = 100;

// Six characters drawn from the 62 letters and digits; sizeof counts the closing zero, hence the
// minus one. For a target Export.txt, name() then tries names such as Export.txt.Ab12Cd.
QByteArray randomSuffix()
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, '\0');
    for (char& c : suffix)
        c = Letters[QRandomGenerator::system()->bounded(int(sizeof(Letters) - 1))];
    return suffix;
}

} // namespace

ReplacedFile::ReplacedFile(QString Path) : path_(std::move(Path))
{
    const QFileInfo info(path_);
    folder_ = info.path();
    name_ = QFile::encodeName(info.fileName());
}

ReplacedFile::~ReplacedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temporaryName_.isEmpty())
        ::unlinkat(folderFd_, temporaryName_.constData(), 0);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

bool ReplacedFile::Open()
{
    // These names stand for a folder rather than a file in it, so they are refused as EISDIR
    // before anything is opened.
    if (name_.isEmpty() || name_ == "." || name_ == "..") {
        errno = EISDIR;
        return fail();
    }
    // The folder is opened once and every name is taken inside it, so the
    // temporary file and the renaming meet the same folder.
    folderFd_ = ::open(QFile::encodeName(folder_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return fail();
    struct stat existing = {};
    // AT_SYMLINK_NOFOLLOW looks at a link itself, so a link to a folder is not refused and a
    // link's target never lends its permissions.
    const bool exists = ::fstatat(folderFd_, name_.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return fail();
    }
    // A file without a name, where the folder's file system has them: a
    // program killed while writing then leaves nothing behind.
    fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Where O_TMPFILE fails, name() creates a named temporary file instead and has already
    // recorded its own failure.
    if (fd_ < 0 && !name())
        return false;
    // Only a regular file being replaced passes its permission bits on; a new path or a replaced
    // link keeps 0666 as filtered by the umask.
    if (exists && S_ISREG(existing.st_mode) && ::fchmod(fd_, existing.st_mode & 0777) != 0)
        return fail();
    return true;
}

bool ReplacedFile::Write(const char* Data, qint64 Size)
{
    while (Size > 0) {
        const ssize_t written = ::write(fd_, Data, std::size_t(Size));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would otherwise loop forever, so it is reported as a full disk.
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return fail();
        }
        Data += written;
        Size -= written;
    }
    return true;
}

bool ReplacedFile::name()
{
    for (int i = 0; i < NameTries; ++i) {
        const QByteArray name = name_ + '.' + randomSuffix();
        if (fd_ >= 0) {
            // The file without a name gets one in the folder.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
            if (::linkat(AT_FDCWD, self.constData(), folderFd_, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                temporaryName_ = name;
                return true;
            }
        } else {
            fd_ = ::openat(folderFd_, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                temporaryName_ = name;
                return true;
            }
        }
        if (errno != EEXIST)
            return fail();
    }
    return fail();
}

bool ReplacedFile::Flush()
{
    if (fd_ >= 0 && ::fsync(fd_) != 0)
        return fail();
    return true;
}

bool ReplacedFile::Commit()
{
    if (temporaryName_.isEmpty() && !name())
        return false;
    if (fd_ >= 0) {
        if (::fsync(fd_) != 0)
            return fail();
        // fd_ is cleared before close, so the destructor never closes it again, even when close
        // reports an error.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            return fail();
    }
    if (::renameat(folderFd_, temporaryName_.constData(), folderFd_, name_.constData()) != 0)
        return fail();
    committed_ = true;
    return true;
}

QString ReplacedFile::TemporaryPath()
{
    if (temporaryName_.isEmpty() && (fd_ < 0 || !name()))
        return {};
    return QDir(folder_).filePath(QFile::decodeName(temporaryName_));
}

bool ReplacedFile::fail()
{
    error_ = qt_error_string(errno);
    return false;
}
