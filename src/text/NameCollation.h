#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The order of names in the contact list, the search results and the export:
// the Persian alphabet as a Persian reader expects it (ا ب پ ت ث ج چ ... ک گ
// ... و ه ی), digits before letters and Latin names after the Persian ones in
// their own order, through ICU's Persian collation. Only the letters count:
// Arabic Kaf and Yeh sort as Keheh and Persian Yeh, capitals as small letters,
// and vowel marks and the zero-width non-joiner not at all, so names that
// differ only there sort together (the list then goes by ID). Names are UTF-8.
// Safe on any thread.
class NameCollation
{
public:
    // The function of statements that gives a name's SortKey as a blob:
    // "order by persian_key(Name), ID". Computed once a row, the keys sort
    // faster than names compared pair by pair.
    static constexpr const char* SqlName = "persian_key";

    // Below zero when A comes before B, zero when they sort together, above
    // zero when A comes after B.
    static int Compare(std::string_view A, std::string_view B);
    // Bytes that compare (as unsigned bytes) in the order Compare gives, for
    // sorting many names at once.
    static std::string SortKey(std::string_view Name);
    // The collation's version as ICU gives it: keys made under another
    // version may sort otherwise. Zeros when ICU has no Persian collation.
    static std::array<std::uint8_t, 4> Version();
    // ICU has the Persian collation (without it every name sorts together).
    static bool Available();

    // The first letter of Name, which follows Before in a longer name, and
    // where the names that begin with Before and this letter may sort. Size
    // is its length in bytes (one for a byte that starts no letter; zero for
    // the empty name), and Broken says the bytes start no letter: then Size
    // is as many as begin a letter, at least one. Every such name sorts at or after Before followed by
    // one of Least: the letter alone, and each sequence beginning with it
    // that the collation reads as one (Alef and a Madda or Hamza above).
    // Least is empty when the letter keeps no place of its own: the
    // collation skips it (the zero-width non-joiner), it is a mark that may
    // join the letter before it, it ends a sequence begun by the last letter
    // of Before, or the bytes start no letter.
    struct Letter
    {
        std::size_t Size = 0;
        bool Broken = false;
        std::vector<std::string> Least;
    };
    static Letter FirstLetter(std::string_view Before, std::string_view Name);
};
