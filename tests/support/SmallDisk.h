#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder on its own small file system while it lives (a tmpfs, where
// mounting is permitted), or an ordinary folder when it is not.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString Path() const { return path_; }

    // Read-only from now on: remounted so, or the folder and its DataBase
    // folder without write permission (which binds everyone but root). False
    // when the folder can still be written.
    bool MakeReadOnly();

private:
    QTemporaryDir base_;
    QString path_;
    bool mounted_ = false;
};
