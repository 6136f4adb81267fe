/*
 * Turns a left-button release that lands inside the label into the clicked signal, then passes the
 * event on to QLabel.
 */
#include "ui/main/HotSpot.h"

#include <QMouseEvent>

HotSpot::HotSpot(QWidget* parent)
    : QLabel(parent)
{
}

void HotSpot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
