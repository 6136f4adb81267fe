#include "ui/common/DisplayText.h"

namespace {

bool steersDirection(char16_t c)
{
    return (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069');
}

} // namespace

QString DisplayText(const QString& Value)
{
    // A value without such characters is given back as it is, uncopied.
    QString shown = Value;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (steersDirection(c.unicode()))
            shown[i] = QChar(u'\uFFFD');
        else if (c.isNull())
            shown[i] = QChar(u'\u2400');
    }
    return shown;
}
