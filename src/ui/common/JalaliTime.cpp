/*
 * Converts to local time, then writes the Jalali date from ClsConvertDate and a 24-hour clock.
 */
#include "ui/common/JalaliTime.h"

#include "calendar/ClsConvertDate.h"

QString JalaliTime(const QDateTime& Moment)
{
    const QDateTime local = Moment.toLocalTime();
    return ClsConvertDate().Mi2Sh(local.date(), false) + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm"));
}
