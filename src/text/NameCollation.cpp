#include "text/NameCollation.h"

#include <QVarLengthArray>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <memory>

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
