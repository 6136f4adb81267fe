#include "text/ListOrder.h"

#include "text/NameCollation.h"

std::string ListOrder::Key(std::optional<std::string_view> Name)
{
    if (!Name)
        return {};
    // The collation key has room to spare: the byte goes in front of it
    // without a second string.
    std::string key = NameCollation::SortKey(*Name);
    key.insert(key.begin(), '\1');
    return key;
}

bool ListOrder::NameBefore(std::optional<std::string_view> NameA, qint64 IdA, std::optional<std::string_view> NameB,
                           qint64 IdB)
{
    const int order = NameA && NameB ? NameCollation::Compare(*NameA, *NameB) : int(bool(NameA)) - int(bool(NameB));
    return order < 0 || (order == 0 && IdA < IdB);
}
