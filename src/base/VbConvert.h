#pragma once

#include <QString>

// Number conversions with the rules of the program's settings values.

// The text as a 16-bit whole number: surrounding blanks are ignored and a
// fraction is rounded half to even. A text that is empty or not a number
// throws Failure 13 "Type mismatch"; one outside -32768..32767 throws
// Failure 6 "Overflow".
int CInt(const QString& Text);
