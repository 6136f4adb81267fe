/*
 * Parses settings text as a 16-bit integer: nearbyint rounds 2.5 to 2, and unparsable or
 * out-of-range text throws Failure.
 */
#include "base/VbConvert.h"

#include "base/Failure.h"

#include <cmath>

int CInt(const QString& Text)
{
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok)
        throw Failure(13, QStringLiteral("Type mismatch"));
    const double rounded = std::nearbyint(value);
    if (rounded < -32768 || rounded > 32767)
        throw Failure(6, QStringLiteral("Overflow"));
    return int(rounded);
}
