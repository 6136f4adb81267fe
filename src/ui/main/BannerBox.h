#pragma once

#include <QStaticText>
#include <QWidget>

// The box of the scrolling banner: draws one message at a horizontal position
// given in twips, over whatever lies behind the box, clipped to the box.
class BannerBox : public QWidget
{
    Q_OBJECT

public:
    explicit BannerBox(QWidget* parent = nullptr);

    // The message's width in the box's font, in twips.
    int MessageWidth(const QString& Message) const;
    // Shows Message with its left edge at X twips from the box's left edge
    // and its top at Y twips.
    void Draw(const QString& Message, int X, int Y);

    QString Message() const { return text_.text(); }
    int MessageX() const { return x_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStaticText text_;
    int x_ = 0;
    int y_ = 0;
};
