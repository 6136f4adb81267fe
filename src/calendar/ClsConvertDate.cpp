#include "calendar/ClsConvertDate.h"

namespace {

const QString NoDate = QStringLiteral("  /  /  ");

// "04" from 4: the last two characters of the value plus 100.
QString twoDigits(int value)
{
    return QString::number(value + 100).right(2);
}

} // namespace

QString ClsConvertDate::Mi2Sh(const QDate& MiDate, bool TwoDigits)
{
    if (!MiDate.isValid())
        return NoDate;
    const int y = MiDate.year();
    LeapShift = 0;
    PostLeapShift = 0;
    CommonYear = 0;
    if (y == 0)
        return NoDate;
    if (y >= 0 && y <= 1995) {
        if (y % 4 != 0)
            CommonYear = 1;
    } else if (y >= 1996 && y <= 9999) {
        switch (y % 4) {
        case 0: LeapShift = 1; break;
        case 1: PostLeapShift = 1; break;
        default: CommonYear = 1; break;
        }
    }
    return Mi2ShCalc(MiDate, TwoDigits);
}

QString ClsConvertDate::Mi2ShCalc(const QDate& MiDate, bool TwoDigits) const
{
    const int y = MiDate.year();
    const int m = MiDate.month();
    const int d = MiDate.day();
    const int L = LeapShift;
    const int A = PostLeapShift;
    const int N = CommonYear;

    const int jYear = (m > 3 || (m == 3 && d > 20 - L)) ? y - 621 : y - 622;

    // Per Gregorian month: the boundary, its shift, and for the earlier and
    // later Jalali month the month number and the offset added to the day.
    struct Row { int boundary, shift, earlyMonth, earlyOffset, lateMonth, lateOffset; };
    const Row rows[12] = {
        {20, A, 10, 10 + A, 11, -20 + A},
        {19, A, 11, 11 + A, 12, -19 + A},
        {20, L, 12, 10 - N, 1, -20 + L},
        {20, L, 1, 11 + L, 2, -20 + L},
        {21, L, 2, 10 + L, 3, -21 + L},
        {21, L, 3, 10 + L, 4, -21 + L},
        {22, L, 4, 9 + L, 5, -22 + L},
        {22, L, 5, 9 + L, 6, -22 + L},
        {22, L, 6, 9 + L, 7, -22 + L},
        {22, L, 7, 8 + L, 8, -22 + L},
        {21, L, 8, 9 + L, 9, -21 + L},
        {21, L, 9, 9 + L, 10, -21 + L},
    };
    const Row& row = rows[m - 1];
    const bool later = d > row.boundary - row.shift;
    const int jMonth = later ? row.lateMonth : row.earlyMonth;
    const int jDay = d + (later ? row.lateOffset : row.earlyOffset);

    QString year = QString::number(jYear);
    if (TwoDigits)
        year = year.right(2);
    return year + QLatin1Char('/') + twoDigits(jMonth) + QLatin1Char('/') + twoDigits(jDay);
}

QDate ClsConvertDate::Sh2Mi(int Year, int Month, int Day)
{
    if (Year < 1 || Month < 1 || Month > 12 || Day < 1 || Day > 31)
        return {};
    // Farvardin 1 falls on 20 or 21 March and the first six months have 31
    // days, the rest 30: counted from 21 March the day is at most a day or
    // two off, and the rule itself says which day it is.
    const int dayOfYear = (Month <= 6 ? (Month - 1) * 31 : 186 + (Month - 7) * 30) + Day - 1;
    const QDate estimate = QDate(Year + 621, 3, 21).addDays(dayOfYear);
    const QString wanted =
        QString::number(Year) + QLatin1Char('/') + twoDigits(Month) + QLatin1Char('/') + twoDigits(Day);
    for (const int shift : {0, -1, 1, -2, 2}) {
        const QDate day = estimate.addDays(shift);
        if (Mi2Sh(day, false) == wanted)
            return day;
    }
    return {};
}
