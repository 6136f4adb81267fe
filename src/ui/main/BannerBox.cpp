/*
 * A widget that paints one prepared right-to-left, unwrapped line at a twip position held in x_
 * and y_. Draw sets the position and asks for a repaint, and paintEvent converts it to pixels.
 */
#include "ui/main/BannerBox.h"

#include "ui/common/Twips.h"

#include <QMouseEvent>
#include <QPainter>

BannerBox::BannerBox(QWidget* parent)
    : QWidget(parent)
{
    text_.setPerformanceHint(QStaticText::AggressiveCaching);
    text_.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    text_.setTextOption(option);
}

int BannerBox::MessageWidth(const QString& Message) const
{
    // A 120-pixel advance becomes 120 × PerPixel twips, rounded to an integer.
    return qRound(fontMetrics().horizontalAdvance(Message) * qreal(Twips::PerPixel));
}

void BannerBox::Draw(const QString& Message, int X, int Y)
{
    // Only a new message resets the text, so an unchanged one keeps its prepared layout between
    // ticks.
    if (text_.text() != Message)
        text_.setText(Message);
    x_ = X;
    y_ = Y;
    update();
}

void BannerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // The text is laid out once; each tick only moves it.
    painter.drawStaticText(QPointF(x_ / qreal(Twips::PerPixel), y_ / qreal(Twips::PerPixel)), text_);
}

void BannerBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only when the left button is released inside the box.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
