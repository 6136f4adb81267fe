#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

// A search text as the search statement tests it: found anywhere inside a
// text, "%" standing for any run of characters and "_" for any one character,
// both compared in their folded form (SearchFold).
class LikePattern
{
public:
    explicit LikePattern(const QString& SearchText);

    // True when some text of the row holds the pattern. A row is its texts
    // back to back, each ended by a NUL byte; a text without value is left out.
    bool MatchesRow(const char* Row, std::size_t Size) const;

    // True when a row matches exactly when its bytes contain Literal().
    bool Plain() const { return plain_; }
    // The longest run of the pattern without wildcards: every matching row
    // holds it (empty when the pattern has none).
    const std::string& Literal() const { return literal_; }
    // Every run without wildcards, each of which a matching row holds.
    const std::vector<std::string>& Runs() const { return runs_; }

private:
    bool matchesText(const char* text, std::size_t size) const;

    std::vector<std::string> segments_; // the pieces between "%", none empty
    std::vector<std::string> runs_;
    std::string literal_;
    bool plain_ = false;
};
