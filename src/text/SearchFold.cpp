/*
 * Decodes UTF-8 by hand, passes each code point through foldCodePoint and writes the result back,
 * copying the source bytes when the fold leaves it alone. FoldsTo and Dropped invert foldCodePoint
 * by trying every code point from 1 up to FoldedBelow, so each change foldCodePoint makes must
 * stay below that bound.
 */
#include "text/SearchFold.h"

namespace {

// No code point has this value, so it never clashes with a real fold result.
constexpr char32_t DroppedCode = 0xFFFFFFFF;

// Every code point the fold changes lies below this one.
constexpr char32_t FoldedBelow = 0x2100;

char32_t foldCodePoint(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + (U'a' - U'A');
    if (c < 0x80)
        return c;
    // For example U+06F5, the Persian five, becomes "5".
    if (c >= 0x06F0 && c <= 0x06F9) // Persian digits
        return U'0' + (c - 0x06F0);
    if (c >= 0x0660 && c <= 0x0669) // Arabic-Indic digits
        return U'0' + (c - 0x0660);
    if ((c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x200C) // vowel marks, superscript Alef, ZWNJ
        return DroppedCode;
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) // direction embeddings, overrides, isolates
        return DroppedCode;
    switch (c) {
    case 0x064A: // Arabic Yeh
    case 0x0649: // Alef Maksura
        return 0x06CC;
    case 0x0643: // Arabic Kaf
        return 0x06A9;
    case 0x0629: // Teh Marbuta
    case 0x06C0: // Heh with Yeh above
        return 0x0647;
    case 0x0622: // Alef with Madda above
    case 0x0623: // Alef with Hamza above
    case 0x0625: // Alef with Hamza below
    case 0x0671: // Alef Wasla
        return 0x0627;
    default:
        return c;
    }
}

// Only changed values reach here, each ASCII or a two-byte letter from a two-byte source, so
// output never grows: Arabic Yeh D9 8A becomes Persian Yeh DB 8C.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

void SearchFold::Append(std::string& Out, const char* Text, std::size_t Size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(Text);
    std::size_t i = 0;
    while (i < Size) {
        const unsigned char b = s[i];
        if (b == 0) { // a NUL inside a value hides nothing after it
            ++i;
            continue;
        }
        if (b < 0x80) {
            Out.push_back(char(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b));
            ++i;
            continue;
        }
        // The length of the sequence; a byte that starts none is kept as it is.
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // A stray continuation byte, or a sequence cut off at the end, is copied alone, one byte
        // at a time.
        if (length == 1 || i + length > Size) {
            Out.push_back(char(b));
            ++i;
            continue;
        }
        char32_t c = length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // On a bad continuation byte only the lead is kept and the scan moves on by one, so the
        // following bytes are judged afresh.
        if (!valid) {
            Out.push_back(char(b));
            ++i;
            continue;
        }
        const char32_t folded = foldCodePoint(c);
        // Copying the source bytes keeps unchanged text exactly as it was.
        if (folded == c)
            Out.append(Text + i, length);
        else if (folded != DroppedCode)
            appendUtf8(Out, folded);
        i += length;
    }
}

std::string SearchFold::Fold(const QString& Text)
{
    const QByteArray utf8 = Text.toUtf8();
    std::string folded;
    // The fold is never longer than its input, so this one reservation is enough.
    folded.reserve(std::size_t(utf8.size()));
    Append(folded, utf8.constData(), std::size_t(utf8.size()));
    return folded;
}

std::vector<char32_t> SearchFold::FoldsTo(char32_t C)
{
    std::vector<char32_t> found;
    // C comes first when it folds to itself, then the rest in rising order: FoldsTo(U+06CC) gives
    // U+06CC, U+0649, U+064A, and FoldsTo(U+064A) is empty.
    if (foldCodePoint(C) == C)
        found.push_back(C);
    for (char32_t c = 1; c < FoldedBelow; ++c)
        if (c != C && foldCodePoint(c) == C)
            found.push_back(c);
    return found;
}

std::vector<char32_t> SearchFold::Dropped()
{
    std::vector<char32_t> dropped;
    // Starting at 1 leaves out NUL, which Append drops on its own.
    for (char32_t c = 1; c < FoldedBelow; ++c)
        if (foldCodePoint(c) == DroppedCode)
            dropped.push_back(c);
    return dropped;
}

QString SearchFold::FoldText(const QString& Text)
{
    const std::string folded = Fold(Text);
    return QString::fromUtf8(folded.data(), qsizetype(folded.size()));
}
