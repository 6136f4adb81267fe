/*
 * Compiles a search text into a matcher for LIKE-style patterns over folded UTF-8 bytes. The
 * constructor folds the text, splits it at '%' into segments and each segment at '_' into literal
 * runs, keeping the longest run for callers to prefilter rows. MatchesRow walks a row's NUL-ended
 * texts and tests each with matchesText, which must find every segment in order, each starting
 * after the previous one ends; no segment is anchored to a text's start or end.
 */
#include "text/LikePattern.h"

#include "text/SearchFold.h"

#include <cstring>

namespace {

constexpr std::size_t NotFound = std::string::npos;

std::size_t codePointLength(unsigned char lead)
{
    // Judged by the lead byte alone: 0xD8 gives 2, 0xE2 gives 3, and a continuation byte (0x80 to
    // 0xBF) counts as 1.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The end of the pattern piece segment when it matches the text at start.
std::size_t matchAt(const std::string& segment, const char* text, std::size_t size, std::size_t start)
{
    std::size_t at = start;
    for (const char c : segment) {
        if (at >= size)
            return NotFound;
        if (c == '_') {
            // '_' consumes one whole code point; a code point running past the end of the text
            // means no match.
            at += codePointLength(static_cast<unsigned char>(text[at]));
            if (at > size)
                return NotFound;
        } else if (text[at++] != c) {
            return NotFound;
        }
    }
    return at;
}

// The end of the first place in the text where the piece segment matches.
std::size_t findSegment(const std::string& segment, const char* text, std::size_t size)
{
    // A segment without '_' is a plain substring: "ab" found in "xxab" at offset 2 returns its
    // end, 4.
    if (segment.find('_') == std::string::npos) {
        const void* hit = memmem(text, size, segment.data(), segment.size());
        return hit ? std::size_t(static_cast<const char*>(hit) - text) + segment.size() : NotFound;
    }
    // Starts advance by code points so that a '_' never begins inside a character; the first start
    // that matches wins.
    for (std::size_t start = 0; start < size; start += codePointLength(static_cast<unsigned char>(text[start]))) {
        const std::size_t end = matchAt(segment, text, size, start);
        if (end != NotFound)
            return end;
    }
    return NotFound;
}

} // namespace

LikePattern::LikePattern(const QString& SearchText)
{
    const std::string folded = SearchFold::Fold(SearchText);
    std::string segment;
    const auto endSegment = [&] {
        if (!segment.empty())
            segments_.push_back(segment);
        segment.clear();
    };
    for (const char c : folded) {
        if (c == '%')
            endSegment();
        else
            segment.push_back(c);
    }
    // Keeps the piece after the last '%'; empty pieces, as from "%%" or a leading '%', are
    // dropped.
    endSegment();

    for (const std::string& piece : segments_) {
        std::size_t start = 0;
        // Splits each segment at '_' into its literal runs: "a_b" gives "a" and "b", while "a__"
        // gives only "a".
        while (start <= piece.size()) {
            std::size_t end = piece.find('_', start);
            if (end == std::string::npos)
                end = piece.size();
            if (end > start)
                runs_.push_back(piece.substr(start, end - start));
            start = end + 1;
        }
    }
    // Strict > keeps the first of several equally long runs.
    for (const std::string& run : runs_)
        if (run.size() > literal_.size())
            literal_ = run;
    // Plain only for a single segment without '_', such as "%ali%": then a row matches exactly
    // when it contains that run.
    plain_ = segments_.size() == 1 && runs_.size() == 1 && runs_.front() == segments_.front();
}

bool LikePattern::matchesText(const char* text, std::size_t size) const
{
    std::size_t at = 0;
    // With no segments, as for an empty or all-'%' search, every text matches.
    for (const std::string& segment : segments_) {
        const std::size_t end = findSegment(segment, text + at, size - at);
        if (end == NotFound)
            return false;
        // at advances past this segment's match, so the next segment is sought only after it.
        at += end;
    }
    return true;
}

bool LikePattern::MatchesRow(const char* Row, std::size_t Size) const
{
    std::size_t start = 0;
    while (start < Size) {
        // Each text runs up to its NUL: "ab\0c\0" with Size 5 is tested as "ab" and then "c"; an
        // empty row matches nothing.
        const char* end = static_cast<const char*>(std::memchr(Row + start, '\0', Size - start));
        const std::size_t length = std::size_t(end - (Row + start));
        if (matchesText(Row + start, length))
            return true;
        start += length + 1;
    }
    return false;
}
