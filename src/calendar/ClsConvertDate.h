#pragma once

#include <QDate>
#include <QString>

// Gregorian to Jalali conversion by a fixed rule: each Gregorian month maps
// onto the two Jalali months it overlaps, with fixed day boundaries corrected
// by a four-year leap rule. Official dates from 1961 to 2028; drifts outside.
// Jalali to Gregorian is the same rule read backwards, so a date converted
// there and back is the date it was.
class ClsConvertDate
{
public:
    // "1390/03/04", or "90/03/04" with TwoDigits; "  /  /  " for no date.
    QString Mi2Sh(const QDate& MiDate, bool TwoDigits);
    // The Gregorian day that Mi2Sh writes as Year/Month/Day (a four-digit
    // year); no date when the rule gives that Jalali date to no day (month 13,
    // Mehr 31, Esfand 30 of a common year).
    QDate Sh2Mi(int Year, int Month, int Day);

private:
    QString Mi2ShCalc(const QDate& MiDate, bool TwoDigits) const;

    int LeapShift = 0;     // March to December of a year divisible by 4 (from 1996)
    int PostLeapShift = 0; // January and February of the year after (from 1996)
    int CommonYear = 0;    // the Esfand days of March in a common year
};
