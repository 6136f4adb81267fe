/*
 * Builds fonts for the windows. Font gives Qt an ordered family list, starting with the designed
 * family. DialogFont starts from the application font and switches to Tahoma only when the font
 * database lists it. Both set the size as a fractional point size, such as 8.25.
 */
#include "ui/common/PersianFonts.h"

#include <QApplication>
#include <QFontDatabase>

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

QFont DialogFont(qreal PointSize, bool Bold)
{
    QFont font = QApplication::font();
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSizeF(PointSize);
    font.setBold(Bold);
    return font;
}

} // namespace PersianFonts
