#pragma once

#include <QDateTime>
#include <QString>

// A moment as the program shows it: its local Jalali date and time,
// "1403/05/12 14:30".
QString JalaliTime(const QDateTime& Moment);
