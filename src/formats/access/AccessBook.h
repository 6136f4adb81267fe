#pragma once

#include "formats/csv/ImportedContact.h"
#include "store/engine/Schema.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Failure;

// A phone book kept in an Access (Jet 3 or Jet 4) file by the old program,
// read through libmdb (mdbtools) and never changed: tblPhones (ID, Name,
// Field1 to Field20, Description, CatID), tblCategory (ID, CatName) and the
// one row of tblFieldName. Jet 3 text is read in the Windows Arabic code page
// (CP1256) unless MDB_JET3_CHARSET names another; Jet 4 text is Unicode,
// compressed or not.
//
// Opening fails with DataErrors::NotImportable when the file is not an
// Access database, with DataErrors::NoPhoneBook when it lacks a table or a
// column of the phone book, and with DataErrors::DamagedFile when it cannot
// be read; Refusal tells a person which. libmdb reads in a process of its
// own (the program phonebook-access-reader, which runs Serve), bounded in
// memory and time, so a damaged file that leads it astray ends the reading
// there (the contacts stop early, fewer than ContactCount), never the
// program.
class AccessBook
{
public:
    explicit AccessBook(const QString& Path);
    ~AccessBook();
    AccessBook(const AccessBook&) = delete;
    AccessBook& operator=(const AccessBook&) = delete;

    // The first bytes of an Access database (Jet 3, Jet 4 or later).
    static bool IsAccessFile(const QByteArray& Head);

    // What a person is told, in Persian, of a failure of reading the file at
    // Path as a phone book of the old program when the file itself is the
    // reason: it is not an Access database, it is one but not a phone book,
    // or it is damaged. Nothing for any other failure.
    static std::optional<QString> Refusal(const Failure& Reason, const QString& Path);

    // Every row of any table of an Access file, each value as text, in the
    // table's column order: for looking into a file that is not a phone book.
    static QList<QStringList> TableRows(const QString& Path, const QString& Table);

    // The reading process's work: reads the phone book of the Access file at
    // Path (or only its table Table, when given) and writes it to standard
    // output for the program that started it, then ends the process.
    [[noreturn]] static void Serve(const QString& Path, const QString& Table);

    // The categories, ID to name; Problems gets a line for each row that
    // could not be read.
    QHash<qint64, QString> Categories(QStringList& Problems);
    // The field definitions of tblFieldName's first row; nothing when the
    // table has no row.
    std::optional<QList<FieldDefinition>> Fields();

    // The number of contacts the file says it holds.
    qint64 ContactCount() const;
    // The next contact; false at the end. A row whose ID cannot be read
    // comes back with ID 0 and a Problem that says so.
    bool NextContact(ImportedContact& Contact);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    qint64 contactCount_ = 0;
};
