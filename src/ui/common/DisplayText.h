#pragma once

#include <QString>

// The form in which a stored value is shown on screen and read by a screen
// reader. A value always reads as its own characters in their stored order:
// the characters that would steer the direction of what follows them (the
// embeddings, overrides and isolates U+202A to U+202E and U+2066 to U+2069)
// show as the mark "�", so that none can reverse the value or reach past it,
// and a NUL shows as "␀", so that nothing after it is lost. Every other
// character is shown as it is.
QString DisplayText(const QString& Value);
