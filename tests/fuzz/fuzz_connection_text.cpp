// The connection-text parser over any text, and the writer over any path:
// parsing never fails, and a path written into a connection text reads back
// as the same path.

#include "FuzzCheck.h"

#include "store/engine/ConnectionParts.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ConnectionParts parts = ParseConnectionText(text);
    for (const QString& path : {text, parts.DataSource}) {
        const ConnectionParts back = ParseConnectionText(ConnectionTextFor(path));
        FUZZ_CHECK(back.DataSource == path, QStringLiteral("\"%1\" read back as \"%2\"").arg(path, back.DataSource));
        FUZZ_CHECK(back.Provider == QLatin1String("SQLite"), QStringLiteral("provider ") + back.Provider);
    }
    return 0;
}
