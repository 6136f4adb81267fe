#pragma once

#include <QSqlDatabase>
#include <QString>

class Engine;

// The schema version of a phone book and the step that brings an older book
// up to date. Version 0 is the book of the three tables alone; version 1 adds
// the change log, the trash and the undo list (resources/changelog-*.sql).
// A file keeps its version in PRAGMA user_version, a server in the one row
// of tblBookVersion.
namespace Migration {

inline constexpr int CurrentVersion = 1;

// Why a book made by a newer program is opened read-only, in Persian.
extern const QString NewerBook;
// Why an older phone-book file is only read: it could not be copied before
// it was brought up to date.
extern const QString NotCopied;

// The version of the book open on Db.
int Version(const Engine& Server, const QSqlDatabase& Db);

// The book is older than this program.
bool Needed(const Engine& Server, const QSqlDatabase& Db);

// Brings the book up to date in one transaction: when it fails, or the
// program is killed meanwhile, the book stays as it was. A book another
// program brought up to date meanwhile is left alone.
void Run(Engine& Server, const QSqlDatabase& Db);

} // namespace Migration
