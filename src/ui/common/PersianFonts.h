#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Fonts of the windows. The designed family comes first; where it is missing
// (the designed fonts are Windows fonts) the fallbacks render Persian joined
// and right to left on Debian: Homa and Nazli of fonts-farsiweb, the Noto
// Arabic fonts of fonts-noto-core, and Vazirmatn where a user has it.
namespace PersianFonts {

QStringList Families(const QString& Designed);

// The designed family at that point size, with its fallbacks.
QFont Font(const QString& Designed, qreal PointSize, bool Bold = false);

// The font of the dialogs (settings, About, error dialog): Tahoma where it is
// installed, else the desktop's font, whose own fallback finds the Persian
// letters. The fallbacks above would write their Latin text small and ornate
// and need taller lines than the dialogs' fixed layouts leave.
QFont DialogFont(qreal PointSize, bool Bold = false);

} // namespace PersianFonts
