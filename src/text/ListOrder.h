#pragma once

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

// The order of the contact list, which the search, the export and the printed
// list follow as well: a contact without a name (no value) first, then the
// names in Persian alphabetical order (NameCollation), and names that sort
// together by ID. No value comes before every name, the empty one too. Names
// are UTF-8; a missing optional is a name without value. Safe on any thread.
class ListOrder
{
public:
    // A name's place as bytes that compare, as unsigned bytes, in the list's
    // order of names: empty for no value, else a byte 1 and the name's
    // collation key.
    static std::string Key(std::optional<std::string_view> Name);

    // The contact with key KeyA and ID IdA comes before the other one.
    static bool Before(std::string_view KeyA, qint64 IdA, std::string_view KeyB, qint64 IdB)
    {
        const int order = KeyA.compare(KeyB);
        return order < 0 || (order == 0 && IdA < IdB);
    }

    // The same order for names not made into keys, for a contact placed among
    // others one at a time.
    static bool NameBefore(std::optional<std::string_view> NameA, qint64 IdA, std::optional<std::string_view> NameB,
                           qint64 IdB);
};
