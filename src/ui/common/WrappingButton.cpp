/*
 * Paints a push button normally when its caption fits inside the width minus half the style's
 * button margin on each side. Otherwise it draws the button without text and writes the caption
 * word-wrapped and centred in that narrower rectangle, keeping its mnemonic and its enabled or
 * disabled colour.
 */
#include "ui/common/WrappingButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void WrappingButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
    const QRect textRect = rect().adjusted(margin, 0, -margin, 0);
    if (fontMetrics().horizontalAdvance(option.text) <= textRect.width()) {
        QPushButton::paintEvent(event);
        return;
    }
    const QString caption = option.text;
    option.text.clear();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
                         caption, QPalette::ButtonText);
}
