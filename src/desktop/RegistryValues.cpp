/*
 * Answers registry reads from snapshots. Opening a key copies its values into a table under a new
 * handle, taken from the test reader when one is set or else from systemKey. Queries look values
 * up in that copy, and closing the key drops it.
 */
#include "desktop/RegistryValues.h"

#include <QStandardPaths>

namespace {

RegistryKeyReader& testReader()
{
    static RegistryKeyReader reader;
    return reader;
}

struct OpenKeys
{
    QMap<HKEY, QMap<QString, RegistryValue>> keys;
    // Handles count up from 1, so 0, the handle a failed open returns, never names an open key.
    HKEY next = 1;
};

OpenKeys& openKeys()
{
    static OpenKeys open;
    return open;
}

std::optional<QMap<QString, RegistryValue>> systemKey(RootKey Root, const QString& KeyPath)
{
    if (Root != HKEY_LOCAL_MACHINE || KeyPath.compare(MsInfoKey, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    for (const char* program : {"hardinfo", "kinfocenter", "gnome-system-monitor"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty())
            return QMap<QString, RegistryValue>{{QStringLiteral("PATH"), {REG_SZ, path.toLocal8Bit() + '\0'}}};
    }
    return std::nullopt;
}

} // namespace

long RegOpenKeyExA(RootKey Root, const QString& SubKey, quint32, quint32, HKEY& Result)
{
    Result = 0;
    const auto values = testReader() ? testReader()(Root, SubKey) : systemKey(Root, SubKey);
    if (!values)
        return ERROR_FILE_NOT_FOUND;
    Result = openKeys().next++;
    openKeys().keys.insert(Result, *values);
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY Key, const QString& ValueName, quint32& Type, QByteArray& Data, quint32& Size)
{
    const auto key = openKeys().keys.constFind(Key);
    if (key == openKeys().keys.cend())
        return ERROR_INVALID_HANDLE;
    // The map is searched value by value because its own lookup would tell letter case apart.
    for (auto value = key->cbegin(); value != key->cend(); ++value) {
        if (value.key().compare(ValueName, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 available = Size;
        Type = value->Type;
        Size = quint32(value->Data.size());
        // Type and Size are set even on ERROR_MORE_DATA, so the caller learns how much room to
        // offer: a value of 18 bytes against Size 10 gives Size 18 and leaves Data untouched.
        if (Size > available)
            return ERROR_MORE_DATA;
        Data.replace(0, value->Data.size(), value->Data);
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

long RegCloseKey(HKEY Key)
{
    return openKeys().keys.remove(Key) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void SetRegistryKeyReaderForTests(RegistryKeyReader reader)
{
    testReader() = std::move(reader);
}
