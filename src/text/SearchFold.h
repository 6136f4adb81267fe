#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

// The form in which the search compares texts. Latin capitals become small
// letters (as the engine's Like does), and the spellings a Persian user cannot
// tell apart are made one: Arabic Yeh and Alef Maksura become Persian Yeh,
// Arabic Kaf becomes Keheh, Teh Marbuta and Heh with Yeh above become Heh,
// Alef with Hamza or Madda and Alef Wasla become plain Alef, and Persian and
// Arabic-Indic digits become Latin digits. The zero-width non-joiner, the
// Arabic vowel marks, the direction controls (embeddings, overrides and
// isolates) and NUL are dropped. Texts are UTF-8; the fold of a text never
// holds more bytes than the text, and "%" and "_" stay as they are.
class SearchFold
{
public:
    // Goes up with every change to what the fold gives, so that texts folded
    // before (the search's cache file) are folded again.
    static constexpr unsigned Version = 1;

    // Appends the fold of the Size bytes at Text to Out.
    static void Append(std::string& Out, const char* Text, std::size_t Size);
    static std::string Fold(const QString& Text);
    static QString FoldText(const QString& Text);

    // The code points whose fold is C (C itself among them when it folds to
    // itself), for a search that must widen a folded text again (the server's
    // search statement); empty when C is never the fold of anything.
    static std::vector<char32_t> FoldsTo(char32_t C);
    // The code points the fold drops (NUL aside).
    static std::vector<char32_t> Dropped();
};
