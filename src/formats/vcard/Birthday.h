#pragma once

#include <QString>

// A birthday as the phone book keeps it and as a vCard carries it. The field
// holds the Jalali date, "1370/05/12", or month and day alone, "05/12", when
// the year was left out; the vCard's BDAY holds the Gregorian date. Month and
// day alone stand for the Jalali year 1370, whose 366 days fall on the 366
// days of a Gregorian year (1991/1992, with 29 February), so they convert
// both ways without loss. A value that is no date goes either way unchanged:
// nothing a person typed is lost.
namespace Birthday {

// How a BDAY writes a date: "1991-08-03" (vCard 3.0) or "19910803" (vCard
// 4.0, which has no dashes in a full date).
enum class Form { Extended, Basic };

// A BDAY as phones and mail programs write it ("1991-08-03", "19910803",
// "1991-08-03T00:00:00Z", "--0803", "--08-03", and Apple's year 1604 for a
// year left out) as the field's text: "1370/05/12", or "05/12".
QString FromVCard(const QString& Value);

// The field's text (digits of any script, a month or day of one digit) as a
// BDAY: "1370/05/12" is "1991-08-03" or "19910803", "05/12" is "--0803".
QString ToVCard(const QString& Text, Form Written);

} // namespace Birthday
