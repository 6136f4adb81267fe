#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh temporary program folder for one test: the program's procedures
// read and write Settings.ini (and find their database) there.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();

    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};
