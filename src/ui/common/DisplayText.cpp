#include "ui/common/DisplayText.h"

namespace {

bool steersDirection(char16_t c)
{
    return (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069');
}

} // namespace

QString DisplayText(const QString& Value)
{
    QString shown = Value;
    for (QChar& c : shown) {
        if (steersDirection(c.unicode()))
            c = QChar(u'\uFFFD');
        else if (c.isNull())
            c = QChar(u'\u2400');
    }
    return shown;
}
