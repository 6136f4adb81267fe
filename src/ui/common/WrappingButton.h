#pragma once

#include <QPushButton>

// A push button whose caption breaks into lines when it is wider than the
// button, as a long caption in a narrow fixed-size button needs.
class WrappingButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
