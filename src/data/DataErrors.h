#pragma once

#include <QtGlobal>

// Error numbers of the data store's own failures; the engine's failures carry
// the engine's own numbers.
namespace DataErrors {
inline constexpr qint32 NoCurrentRow = 3021;     // read or move past the end of a result
inline constexpr qint32 FileNotFound = 3024;     // the database file does not exist
inline constexpr qint32 ColumnNotFound = 3265;   // no column of that name in the result
inline constexpr qint32 ObjectClosed = 3704;     // connection or result set not open
inline constexpr qint32 ProviderNotFound = 3706; // the connection text names an unknown engine
inline constexpr qint32 EngineFailed = -2147467259; // the engine failed without a number of its own
} // namespace DataErrors
