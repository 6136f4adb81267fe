/*
 * Checks that Birthday turns vCard BDAY values into the Jalali text of a contact's field, and
 * turns that text back into a BDAY value. FromVCard maps a Gregorian date, with or without dashes,
 * a time or an offset, to "yyyy/MM/dd", and a date without a year to "MM/dd". ToVCard reads typed
 * text in Latin, Persian or Arabic-Indic digits and writes it in the chosen Form. Input either
 * direction cannot read as a date comes back unchanged. A last test walks whole ranges of days
 * through both directions.
 */
#include "formats/vcard/Birthday.h"

#include <QDate>
#include <QSet>
#include <QTest>

// QTest columns and QFETCH need a registered metatype to hold a Birthday::Form value.
Q_DECLARE_METATYPE(Birthday::Form)

class TstBirthday : public QObject
{
    Q_OBJECT
private slots:
    // BDAY as phones, Google, Apple and mail programs write it; what is no
    // date comes through as it was.
    void fromVCard_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("extended") << QStringLiteral("1991-08-03") << QStringLiteral("1370/05/12");
        QTest::newRow("basic") << QStringLiteral("19910803") << QStringLiteral("1370/05/12");
        QTest::newRow("with a time in UTC") << QStringLiteral("1991-08-03T00:00:00Z") << QStringLiteral("1370/05/12");
        QTest::newRow("basic with a time") << QStringLiteral("19910803T000000Z") << QStringLiteral("1370/05/12");
        // The expected text is the Jalali form of the written date: 27 September 1987 is 5 Mehr
        // 1366.
        QTest::newRow("with a time and an offset")
            << QStringLiteral("1987-09-27T08:30:00-06:00") << QStringLiteral("1366/07/05");
        QTest::newRow("spaces around") << QStringLiteral(" 1991-08-03 ") << QStringLiteral("1370/05/12");
        // Esfand 30 exists only in a Jalali leap year, and 1379 is one.
        QTest::newRow("Jalali leap day") << QStringLiteral("2001-03-20") << QStringLiteral("1379/12/30");
        QTest::newRow("no year") << QStringLiteral("--0803") << QStringLiteral("05/12");
        QTest::newRow("no year, dashed") << QStringLiteral("--08-03") << QStringLiteral("05/12");
        // Without a year, 29 February must still map to a day (Esfand 10), and 20 March to Esfand
        // 30, so the month-days of a full 366-day year all get distinct texts.
        QTest::newRow("no year, 29 February") << QStringLiteral("--0229") << QStringLiteral("12/10");
        QTest::newRow("no year, 20 March") << QStringLiteral("--0320") << QStringLiteral("12/30");
        QTest::newRow("no year, 21 March") << QStringLiteral("--0321") << QStringLiteral("01/01");
        QTest::newRow("no year, 31 December") << QStringLiteral("--1231") << QStringLiteral("10/10");
        // The expected "05/12" shows that a year of 1604 is read as no year.
        QTest::newRow("Apple's year for none") << QStringLiteral("1604-08-03") << QStringLiteral("05/12");
        // From here on, every row is input that is not a readable date, so the expected text
        // equals the value.
        QTest::newRow("30 February") << QStringLiteral("1991-02-30") << QStringLiteral("1991-02-30");
        QTest::newRow("29 February of a common year") << QStringLiteral("1991-02-29") << QStringLiteral("1991-02-29");
        QTest::newRow("month 13, no year") << QStringLiteral("--1301") << QStringLiteral("--1301");
        QTest::newRow("year and month") << QStringLiteral("1991-08") << QStringLiteral("1991-08");
        QTest::newRow("dash on one side") << QStringLiteral("1991-0803") << QStringLiteral("1991-0803");
        QTest::newRow("a time alone after T") << QStringLiteral("1991-08-03Tnoon") << QStringLiteral("1991-08-03Tnoon");
        // Its Jalali year would be below 1000.
        QTest::newRow("year before the Jalali 1000") << QStringLiteral("1500-01-01") << QStringLiteral("1500-01-01");
        QTest::newRow("text") << QStringLiteral("circa 1800") << QStringLiteral("circa 1800");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
    }
    void fromVCard()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(Birthday::FromVCard(value), text);
    }

    // The field's text as a person types it; what is no date comes through
    // as it was, and the field's text with it.
    void toVCard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Birthday::Form>("form");
        QTest::addColumn<QString>("value");
        const Birthday::Form extended = Birthday::Form::Extended;
        const Birthday::Form basic = Birthday::Form::Basic;
        // Extended writes the date with dashes and Basic without them.
        QTest::newRow("3.0") << QStringLiteral("1370/05/12") << extended << QStringLiteral("1991-08-03");
        QTest::newRow("4.0") << QStringLiteral("1370/05/12") << basic << QStringLiteral("19910803");
        // One-digit months and days are padded to two digits in the value.
        QTest::newRow("Persian digits, one-digit month and day")
            << QStringLiteral("۱۳۷۰/۵/۱۲") << extended << QStringLiteral("1991-08-03");
        QTest::newRow("Arabic-Indic digits")
            << QStringLiteral("١٣٧٠/٠٥/١٢") << extended << QStringLiteral("1991-08-03");
        QTest::newRow("spaces around") << QStringLiteral(" 1370/05/12 ") << extended << QStringLiteral("1991-08-03");
        QTest::newRow("Esfand 30 of a leap year")
            << QStringLiteral("1379/12/30") << extended << QStringLiteral("2001-03-20");
        // A text without a year gives "--MMdd" in either form.
        QTest::newRow("no year") << QStringLiteral("05/12") << extended << QStringLiteral("--0803");
        QTest::newRow("no year, 4.0") << QStringLiteral("05/12") << basic << QStringLiteral("--0803");
        QTest::newRow("no year, Esfand 10") << QStringLiteral("12/10") << extended << QStringLiteral("--0229");
        QTest::newRow("no year, Esfand 30") << QStringLiteral("12/30") << extended << QStringLiteral("--0320");
        // 1378 is a common Jalali year, so Esfand 30 does not exist and the text is kept.
        QTest::newRow("Esfand 30 of a common year")
            << QStringLiteral("1378/12/30") << extended << QStringLiteral("1378/12/30");
        // Mehr has 30 days.
        QTest::newRow("Mehr 31") << QStringLiteral("1370/07/31") << extended << QStringLiteral("1370/07/31");
        QTest::newRow("month 13, no year") << QStringLiteral("13/01") << extended << QStringLiteral("13/01");
        QTest::newRow("two-digit year") << QStringLiteral("70/05/12") << extended << QStringLiteral("70/05/12");
        // Only slashes separate the parts, so dashes, and a Gregorian text like the next row's,
        // are not read as a Jalali date.
        QTest::newRow("dashes") << QStringLiteral("1370-05-12") << extended << QStringLiteral("1370-05-12");
        QTest::newRow("Gregorian") << QStringLiteral("1991-08-03") << extended << QStringLiteral("1991-08-03");
        QTest::newRow("text") << QStringLiteral("نمي دانم") << extended << QStringLiteral("نمي دانم");
        QTest::newRow("empty") << QStringLiteral("") << extended << QStringLiteral("");
    }
    void toVCard()
    {
        QFETCH(QString, text);
        QFETCH(Birthday::Form, form);
        QFETCH(QString, value);
        QCOMPARE(Birthday::ToVCard(text, form), value);
    }

    // Every birthday from the first Jalali year of four digits to 2100, and
    // every month and day without a year, comes back as the day it was; no
    // two days without a year share a text.
    void everyDayComesBack()
    {
        QStringList lost;
        // 1 January 1622 falls in Jalali year 1000, the first with four digits; each day must
        // survive FromVCard then ToVCard unchanged.
        for (QDate day(1622, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
            const QString value = day.toString(QStringLiteral("yyyy-MM-dd"));
            const QString back = Birthday::ToVCard(Birthday::FromVCard(value), Birthday::Form::Extended);
            if (back != value)
                lost << value + QStringLiteral(" -> ") + back;
        }
        QSet<QString> texts;
        // 1992 is a Gregorian leap year, so this loop covers all 366 month-days, 29 February
        // included.
        for (QDate day(1992, 1, 1); day.year() == 1992; day = day.addDays(1)) {
            const QString value = day.toString(QStringLiteral("--MMdd"));
            const QString text = Birthday::FromVCard(value);
            texts.insert(text);
            const QString back = Birthday::ToVCard(text, Birthday::Form::Basic);
            if (back != value)
                lost << value + QStringLiteral(" -> ") + text + QStringLiteral(" -> ") + back;
        }
        // Only the first 20 lost days are printed, to keep a failure message readable.
        QVERIFY2(lost.isEmpty(), qPrintable(lost.mid(0, 20).join(QLatin1Char('\n'))));
        // 366 distinct texts prove that no two month-days without a year share a Jalali text.
        QCOMPARE(texts.size(), 366);
    }
};

QTEST_GUILESS_MAIN(TstBirthday)
#include "tst_Birthday.moc"
