#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Connection;

// A fresh temporary program folder for one test: the program's procedures
// read and write Settings.ini (and find their database) there.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();

    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

    // Copies the shipped phone book to DataBase/DataB.db in this folder, where
    // the default connection text points, and returns the copy's path.
    QString CopyShippedDatabase() const;
    // The same copy, opened with the default connection text.
    std::shared_ptr<Connection> OpenShippedDatabase() const;

private:
    QTemporaryDir dir_;
};
