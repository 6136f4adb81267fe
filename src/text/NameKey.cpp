/*
 * Turns a name into its same-person key by dropping ASCII whitespace and the no-break space from
 * its fold; OfFolded expects text already folded by SearchFold.
 */
#include "text/NameKey.h"

#include "text/SearchFold.h"

namespace NameKey {

std::string OfFolded(std::string_view Folded)
{
    static constexpr std::string_view NoBreakSpace = "\xC2\xA0";
    std::string key;
    key.reserve(Folded.size());
    for (std::size_t i = 0; i < Folded.size(); ++i) {
        const char c = Folded[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // The no-break space is two bytes: this ++i and the loop's own step skip both.
        if (Folded.substr(i, NoBreakSpace.size()) == NoBreakSpace) {
            ++i;
            continue;
        }
        key.push_back(c);
    }
    return key;
}

std::string Of(const QString& Name)
{
    return OfFolded(SearchFold::Fold(Name));
}

} // namespace NameKey
