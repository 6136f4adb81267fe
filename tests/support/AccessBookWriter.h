#pragma once

#include "store/engine/Schema.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// Writes Access (Jet 4, Access 2000) files, for tests and benchmarks that need
// an Access phone book where no program writes one. Written from the public
// description of the format (mdbtools' HACKING.md): a database definition
// page, the catalog MSysObjects on page 2, and for each table its definition
// page, its data pages, long-value (LVAL) pages for long memos and its usage
// maps. There are no indexes: readers go through the usage maps.
//
// A phone book holds the three tables of the old program with Access's
// column types: tblPhones (ID AutoNumber, Name and Field1 to Field20
// Text(255), Description Memo, CatID Long Integer), tblCategory (ID
// AutoNumber, CatName Text(255)) and tblFieldName (one row of Field<n>Name
// Text(255), Field<n>Align Integer, Field<n>Active Yes/No). Texts of Latin-1
// letters are stored compressed (Jet 4's Unicode compression), others as
// UCS-2; a missing value (nullopt) is a null.
namespace AccessBookWriter {

using Text = std::optional<QString>;

struct Contact
{
    qint32 ID = 0;
    Text Name;
    std::array<Text, Schema::FieldCount> Fields;
    Text Description;
    std::optional<qint32> CatID;
};

struct Category
{
    qint32 ID = 0;
    Text CatName;
};

struct Book
{
    QList<Category> Categories;
    QList<Contact> Contacts;
    // The one row of tblFieldName; empty writes the table without a row.
    QList<FieldDefinition> Fields;
};

// The file's bytes. A row that does not fit in a page (over about 4,000
// bytes, as in Access) fails with std::runtime_error.
QByteArray Write(const Book& Content);

// Writes the file; fails with std::runtime_error when it cannot be written.
void WriteFile(const QString& Path, const Book& Content);

// A crafted file: Content with tblPhones declaring Count columns, its
// definition page continuing into itself, so that a reader finds as many
// column entries as it looks for however few the file holds.
QByteArray WriteDeclaringColumns(const Book& Content, int Count);

// The field titles of a new phone book, as the shipped seed holds them.
QList<FieldDefinition> SeedFields();

} // namespace AccessBookWriter
