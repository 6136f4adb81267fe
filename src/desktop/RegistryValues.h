#pragma once

#include "desktop/ModRegistery.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// The reading half of the registry layer, in the shape of the Windows calls.
// The only keys it answers are the two that locate the system-information
// program, under HKEY_LOCAL_MACHINE: "SOFTWARE\Microsoft\Shared Tools\MSINFO"
// holds "PATH", the full path of the first system-information program found
// on the PATH (hardinfo, kinfocenter, gnome-system-monitor, in that order),
// and exists only when one is installed; "SOFTWARE\Microsoft\Shared Tools
// Location", the folder of MSINFO32.EXE, never exists here. Every other key
// is absent.

using HKEY = quintptr;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;

inline constexpr quint32 REG_SZ = 1;
inline constexpr quint32 REG_BINARY = 3;
inline constexpr quint32 REG_DWORD = 4;

inline constexpr quint32 KEY_ALL_ACCESS_BUT_DELETE = 0x2003F;

inline const QString MsInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString MsInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// One stored value: its type and its bytes (a string value with its NUL).
struct RegistryValue
{
    quint32 Type = REG_SZ;
    QByteArray Data;
};

// Opens the key SubKey under Root into Result; ERROR_FILE_NOT_FOUND when
// the key does not exist (Result is then 0).
long RegOpenKeyExA(RootKey Root, const QString& SubKey, quint32 Options, quint32 Access, HKEY& Result);

// Reads the value ValueName (matched without regard to case) of an open
// key into Data, which holds Size bytes: Type becomes its type and Size the
// number of bytes it has. ERROR_MORE_DATA when it does not fit,
// ERROR_FILE_NOT_FOUND when there is no such value.
long RegQueryValueExA(HKEY Key, const QString& ValueName, quint32& Type, QByteArray& Data, quint32& Size);

// Lets the key go; ERROR_INVALID_HANDLE for a key that is not open.
long RegCloseKey(HKEY Key);

// The values of a key by name, or nothing when the key does not exist.
using RegistryKeyReader =
    std::function<std::optional<QMap<QString, RegistryValue>>(RootKey Root, const QString& KeyPath)>;

// Answers every key in place of the system while set; an empty function
// brings the system's answers back.
void SetRegistryKeyReaderForTests(RegistryKeyReader reader);
