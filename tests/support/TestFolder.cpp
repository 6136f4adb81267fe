/*
 * Points the program folder at a fresh temporary directory for one test's lifetime. It can seed
 * that directory with a writable copy of the shipped phone book.
 */
#include "TestFolder.h"

#include "base/ProgramFolder.h"
#include "settings/ModrwINI.h"
#include "store/book/Connection.h"

#include <QDir>
#include <QFile>
#include <QTest>

TestFolder::TestFolder()
{
    SetProgramFolderForTests(dir_.path());
}

TestFolder::~TestFolder()
{
    // Cleared so that later code does not keep using a directory that is about to be deleted.
    SetProgramFolderForTests(QString());
}

QString TestFolder::CopyShippedDatabase() const
{
    const QString path = File(QStringLiteral("DataBase/DataB.db"));
    if (!QDir(Path()).mkpath(QStringLiteral("DataBase")))
        qFatal("cannot create the DataBase folder in %s", qPrintable(Path()));
    // Any earlier copy is removed first, since QFile::copy does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), path))
        qFatal("cannot copy the shipped database %s", PHONEBOOK_SHIPPED_DATABASE);
    // Set explicitly so that the copy is writable by its owner whatever permissions the shipped
    // file has.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

std::shared_ptr<Connection> TestFolder::OpenShippedDatabase() const
{
    CopyShippedDatabase();
    auto connection = std::make_shared<Connection>();
    connection->Open(DefaultConnectionText());
    return connection;
}
