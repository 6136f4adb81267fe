#pragma once

#include "text/LikePattern.h"

#include <QString>

#include <string>

// A text typed into the search as the search tests a contact's folded texts
// with it: found where the Like pattern is (LikePattern), and, when the text
// is a phone number, also where a number of the texts holds its digits
// (PhoneDigits).
class SearchText
{
public:
    explicit SearchText(const QString& Typed);

    const LikePattern& Like() const { return like_; }
    // The digits the number typed looks for; empty when the text is no number.
    const std::string& Digits() const { return digits_; }

private:
    LikePattern like_;
    std::string digits_;
};
