#pragma once

#include <QWidget>

class QLabel;

// A small window with today's Jalali date: what the program shows until the
// main window takes its place.
class FrmToday : public QWidget
{
    Q_OBJECT

public:
    explicit FrmToday(QWidget* parent = nullptr);

private:
    QLabel* LblDate;
};
