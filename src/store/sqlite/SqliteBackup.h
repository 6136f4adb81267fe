#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A copy of a phone-book file made with SQLite's online backup while the
// book stays open and in use: the pages are copied a few thousand at a time,
// so a desk saving a contact waits at most for one such step. The copy is
// written beside its place, checked (Check::Quick: the pages come from a sound
// book one for one), written through to the disk and only
// then renamed into place, so a name never holds half a copy.
namespace SqliteBackup {

// Copies the book at Book to Target, replacing what stands there. The copy
// holds every contact committed before it began. Fails, with Target as it
// was, when the book cannot be read, the folder cannot take the copy (a full
// disk, no right to write) or the copy does not pass the engine's check.
void Copy(const QString& Book, const QString& Target);

// How a file is checked: Quick reads every page and record (PRAGMA
// quick_check), which finds a copy cut short or overwritten; Whole checks
// every index against its table as well (PRAGMA integrity_check), several
// times as long, for a file about to become the book.
enum class Check { Quick, Whole };

// How many contacts the phone-book file at File holds; nothing when it is
// damaged: not a database, failing the check, or holding no phone book.
std::optional<qint64> Contacts(const QString& File, Check How = Check::Quick);

} // namespace SqliteBackup
