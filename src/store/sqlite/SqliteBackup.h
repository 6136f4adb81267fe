#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A copy of a phone-book file made with SQLite's online backup while the
// book stays open and in use: the pages are copied a few thousand at a time,
// so a desk saving a contact waits at most for one such step. The copy is
// written beside its place, checked, written through to the disk and only
// then renamed into place, so a name never holds half a copy.
namespace SqliteBackup {

// Copies the book at Book to Target, replacing what stands there. The copy
// holds every contact committed before it began. Fails, with Target as it
// was, when the book cannot be read, the folder cannot take the copy (a full
// disk, no right to write) or the copy does not pass the engine's check.
void Copy(const QString& Book, const QString& Target);

// How many contacts the phone-book file at File holds; nothing when it is
// damaged: not a database, failing the engine's integrity check, or holding
// no phone book.
std::optional<qint64> Contacts(const QString& File);

} // namespace SqliteBackup
