// A block of the search's cache file over any bytes: the index takes it or
// refuses it whole, and never crashes; a block it takes is searched, stored
// again byte for byte, refused a second time (its contacts are in), and its
// contacts leave one by one.

#include "FuzzCheck.h"

#include "search/ContactIndex.h"
#include "text/SearchText.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ContactIndex index;
    if (!index.TakeBlock(bytes)) {
        FUZZ_CHECK(index.Count() == 0 && index.BlockCount() == 0, QStringLiteral("a refused block left contacts"));
        return 0;
    }
    std::vector<qint64> ids;
    index.Scan(
        nullptr, [&](qint64 id, std::string_view) { ids.push_back(id); }, [] { return true; });
    FUZZ_CHECK(qint64(ids.size()) == index.Count(),
               QStringLiteral("%1 rows listed of %2").arg(ids.size()).arg(index.Count()));
    for (const QString& text :
         {QStringLiteral("a"), QStringLiteral("ab%c"), QStringLiteral("abcd"), QStringLiteral("+98 912")}) {
        const SearchText search(text);
        index.Scan(
            &search, [](qint64, std::string_view) {}, [] { return true; });
    }
    std::string again;
    index.AppendBlock(0, again);
    FUZZ_CHECK(again == bytes, QStringLiteral("the block was stored otherwise"));
    FUZZ_CHECK(!index.TakeBlock(bytes), QStringLiteral("the same contacts were taken twice"));
    for (const qint64 id : ids)
        index.Remove(id);
    FUZZ_CHECK(index.Count() == 0 && index.NameBytes() == 0, QStringLiteral("contacts were left"));
    return 0;
}
