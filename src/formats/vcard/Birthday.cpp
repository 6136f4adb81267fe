#include "formats/vcard/Birthday.h"

#include "calendar/ClsConvertDate.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// The Jalali year that month and day alone stand for: a leap year, running
// from 21 March 1991 to 20 March 1992, which holds 29 February.
constexpr int YearlessJalali = 1370;
// Apple writes a birthday without its year in the year 1604.
constexpr int AppleNoYear = 1604;
// The first Gregorian year whose Jalali year has four digits.
constexpr int FirstYear = 1622;

// The day of Month and Day in the year that month and day alone stand for.
QDate yearlessDay(ClsConvertDate& converter, int month, int day)
{
    const QDate start = converter.Sh2Mi(YearlessJalali, 1, 1);
    const QDate date(start.year(), month, day);
    return date.isValid() && date >= start ? date : QDate(start.year() + 1, month, day);
}

} // namespace

QString Birthday::FromVCard(const QString& Value)
{
    // A date with or without dashes, with a time after it, or month and day alone.
    static const QRegularExpression full(
        QStringLiteral("^([0-9]{4})(-?)([0-9]{2})\\2([0-9]{2})(T[0-9:.,]+(Z|[+-][0-9:]+)?)?$"));
    static const QRegularExpression yearless(QStringLiteral("^--([0-9]{2})-?([0-9]{2})$"));
    const QString value = Value.trimmed();
    int year = 0;
    int month = 0;
    int day = 0;
    if (const QRegularExpressionMatch date = full.match(value); date.hasMatch()) {
        year = date.captured(1).toInt();
        month = date.captured(3).toInt();
        day = date.captured(4).toInt();
    } else if (const QRegularExpressionMatch date = yearless.match(value); date.hasMatch()) {
        month = date.captured(1).toInt();
        day = date.captured(2).toInt();
    } else {
        return Value;
    }
    ClsConvertDate converter;
    if (year == 0 || year == AppleNoYear) {
        const QDate date = yearlessDay(converter, month, day);
        return date.isValid() ? converter.Mi2Sh(date, false).mid(5) : Value;
    }
    const QDate date(year, month, day);
    return date.isValid() && year >= FirstYear ? converter.Mi2Sh(date, false) : Value;
}

QString Birthday::ToVCard(const QString& Text, Form Written)
{
    static const QRegularExpression jalali(QStringLiteral("^(?:([1-9][0-9]{3})/)?([0-9]{1,2})/([0-9]{1,2})$"));
    QString text = Text.trimmed();
    for (QChar& c : text)
        if (c.isDigit())
            c = QChar(u'0' + c.digitValue());
    const QRegularExpressionMatch parts = jalali.match(text);
    if (!parts.hasMatch())
        return Text;
    const bool yearless = parts.captured(1).isEmpty();
    const QDate date = ClsConvertDate().Sh2Mi(yearless ? YearlessJalali : parts.captured(1).toInt(),
                                              parts.captured(2).toInt(), parts.captured(3).toInt());
    if (!date.isValid())
        return Text;
    if (yearless)
        return date.toString(QStringLiteral("--MMdd"));
    return date.toString(Written == Form::Basic ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"));
}
