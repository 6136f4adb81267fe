/*
 * ends_ holds each string's end offset into bytes_, never decreasing, the last equal to
 * bytes_.size(); every change below rewrites both to keep this.
 */
#include "text/PackedStrings.h"

#include <algorithm>

std::size_t PackedStrings::IndexAt(std::size_t Offset) const
{
    // upper_bound finds the first end past Offset, which skips empty strings: for "ab", "", "cde"
    // (ends 2, 2, 5), Offset 2 gives index 2.
    return std::size_t(std::upper_bound(ends_.begin(), ends_.end(), Offset) - ends_.begin());
}

void PackedStrings::Reserve(std::size_t Count, std::size_t Bytes)
{
    ends_.reserve(Count);
    bytes_.reserve(Bytes);
}

void PackedStrings::Append(std::string_view Text)
{
    bytes_.append(Text);
    ends_.push_back(bytes_.size());
}

void PackedStrings::Insert(std::size_t Index, std::string_view Text)
{
    const std::size_t at = Start(Index);
    bytes_.insert(at, Text);
    // The new end first holds the start, and the loop adds Text's size to it and to every later
    // end; Index may equal Count.
    ends_.insert(ends_.begin() + std::ptrdiff_t(Index), at);
    for (std::size_t i = Index; i < ends_.size(); ++i)
        ends_[i] += Text.size();
}

void PackedStrings::Erase(std::size_t Index)
{
    const std::size_t at = Start(Index);
    const std::size_t size = ends_[Index] - at;
    bytes_.erase(at, size);
    ends_.erase(ends_.begin() + std::ptrdiff_t(Index));
    for (std::size_t i = Index; i < ends_.size(); ++i)
        ends_[i] -= size;
}

PackedStrings PackedStrings::First(std::size_t Count) const
{
    PackedStrings first;
    const std::size_t count = std::min(Count, ends_.size());
    first.ends_.assign(ends_.begin(), ends_.begin() + std::ptrdiff_t(count));
    first.bytes_.assign(bytes_, 0, count == 0 ? 0 : ends_[count - 1]);
    return first;
}

bool PackedStrings::Assign(std::string_view Bytes, const std::size_t* Ends, std::size_t Count)
{
    std::size_t previous = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        // Ends must not fall and must stay within Bytes, and the last must reach its size; with
        // Count zero only empty Bytes passes.
        if (Ends[i] < previous || Ends[i] > Bytes.size())
            return false;
        previous = Ends[i];
    }
    if (previous != Bytes.size())
        return false;
    bytes_.assign(Bytes);
    ends_.assign(Ends, Ends + Count);
    return true;
}
