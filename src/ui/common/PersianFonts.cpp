#include "ui/common/PersianFonts.h"

namespace PersianFonts {

QStringList Families(const QString& Designed)
{
    return {Designed,
            QStringLiteral("Homa"),
            QStringLiteral("Nazli"),
            QStringLiteral("Noto Sans Arabic"),
            QStringLiteral("Noto Naskh Arabic"),
            QStringLiteral("Vazirmatn")};
}

QFont Font(const QString& Designed, qreal PointSize, bool Bold)
{
    QFont font;
    font.setFamilies(Families(Designed));
    font.setPointSizeF(PointSize);
    font.setBold(Bold);
    return font;
}

} // namespace PersianFonts
