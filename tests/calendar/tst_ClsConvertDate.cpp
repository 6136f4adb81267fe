/*
 * Tests ClsConvertDate in both directions. Mi2Sh turns a QDate into a Jalali "year/month/day"
 * string with two-digit month and day, and optionally a two-digit year. Sh2Mi turns Jalali year,
 * month and day back into a QDate, or an invalid QDate for a day that does not exist. Fixed rows
 * cover the leap-year edges. Two sweeps check every day against Qt's Jalali calendar from 1961 to
 * 2028, and the round trip from 1900 to 2100.
 */
#include "calendar/ClsConvertDate.h"

#include <QCalendar>
#include <QTest>

class TstClsConvertDate : public QObject
{
    Q_OBJECT

private slots:
    void knownDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("twoDigits");
        QTest::addColumn<QString>("jalali");
        QTest::newRow("ordinary day") << QDate(2011, 5, 25) << false << "1390/03/04";
        // Same day as the row above, with only the year's last two digits: 1390 becomes 90.
        QTest::newRow("two-digit year") << QDate(2011, 5, 25) << true << "90/03/04";
        QTest::newRow("last day before leap new year") << QDate(2000, 3, 19) << false << "1378/12/29";
        // Year 1379 starts on 20 March 2000, while 1380 starts on 21 March 2001, because 1379 ends
        // with an Esfand 30.
        QTest::newRow("leap new year") << QDate(2000, 3, 20) << false << "1379/01/01";
        QTest::newRow("after leap, January") << QDate(2001, 1, 19) << false << "1379/10/30";
        QTest::newRow("after leap, Bahman") << QDate(2001, 1, 20) << false << "1379/11/01";
        QTest::newRow("Esfand 30") << QDate(2001, 3, 20) << false << "1379/12/30";
        QTest::newRow("new year after leap") << QDate(2001, 3, 21) << false << "1380/01/01";
        QTest::newRow("1996 new year") << QDate(1996, 3, 20) << false << "1375/01/01";
        QTest::newRow("1995 new year") << QDate(1995, 3, 21) << false << "1374/01/01";
        QTest::newRow("end of 2010") << QDate(2010, 12, 31) << false << "1389/10/10";
        QTest::newRow("start of 2011") << QDate(2011, 1, 1) << false << "1389/10/11";
        // Outside 1961 to 2028, these expected strings are the rule's own output, which the row
        // names mark as drifting from the official calendar.
        QTest::newRow("drift before 1961") << QDate(1960, 1, 1) << false << "1338/10/11";
        QTest::newRow("drift after 2028") << QDate(2029, 3, 20) << false << "1407/12/30";
        // An invalid date gives spaces in place of every digit, whatever the year width.
        QTest::newRow("no date") << QDate() << false << "  /  /  ";
        QTest::newRow("no date, two digits") << QDate() << true << "  /  /  ";
    }
    void knownDates()
    {
        QFETCH(QDate, date);
        QFETCH(bool, twoDigits);
        QFETCH(QString, jalali);
        QCOMPARE(ClsConvertDate().Mi2Sh(date, twoDigits), jalali);
    }

    // The fixed rule gives the official date on every day of 1961 to 2028.
    void agreesWithTheOfficialCalendarFrom1961To2028()
    {
        const QCalendar official(QCalendar::System::Jalali);
        ClsConvertDate converter;
        QStringList disagreements;
        // Walks about 24,800 days, 68 years of roughly 365.25 days each.
        for (QDate day(1961, 1, 1); day <= QDate(2028, 12, 31); day = day.addDays(1)) {
            const QCalendar::YearMonthDay ymd = official.partsFromDate(day);
            // Formats like Mi2Sh: year unpadded, month and day zero-padded to two digits, so
            // Khordad 4 of 1390 becomes 1390/03/04.
            const QString expected = QStringLiteral("%1/%2/%3")
                                         .arg(ymd.year)
                                         .arg(ymd.month, 2, 10, QLatin1Char('0'))
                                         .arg(ymd.day, 2, 10, QLatin1Char('0'));
            const QString actual = converter.Mi2Sh(day, false);
            if (actual != expected)
                disagreements << day.toString(Qt::ISODate) + QStringLiteral(": ") + actual + QStringLiteral(" vs ")
                        + expected;
        }
        // Only the first 20 disagreements go into the failure message.
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 20).join(QLatin1Char('\n'))));
    }

    void backToGregorian_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("date");
        QTest::newRow("ordinary day") << 1370 << 5 << 12 << QDate(1991, 8, 3);
        QTest::newRow("Farvardin 1") << 1390 << 1 << 1 << QDate(2011, 3, 21);
        QTest::newRow("Farvardin 1 on 20 March") << 1379 << 1 << 1 << QDate(2000, 3, 20);
        QTest::newRow("Esfand 30 of a leap year") << 1379 << 12 << 30 << QDate(2001, 3, 20);
        QTest::newRow("Esfand 30 before a leap February") << 1370 << 12 << 30 << QDate(1992, 3, 20);
        QTest::newRow("Dey, next Gregorian year") << 1389 << 10 << 11 << QDate(2011, 1, 1);
        // In this rule 1378 is a common year, so Esfand 30 does not exist and the result is
        // invalid. The rows below likewise give an invalid QDate for out-of-range months, days and
        // year 0.
        QTest::newRow("Esfand 30 of a common year") << 1378 << 12 << 30 << QDate();
        QTest::newRow("Mehr 31") << 1370 << 7 << 31 << QDate();
        QTest::newRow("Shahrivar 32") << 1370 << 6 << 32 << QDate();
        QTest::newRow("month 13") << 1370 << 13 << 1 << QDate();
        QTest::newRow("month 0") << 1370 << 0 << 1 << QDate();
        QTest::newRow("day 0") << 1370 << 1 << 0 << QDate();
        QTest::newRow("year 0") << 0 << 1 << 1 << QDate();
    }
    void backToGregorian()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, date);
        QCOMPARE(ClsConvertDate().Sh2Mi(year, month, day), date);
    }

    // Every day converted to Jalali and back is the same day, where the rule
    // drifts from the official calendar too.
    void backAndForthFrom1900To2100()
    {
        ClsConvertDate converter;
        QStringList lost;
        for (QDate day(1900, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
            const QStringList parts = converter.Mi2Sh(day, false).split(QLatin1Char('/'));
            // The indexing relies on Mi2Sh always giving three slash-separated parts for the days
            // of this range.
            const QDate back = converter.Sh2Mi(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
            if (back != day)
                lost << day.toString(Qt::ISODate) + QStringLiteral(" -> ") + parts.join(QLatin1Char('/'))
                        + QStringLiteral(" -> ") + back.toString(Qt::ISODate);
        }
        QVERIFY2(lost.isEmpty(), qPrintable(lost.mid(0, 20).join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TstClsConvertDate)
#include "tst_ClsConvertDate.moc"
