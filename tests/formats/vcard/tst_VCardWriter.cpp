/*
 * Tests VCardWriter and VCardExport: how a field's title picks the vCard property and its TYPE,
 * how Jalali birthdays become Gregorian BDAY values in 3.0 and 4.0, and a round trip that imports
 * cards into the shipped database and exports the category again. init starts the error dialog
 * fixture before each test, and cleanup checks that no unexpected error was reported. The writer
 * takes field entries whose first number is the field's number, while its value list is indexed
 * from zero, so field n's value sits at n-1.
 */
#include "ErrorDialogFixture.h"
#include "TestFolder.h"

#include "formats/vcard/FieldTitleRules.h"
#include "formats/vcard/VCardExport.h"
#include "formats/vcard/VCardReader.h"
#include "formats/vcard/VCardWriter.h"
#include "import/VCardImport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/FieldDefinitions.h"

#include <QFile>
#include <QTest>

// Lets the data rows carry a Version in a QVariant column.
Q_DECLARE_METATYPE(VCardWriter::Version)

class TstVCardWriter : public QObject
{
    Q_OBJECT
private slots:
    void init() { dialog_.Start(); }
    void cleanup() { VERIFY_NO_UNEXPECTED_ERROR(dialog_); }

    // A title that says home, work or mobile gives the TYPE a phone files the
    // value under; a birthday goes out as a Gregorian BDAY, and one that is no
    // date under its title as any other field.
    void propertyOfTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        // Each expected line is checked as prefixed by "item1." and followed by an X-ABLabel line
        // holding the title.
        QTest::newRow("تلفن منزل") << QStringLiteral("تلفن منزل") << QStringLiteral("021-5")
                                   << QStringLiteral("TEL;TYPE=HOME,VOICE:021-5");
        QTest::newRow("تلفن محل کار") << QStringLiteral("تلفن محل کار") << QStringLiteral("021-6")
                                      << QStringLiteral("TEL;TYPE=WORK,VOICE:021-6");
        QTest::newRow("موبايل") << QStringLiteral("موبايل") << QStringLiteral("0912")
                                << QStringLiteral("TEL;TYPE=CELL:0912");
        QTest::newRow("موبايل دوم") << QStringLiteral("موبايل دوم") << QStringLiteral("0913")
                                    << QStringLiteral("TEL;TYPE=CELL:0913");
        QTest::newRow("موبايل محل کار") << QStringLiteral("موبايل محل کار") << QStringLiteral("0914")
                                        << QStringLiteral("TEL;TYPE=WORK,CELL:0914");
        QTest::newRow("فکس محل کار") << QStringLiteral("فکس محل کار") << QStringLiteral("021-7")
                                     << QStringLiteral("TEL;TYPE=WORK,FAX:021-7");
        QTest::newRow("ايميل محل کار") << QStringLiteral("ايميل محل کار") << QStringLiteral("a@w.ir")
                                       << QStringLiteral("EMAIL;TYPE=INTERNET,WORK:a@w.ir");
        QTest::newRow("ايميل منزل") << QStringLiteral("ايميل منزل") << QStringLiteral("a@h.ir")
                                    << QStringLiteral("EMAIL;TYPE=INTERNET,HOME:a@h.ir");
        QTest::newRow("ايميل شخصي") << QStringLiteral("ايميل شخصي") << QStringLiteral("a@p.ir")
                                    << QStringLiteral("EMAIL;TYPE=INTERNET,HOME:a@p.ir");
        QTest::newRow("Personal E-mail") << QStringLiteral("Personal E-mail") << QStringLiteral("a@p.ir")
                                         << QStringLiteral("EMAIL;TYPE=INTERNET,HOME:a@p.ir");
        QTest::newRow("آدرس محل کار") << QStringLiteral("آدرس محل کار") << QStringLiteral("خيابان")
                                      << QStringLiteral("ADR;TYPE=WORK:;;خيابان;;;;");
        // Jalali 1370/05/12 is Gregorian 3 August 1991. Without a year only month and day are
        // converted, giving "--0803".
        QTest::newRow("تاريخ تولد") << QStringLiteral("تاريخ تولد") << QStringLiteral("1370/05/12")
                                    << QStringLiteral("BDAY:1991-08-03");
        QTest::newRow("تاريخ تولد, no year")
            << QStringLiteral("تاريخ تولد") << QStringLiteral("05/12") << QStringLiteral("BDAY:--0803");
        // Persian digits and a one-digit month give the same date as the row above.
        QTest::newRow("Birthday") << QStringLiteral("Birthday") << QStringLiteral("۱۳۷۰/۵/۱۲")
                                  << QStringLiteral("BDAY:1991-08-03");
        // A birthday title whose value is no date falls back to X-PHONEBOOK-FIELD with the text
        // unchanged.
        QTest::newRow("تاريخ تولد, no date")
            << QStringLiteral("تاريخ تولد") << QStringLiteral("بهار ۷۰") << QStringLiteral("X-PHONEBOOK-FIELD:بهار ۷۰");
        // A title meaning birthplace is not a birthday, so its date-like value is left as text.
        QTest::newRow("محل تولد is no birthday") << QStringLiteral("محل تولد") << QStringLiteral("1370/05/12")
                                                 << QStringLiteral("X-PHONEBOOK-FIELD:1370/05/12");
    }
    void propertyOfTheTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(QString, line);
        // One field, number 1, with this title; its value is values[0], and the third argument is
        // left empty.
        const QString card =
            QString::fromUtf8(VCardWriter({{1, title, 1, true}}).Card(QStringLiteral("مريم"), {value}, {}));
        // The match includes the CR LF on both sides, so the property and its label must be whole,
        // adjacent lines.
        QVERIFY2(card.contains(QStringLiteral("\r\nitem1.") + line + QStringLiteral("\r\nitem1.X-ABLabel:") + title
                               + QStringLiteral("\r\n")),
                 qPrintable(card));
    }

    // vCard 4.0 writes a full date without dashes.
    void birthdayIn40()
    {
        // Field 17 holds the birthday, so its value goes in values[16].
        const VCardWriter writer({{17, QStringLiteral("تاريخ تولد"), 1, true}}, VCardWriter::Version::V40);
        QStringList values(Schema::FieldCount);
        values[16] = QStringLiteral("1370/05/12");
        QVERIFY(writer.Card(QStringLiteral("مريم"), values, {}).contains("\r\nitem1.BDAY:19910803\r\n"));
        // A yearless date keeps the --MMDD form in 4.0 too.
        values[16] = QStringLiteral("05/12");
        QVERIFY(writer.Card(QStringLiteral("مريم"), values, {}).contains("\r\nitem1.BDAY:--0803\r\n"));
    }

    // A phone's card imported into a book whose fields say home, work and
    // mobile, then exported, keeps its birthday and the types of its numbers
    // and e-mails; the book shows the birthday in Jalali.
    void importedThenExportedKeepsBirthdayAndTypes_data()
    {
        QTest::addColumn<VCardWriter::Version>("version");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("3.0") << VCardWriter::Version::V30
                             << QStringList{"TEL;TYPE=CELL:0912 111 2222",
                                            "TEL;TYPE=HOME,VOICE:021-5555",
                                            "TEL;TYPE=WORK,VOICE:021-6666",
                                            "EMAIL;TYPE=INTERNET,HOME:s@home.ir",
                                            "EMAIL;TYPE=INTERNET,WORK:s@work.ir",
                                            "BDAY:1991-08-03",
                                            "BDAY:--0229"};
        // The 4.0 rows expect lower-case types and e-mail lines without INTERNET.
        QTest::newRow("4.0") << VCardWriter::Version::V40
                             << QStringList{"TEL;TYPE=cell:0912 111 2222",
                                            "TEL;TYPE=home,voice:021-5555",
                                            "TEL;TYPE=work,voice:021-6666",
                                            "EMAIL;TYPE=home:s@home.ir",
                                            "EMAIL;TYPE=work:s@work.ir",
                                            "BDAY:19910803",
                                            "BDAY:--0229"};
    }
    void importedThenExportedKeepsBirthdayAndTypes()
    {
        QFETCH(VCardWriter::Version, version);
        QFETCH(QStringList, lines);
        TestFolder folder;
        const std::shared_ptr<Connection> book = folder.OpenShippedDatabase();
        ClsDataBase data;
        int birthdayField = 0;
        for (const FieldDefinition& field : FieldDefinitions::Read(*book)) {
            QString title = field.Title;
            // Fields 4 and 9 are retitled as personal and work e-mail so the export has typed
            // e-mail titles; other fields keep their titles.
            if (field.Number == 4)
                title = QStringLiteral("ايميل شخصي");
            if (field.Number == 9)
                title = QStringLiteral("ايميل محل کار");
            // The birthday field is found by title rule, not by number; the QVERIFY below fails if
            // no title qualifies.
            if (FieldTitleRules::KindOf(title) == FieldTitleRules::Kind::Birthday)
                birthdayField = field.Number;
            data.EditFields(title, quint8(field.Number), quint8(field.Align), true, *book);
        }
        QVERIFY(birthdayField != 0);

        // Two cards: a 3.0 card with typed numbers, e-mails and a full BDAY, and a 4.0 card with a
        // yearless 29 February.
        const VCardImport import(VCardReader::Read("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sara Karimi\r\n"
                                                   "TEL;TYPE=CELL:0912 111 2222\r\nTEL;TYPE=HOME:021-5555\r\n"
                                                   "TEL;TYPE=WORK:021-6666\r\nEMAIL;TYPE=INTERNET,HOME:s@home.ir\r\n"
                                                   "EMAIL;TYPE=INTERNET,WORK:s@work.ir\r\nBDAY:1991-08-03\r\n"
                                                   "END:VCARD\r\n"
                                                   "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Reza\r\nBDAY:--0229\r\n"
                                                   "END:VCARD\r\n"));
        // The default mapping comes from the field titles. BDAY sources are then forced onto the
        // birthday field, replacing whatever the default chose.
        VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), FieldDefinitions::Read(*book));
        for (const VCardImport::Source& source : import.Sources())
            if (source.Key.startsWith(QLatin1String("BDAY")))
                map.insert(source.Key, birthdayField);
        const qint64 category = data.GetCatID(QStringLiteral("دوستان"), *book);
        QCOMPARE(import.Write(category, map, *book).Added, 2);
        Recordset row;
        QVERIFY(data.CheckFoundName(QStringLiteral("Sara Karimi"), row, *book));
        // 1991-08-03 is stored in Jalali as 1370/05/12, and the description stays empty, so no
        // imported value lands there.
        QCOMPARE(row.Fields(Schema::Field(birthdayField)).toString(), QStringLiteral("1370/05/12"));
        QCOMPARE(row.Fields(Schema::Description).toString(), QString());
        QVERIFY(data.CheckFoundName(QStringLiteral("Reza"), row, *book));
        // A yearless 02-29 is stored as the Jalali month and day alone, 12/10.
        QCOMPARE(row.Fields(Schema::Field(birthdayField)).toString(), QStringLiteral("12/10"));

        const QString path = folder.File(QStringLiteral("out.vcf"));
        QCOMPARE(VCardExport::WriteCategory(path, QStringLiteral("دوستان"), version, *book), 2);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString written = QString::fromUtf8(file.readAll());
        // Each expected line must follow a group's dot and end with CR LF. The stored 12/10 must
        // come back as --0229 in both versions.
        for (const QString& line : lines)
            QVERIFY2(written.contains(QLatin1Char('.') + line + QStringLiteral("\r\n")),
                     qPrintable(line + "\n" + written));
    }

private:
    ErrorDialogFixture dialog_;
};

QTEST_GUILESS_MAIN(TstVCardWriter)
#include "tst_VCardWriter.moc"
