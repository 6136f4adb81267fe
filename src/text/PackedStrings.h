#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Strings back to back in one buffer, each found by where it ends: many
// short texts take one allocation instead of one each, and a walk through
// them in order reads memory in order. Used for the search's rows and for
// the names it finds.
class PackedStrings
{
public:
    std::size_t Count() const { return ends_.size(); }
    // The bytes of every string together.
    std::size_t Bytes() const { return bytes_.size(); }
    const char* Data() const { return bytes_.data(); }

    std::size_t Start(std::size_t Index) const { return Index == 0 ? 0 : ends_[Index - 1]; }
    std::size_t End(std::size_t Index) const { return ends_[Index]; }
    std::string_view At(std::size_t Index) const
    {
        return std::string_view(bytes_).substr(Start(Index), End(Index) - Start(Index));
    }
    // The string that holds the byte at Offset (Offset below Bytes()).
    std::size_t IndexAt(std::size_t Offset) const;

    // Room for Count strings of Bytes bytes together.
    void Reserve(std::size_t Count, std::size_t Bytes);
    void Append(std::string_view Text);
    void Insert(std::size_t Index, std::string_view Text);
    void Erase(std::size_t Index);
    // A copy of the first Count strings (all when there are fewer).
    PackedStrings First(std::size_t Count) const;

    // Where each string ends, for storing them as they lie.
    const std::vector<std::size_t>& Ends() const { return ends_; }
    // Replaces everything with Count strings in Bytes ending where Ends says;
    // false (nothing changed) when the ends do not fit the bytes.
    bool Assign(std::string_view Bytes, const std::size_t* Ends, std::size_t Count);

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};
