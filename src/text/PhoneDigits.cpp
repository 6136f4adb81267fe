/*
 * Finds phone numbers in folded text through one scanner, forEachNumber, which each public method
 * runs, and nationalForm, which rewrites a number written with the country code to start with "0".
 * Typed gives what a search looks for, AppendNumbers and Holds match it within a contact's
 * numbers, and ForEachNumber gives each number in one comparable form.
 */
#include "text/PhoneDigits.h"

#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSeparator(char c)
{
    return c != '\0' && PhoneDigits::Separators.find(c) != std::string_view::npos;
}

bool inNumber(char c)
{
    return isDigit(c) || isSeparator(c);
}

// Calls visit(digits, plus, written) for each number of the folded texts: its
// digits, whether a "+" comes before the first, and the number as written from
// its first digit to its last.
template <class Visit>
void forEachNumber(std::string_view folded, Visit visit)
{
    std::string digits;
    std::size_t i = 0;
    while (i < folded.size()) {
        // Text outside numbers is skipped; each run of digits and separators becomes one number.
        if (!inNumber(folded[i])) {
            ++i;
            continue;
        }
        digits.clear();
        bool plus = false;
        std::size_t first = 0;
        std::size_t last = 0;
        for (; i < folded.size() && inNumber(folded[i]); ++i) {
            if (isDigit(folded[i])) {
                if (digits.empty())
                    first = i;
                last = i;
                digits.push_back(folded[i]);
            } else {
                // A "+" counts only before the first digit: in "tel: +98 (912) 345", plus is true,
                // digits are "98912345" and written is "98 (912) 345".
                plus = plus || (folded[i] == '+' && digits.empty());
            }
        }
        // A run of separators alone, such as " - ", gives no number.
        if (!digits.empty())
            visit(std::string_view(digits), plus, folded.substr(first, last + 1 - first));
    }
}

// The national form of a number's digits ("0" in place of the country code
// written after "+" or "00"); empty when it has no country code.
std::string nationalForm(std::string_view digits, bool plus)
{
    const std::string_view code = PhoneDigits::CountryCode;
    if (plus && digits.substr(0, code.size()) == code)
        return '0' + std::string(digits.substr(code.size()));
    // Without a plus only a leading "00" marks the code: "0098912" gives "0912", while "98912"
    // gives empty.
    if (digits.substr(0, 2) == "00" && digits.substr(2, code.size()) == code)
        return '0' + std::string(digits.substr(2 + code.size()));
    return {};
}

} // namespace

std::string PhoneDigits::Typed(std::string_view Folded)
{
    std::string found;
    // Any other character means no number; once the loop passes, the whole text is one run, so
    // found is that run's form.
    for (const char c : Folded)
        if (!inNumber(c))
            return found;
    forEachNumber(Folded, [&](std::string_view digits, bool plus, std::string_view) {
        found = nationalForm(digits, plus);
        if (found.empty())
            found = digits;
    });
    return found;
}

void PhoneDigits::AppendNumbers(std::string& Out, std::string_view Folded)
{
    forEachNumber(Folded, [&](std::string_view digits, bool plus, std::string_view) {
        Out.append(digits);
        // The NUL after each form stops Holds from matching digits that straddle two numbers or
        // both forms of one.
        Out.push_back('\0');
        const std::string national = nationalForm(digits, plus);
        if (!national.empty()) {
            Out.append(national);
            Out.push_back('\0');
        }
    });
}

bool PhoneDigits::Holds(std::string_view Folded, std::string_view Digits)
{
    std::string numbers;
    AppendNumbers(numbers, Folded);
    return memmem(numbers.data(), numbers.size(), Digits.data(), Digits.size()) != nullptr;
}

void PhoneDigits::ForEachNumber(std::string_view Folded, const NumberVisit& Visit)
{
    forEachNumber(Folded, [&](std::string_view digits, bool plus, std::string_view written) {
        const std::string national = nationalForm(digits, plus);
        Visit(national.empty() ? digits : std::string_view(national), written);
    });
}
