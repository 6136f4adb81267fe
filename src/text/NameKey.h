#pragma once

#include <QString>

#include <string>
#include <string_view>

// The form in which two names are taken for one person's: folded as the
// search folds them (SearchFold: Arabic and Persian Yeh and Kaf made one, the
// zero-width non-joiner and the vowel marks dropped, Latin letters small),
// with every space dropped too, so that «علي رضايي», «علی رضایی» and
// «علی‌رضایی» have one key. A name of spaces alone has the empty key, which
// is no one's.
namespace NameKey {

std::string Of(const QString& Name);
// The key of a name folded already.
std::string OfFolded(std::string_view Folded);

} // namespace NameKey
