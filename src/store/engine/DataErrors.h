#pragma once

#include <QtGlobal>

// Error numbers of the data store's own failures; the engine's failures carry
// the engine's own numbers.
namespace DataErrors {
inline constexpr qint32 NoCurrentRow = 3021;     // read or move past the end of a result
inline constexpr qint32 FileNotFound = 3024;     // the database file does not exist
inline constexpr qint32 ReadOnlyBook = 3027;     // the phone book may be read but not changed
inline constexpr qint32 ColumnNotFound = 3265;   // no column of that name in the result
inline constexpr qint32 ObjectClosed = 3704;     // connection or result set not open
inline constexpr qint32 ProviderNotFound = 3706; // the connection text names an unknown engine
inline constexpr qint32 ServerNotReached = 3709;       // no PostgreSQL server answers at the host and port
inline constexpr qint32 LoginRefused = -2147217843;    // the server refused the user or the password
inline constexpr qint32 NoPhoneBook = -2147217865;     // the database holds no phone book
inline constexpr qint32 CategoryGone = -2147217873;    // the category was deleted at another desk
inline constexpr qint32 PasswordInText = 3001;         // the connection text holds a password
inline constexpr qint32 NulInText = -2147217913;       // a text holds a NUL character, which no phone book keeps
inline constexpr qint32 NotImportable = 3343;  // a file to import is neither an Access phone book nor an export file
inline constexpr qint32 DamagedFile = 3049;    // the file is of the right kind but damaged: it cannot be read
inline constexpr qint32 NameTaken = 3022;      // a contact brought back bears a name another contact took
inline constexpr qint32 ChangedElsewhere = 3197;    // an undo would overwrite a later change made elsewhere
inline constexpr qint32 EngineFailed = -2147467259; // the engine failed without a number of its own
} // namespace DataErrors
