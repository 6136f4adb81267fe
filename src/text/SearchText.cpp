/*
 * Pairs the typed text's Like pattern with its fold's phone digits.
 */
#include "text/SearchText.h"

#include "text/PhoneDigits.h"
#include "text/SearchFold.h"

SearchText::SearchText(const QString& Typed) : like_(Typed), digits_(PhoneDigits::Typed(SearchFold::Fold(Typed))) {}
