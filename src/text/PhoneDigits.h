#pragma once

#include <functional>
#include <string>
#include <string_view>

// A phone number is found however it was written. In a folded text
// (SearchFold: every digit already Latin), a number is a run of digits and
// separators (space, "-", ".", "/", "(", ")", "+"); its digits are the run
// without the separators. A text typed into the search that is only a number
// finds every number whose digits hold its digits: "0912 345 6789",
// "0912-345-6789" and "09123456789" are one number, and "912345" is inside it.
//
// An Iranian number written with its country code, "+98 912…" or
// "0098 912…", is also that number in its national form, "0912…"; a typed
// number with the country code looks for the national form, so that each
// form finds the others. A "98" with neither "+" nor "00" before it is not
// taken for the country code: it begins many other numbers. Other countries'
// numbers are found by their digits.
class PhoneDigits
{
public:
    // The separators a number may hold between its digits.
    static constexpr std::string_view Separators = " -./()+";
    // Iran's country code, written after "+" or "00".
    static constexpr std::string_view CountryCode = "98";

    // The digits a folded typed text looks for when it is a number (only
    // digits and separators, a digit among them), in the national form when
    // it has the country code; empty when it is no number.
    static std::string Typed(std::string_view Folded);

    // Appends the digits of each number of the folded texts (each ended by a
    // NUL byte), and after them the national form of a number with the
    // country code; each ended by a NUL byte.
    static void AppendNumbers(std::string& Out, std::string_view Folded);

    // True when a number of the folded texts holds the digits (not empty).
    static bool Holds(std::string_view Folded, std::string_view Digits);

    // Calls Visit for each number of the folded texts with its digits in the
    // one form in which two numbers are the same number (the national form of
    // a number with the country code, else its digits) and the number as
    // written, from its first digit to its last.
    using NumberVisit = std::function<void(std::string_view Digits, std::string_view Written)>;
    static void ForEachNumber(std::string_view Folded, const NumberVisit& Visit);
};
