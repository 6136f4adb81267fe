#include "text/NameCollation.h"

#include <QVarLengthArray>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

struct CloseCollator
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// Each thread opens a collator of its own, since ICU's collators are not for
// several threads at once; null when ICU has no Persian collation.
UCollator* collator()
{
    thread_local const std::unique_ptr<UCollator, CloseCollator> persian([] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open("fa", &status);
        if (U_FAILURE(status)) {
            ucol_close(opened);
            return static_cast<UCollator*>(nullptr);
        }
        // Letters only: what a reader cannot tell apart sorts together.
        ucol_setStrength(opened, UCOL_PRIMARY);
        return opened;
    }());
    return persian.get();
}

// The sequences the collation reads as one (contractions, and letters
// whose weight depends on the one before): each sequence, in UTF-8, by its
// first letter, and the letters that come later in one, by the first.
struct Sequences
{
    std::unordered_multimap<UChar32, std::string> ByFirstLetter;
    std::unordered_map<UChar32, std::unordered_set<UChar32>> LaterLetters;
};

// Null when ICU has no Persian collation or cannot tell.
const Sequences* readTogether()
{
    thread_local const std::unique_ptr<Sequences> sequences([]() -> std::unique_ptr<Sequences> {
        UCollator* persian = collator();
        if (!persian)
            return nullptr;
        const std::unique_ptr<USet, decltype(&uset_close)> set(uset_openEmpty(), &uset_close);
        UErrorCode status = U_ZERO_ERROR;
        ucol_getContractionsAndExpansions(persian, set.get(), nullptr, false, &status);
        auto found = std::make_unique<Sequences>();
        std::u16string sequence(64, u'\0');
        for (int32_t item = 0; U_SUCCESS(status) && item < uset_getItemCount(set.get()); ++item) {
            UChar32 start = 0;
            UChar32 end = 0;
            const int32_t length = uset_getItem(set.get(), item, &start, &end, sequence.data(), 64, &status);
            if (length <= 0)
                continue;
            UChar32 first = 0;
            int32_t at = 0;
            U16_NEXT(sequence.data(), at, length, first);
            std::string utf8(std::size_t(length) * 3, '\0');
            int32_t bytes = 0;
            u_strToUTF8(utf8.data(), int32_t(utf8.size()), &bytes, sequence.data(), length, &status);
            utf8.resize(std::size_t(std::max(bytes, 0)));
            found->ByFirstLetter.emplace(first, std::move(utf8));
            while (at < length) {
                UChar32 later = 0;
                U16_NEXT(sequence.data(), at, length, later);
                found->LaterLetters[first].insert(later);
            }
        }
        if (U_FAILURE(status))
            return nullptr;
        return found;
    }());
    return sequences.get();
}

// The first (First) or last letter of the letter's canonical decomposition;
// the letter itself when it has none.
UChar32 decomposed(UChar32 letter, bool First)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar letters[32];
    const int32_t length = U_SUCCESS(status) ? unorm2_getDecomposition(nfd, letter, letters, 32, &status) : -1;
    if (length <= 0 || U_FAILURE(status))
        return letter;
    UChar32 end = 0;
    if (First) {
        U16_GET(letters, 0, 0, length, end);
    } else {
        int32_t at = length;
        U16_PREV(letters, 0, at, end);
    }
    return end;
}

int compareBytes(std::string_view a, std::string_view b)
{
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace

int NameCollation::Compare(std::string_view A, std::string_view B)
{
    UCollator* persian = collator();
    if (!persian)
        return compareBytes(A, B);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        ucol_strcollUTF8(persian, A.data(), int32_t(A.size()), B.data(), int32_t(B.size()), &status);
    if (U_FAILURE(status))
        return compareBytes(A, B);
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

std::string NameCollation::SortKey(std::string_view Name)
{
    UCollator* persian = collator();
    if (!persian)
        return std::string(Name);
    // UTF-16, as ICU sorts; a byte that starts no character becomes U+FFFD,
    // as it does in Compare.
    QVarLengthArray<UChar, 128> text(qsizetype(Name.size()) + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(text.data(), int32_t(text.size()), &length, Name.data(), int32_t(Name.size()), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status))
        return std::string(Name);
    std::string key(std::size_t(length) * 4 + 16, '\0');
    int32_t needed = ucol_getSortKey(persian, text.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                     int32_t(key.size()));
    if (std::size_t(needed) > key.size()) {
        key.resize(std::size_t(needed));
        needed = ucol_getSortKey(persian, text.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                 int32_t(key.size()));
    }
    // The key ends with a zero byte that no other key byte equals.
    key.resize(needed > 0 ? std::size_t(needed - 1) : 0);
    return key;
}

std::array<std::uint8_t, 4> NameCollation::Version()
{
    std::array<std::uint8_t, 4> version{};
    if (UCollator* persian = collator())
        ucol_getVersion(persian, version.data());
    return version;
}

bool NameCollation::Available()
{
    return collator() != nullptr;
}

NameCollation::Letter NameCollation::FirstLetter(std::string_view Before, std::string_view Name)
{
    Letter first;
    if (Name.empty())
        return first;
    int32_t size = 0;
    UChar32 letter = 0;
    U8_NEXT(Name.data(), size, int32_t(std::min<std::size_t>(Name.size(), 4)), letter);
    first.Size = std::size_t(size);
    first.Broken = letter < 0;
    const Sequences* sequences = readTogether();
    // A letter that begins with a mark may join the letter before it, as may
    // a letter of a sequence that letter begins: written as one or with its
    // marks apart (canonically equivalent), the collation reads them alike.
    if (letter < 0 || !sequences || u_getIntPropertyValue(letter, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0)
        return first;
    if (!Before.empty()) {
        int32_t end = int32_t(Before.size());
        UChar32 previous = 0;
        U8_PREV(Before.data(), 0, end, previous);
        for (const UChar32 joining : {previous, decomposed(previous, false)}) {
            const auto joined = sequences->LaterLetters.find(joining);
            if (joined != sequences->LaterLetters.end()
                && (joined->second.count(letter) != 0 || joined->second.count(decomposed(letter, true)) != 0))
                return first;
        }
    }
    const std::string_view alone = Name.substr(0, first.Size);
    if (SortKey(alone).empty())
        return first;
    first.Least.emplace_back(alone);
    const auto [from, to] = sequences->ByFirstLetter.equal_range(letter);
    for (auto sequence = from; sequence != to; ++sequence)
        first.Least.push_back(sequence->second);
    return first;
}
