#pragma once

#include <QLabel>

// A label the user clicks: the window's hot spots (hide, settings, web site,
// support, export). Most have no text of their own and lie over a part of the
// window's picture.
class HotSpot : public QLabel
{
    Q_OBJECT

public:
    explicit HotSpot(QWidget* parent = nullptr);

signals:
    // The left button released over the spot.
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
