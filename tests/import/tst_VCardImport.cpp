/*
 * Exercises the vCard import from raw bytes to a stored book. FieldTitleRules sorts field titles
 * into kinds, and VCardWriter builds cards. VCardReader parses bytes, and VCardImport turns that
 * result into sources (one per kind of value) and contacts. DefaultMapping proposes a book field
 * for each source key, Mapped applies the proposal to one contact, and Write stores the contacts,
 * reporting what was added, refused, merged and activated. The helpers below read fixture files,
 * render a mapping as text rows, and dump a book so whole books can be compared. Each test starts
 * the error-dialog fixture in init, and cleanup checks that no unexpected error was shown.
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

namespace {

using Kind = FieldTitleRules::Kind;

// The file's bytes; a file that cannot be read fails the test with its path.
QByteArray readAll(const QString& path)
{
    // QTest::qFail only records a failure and cannot leave the calling test, so an empty array
    // comes back and each caller stops on its own QVERIFY that the bytes are not empty; an empty
    // but readable file stops it the same way.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot read %1: %2").arg(path, file.errorString())), __FILE__,
                     __LINE__);
        return {};
    }
    // The whole file is read at once; the cards used here are small fixtures.
    return file.readAll();
}

// "key = label -> field title" for each source, as the mapping dialog shows it.
QStringList rowsOf(const VCardImport& import, const VCardImport::Mapping& map, const QList<FieldDefinition>& fields)
{
    // One row per source, in the order Sources() gives them, so comparisons against a list also
    // check that order.
    QStringList rows;
    for (const VCardImport::Source& source : import.Sources()) {
        QString title;
        // A linear search for the field whose Number equals the mapped one; a key missing from the
        // map gives 0 from value(), no field matches, and the title stays empty, which is how a
        // value bound for the description shows: a row ending in "-> ". If two fields shared a
        // number, the last would win.
        for (const FieldDefinition& field : fields)
            if (field.Number == map.value(source.Key))
                title = field.Title;
        // For a second mobile, for example, the row reads "TEL;CELL #2 = موبايل دوم -> موبايل
        // دوم".
        rows << source.Key + QStringLiteral(" = ") + source.Label + QStringLiteral(" -> ") + title;
    }
    return rows;
}

// Every contact of the book: name -> (description, the twenty fields).
QMap<QString, QStringList> contactsOf(Connection& db)
{
    // Keyed by contact name, so a second contact with the same name would replace the first; the
    // QMap also sorts the names, which fixes the order of keys() in comparisons.
    QMap<QString, QStringList> contacts;
    // Filled by GetAllPhones; if it leaves the recordset closed, the loop never runs and the map
    // stays empty.
    Recordset rows;
    ClsDataBase().GetAllPhones(rows, db);
    for (; rows.IsOpen() && !rows.EOF(); rows.MoveNext()) {
        // Index 0 holds the description, and index n holds field n, which is why the tests below
        // build lists of 21 and set index n for field n.
        QStringList values{rows.Fields(Schema::Description).toString()};
        for (int n = 1; n <= Schema::FieldCount; ++n)
            values << rows.Fields(Schema::Field(n)).toString();
        contacts.insert(rows.Fields(Schema::Name).toString(), values);
    }
    return contacts;
}

} // namespace

// Registering both enums lets QTest::addColumn and QFETCH carry them as data columns.
Q_DECLARE_METATYPE(FieldTitleRules::Kind)
Q_DECLARE_METATYPE(VCardWriter::Version)

class TstVCardImport : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts with a fresh error-dialog fixture, so an error shown by one test cannot be
    // blamed on the next.
    void init() { dialog_.Start(); }
    // Fails the test if an error dialog appeared that the test did not expect.
    void cleanup() { VERIFY_NO_UNEXPECTED_ERROR(dialog_); }

    // Titles in Persian with either Yeh and Kaf, with a non-joiner, and in English.
    void titleRules_data()
    {
        // The rows cover Arabic and Persian Yeh, Keheh and Arabic Kaf, a zero-width non-joiner,
        // surrounding spaces and English in mixed capitals. The negative rows hold words that
        // contain a keyword of another kind, such as قسمت ending in سمت or Hotel containing "tel",
        // so matching cannot be a bare substring test. A title with two keywords, تلفن شرکت, must
        // come out as a telephone, not a company.
        QTest::addColumn<QString>("title");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("تلفن") << QStringLiteral("تلفن") << Kind::Telephone;
        QTest::newRow("تلفن منزل") << QStringLiteral("تلفن منزل") << Kind::Telephone;
        QTest::newRow("موبايل, Arabic Yeh") << QStringLiteral("موبايل دوم") << Kind::Mobile;
        QTest::newRow("موبایل, Persian Yeh") << QStringLiteral("موبایل") << Kind::Mobile;
        QTest::newRow("تلفن همراه") << QStringLiteral("تلفن همراه") << Kind::Mobile;
        QTest::newRow("فکس, Keheh") << QStringLiteral("فکس محل کار") << Kind::Fax;
        QTest::newRow("فكس, Arabic Kaf") << QStringLiteral("فكس") << Kind::Fax;
        QTest::newRow("ايميل") << QStringLiteral("ايميل") << Kind::Email;
        QTest::newRow("پست الکترونيکي") << QStringLiteral("پست الكترونيكي") << Kind::Email;
        QTest::newRow("آدرس") << QStringLiteral("آدرس محل کار") << Kind::Address;
        QTest::newRow("نشاني") << QStringLiteral(" نشاني  ") << Kind::Address;
        QTest::newRow("وب سايت") << QStringLiteral("وب سايت") << Kind::WebSite;
        QTest::newRow("وب‌سایت with ZWNJ") << QStringLiteral("وب‌سایت") << Kind::WebSite;
        QTest::newRow("آدرس وب") << QStringLiteral("آدرس وب") << Kind::WebSite;
        QTest::newRow("Mobile Phone") << QStringLiteral("Mobile Phone") << Kind::Mobile;
        QTest::newRow("Business FAX") << QStringLiteral("Business FAX") << Kind::Fax;
        QTest::newRow("E-mail") << QStringLiteral("E-mail") << Kind::Email;
        QTest::newRow("Home Address") << QStringLiteral("Home Address") << Kind::Address;
        QTest::newRow("Web site") << QStringLiteral("Web site") << Kind::WebSite;
        QTest::newRow("Telephone") << QStringLiteral("Telephone") << Kind::Telephone;
        QTest::newRow("شرکت") << QStringLiteral("شرکت") << Kind::Company;
        QTest::newRow("تلفن شرکت is a telephone") << QStringLiteral("تلفن شرکت") << Kind::Telephone;
        QTest::newRow("Company") << QStringLiteral("Company") << Kind::Company;
        QTest::newRow("سمت") << QStringLiteral("سمت") << Kind::JobTitle;
        QTest::newRow("قسمت is no job title") << QStringLiteral("قسمت") << Kind::Other;
        QTest::newRow("Job title") << QStringLiteral("Job title") << Kind::JobTitle;
        QTest::newRow("تاريخ تولد") << QStringLiteral("تاريخ تولد") << Kind::Birthday;
        QTest::newRow("Date of birth") << QStringLiteral("Date of birth") << Kind::Birthday;
        QTest::newRow("کد پستي is no e-mail") << QStringLiteral("کد پستي") << Kind::Other;
        QTest::newRow("شماره حساب is no telephone") << QStringLiteral("شماره حساب") << Kind::Other;
        QTest::newRow("Hotel is no telephone") << QStringLiteral("Hotel") << Kind::Other;
    }
    void titleRules()
    {
        QFETCH(QString, title);
        QFETCH(Kind, kind);
        // KindOf takes the raw title; any trimming or letter folding has to happen inside it.
        QCOMPARE(FieldTitleRules::KindOf(title), kind);
    }

    // Lines fold at 75 octets and never inside a character; values are escaped.
    void writerFoldsAndEscapes()
    {
        // With "FN:" in front, 120 octets must fold at least once, and every character is two
        // octets, so a fold counted in bytes alone could land between the two halves of a
        // character.
        const QString longName = QString(60, QChar(0x0645)); // 120 octets of UTF-8
        const QByteArray card = VCardWriter({{1, QStringLiteral("ايميل"), 1, true}}, VCardWriter::Version::V30)
                                    .Card(longName, {QStringLiteral("a@b.ir")}, QStringLiteral("x,y;z\\w\r\nدوم"));
        for (const QByteArray& line : card.split('\n')) {
            // The card is split on LF only, so each line keeps its CR, which is the 76th octet.
            QVERIFY2(line.size() <= 76, line.constData()); // 75 and the CR
            // A line cut inside a character would decode to a replacement character and not
            // re-encode to the same bytes.
            QVERIFY(QString::fromUtf8(line).toUtf8() == line); // whole characters only
        }
        QVERIFY(card.endsWith("END:VCARD\r\n"));
        QVERIFY(card.contains("item1.EMAIL;TYPE=INTERNET:a@b.ir\r\n"));
        // Comma, semicolon and backslash are each escaped with a backslash, and the CRLF in the
        // note becomes a single escaped n.
        QVERIFY(card.contains(QStringLiteral("NOTE:x\\,y\\;z\\\\w\\nدوم\r\n").toUtf8()));
        // Reading the card back undoes both the folding and the escaping; the CRLF returns as a
        // lone LF, so the note is not byte-identical to what was written.
        const VCardReader::Result read = VCardReader::Read(card);
        QCOMPARE(VCardImport(read).Contacts().value(0).Name, longName);
        QCOMPARE(VCardImport(read).Contacts().value(0).Note, QStringLiteral("x,y;z\\w\nدوم"));
    }

    void writerNamesAndTypes()
    {
        // The third field is inactive, and the fourth, a company, has no vCard property of its
        // own.
        const QList<FieldDefinition> fields{{1, QStringLiteral("تلفن محل کار"), 1, true},
                                            {2, QStringLiteral("موبايل"), 1, true},
                                            {3, QStringLiteral("فکس"), 1, false},
                                            {4, QStringLiteral("شرکت"), 1, true}};
        // Values pair with the fields by position: the first value goes to field 1, and so on.
        const QStringList values{"021-1", "0912", "021-3", QStringLiteral("کلواد")};
        const QByteArray v3 = VCardWriter(fields).Card(QStringLiteral("علي اکبر رضايي"), values, {});
        // The last word of the name becomes the family name and the rest become the given names; a
        // one-word name, as in the 4.0 card, leaves the family part empty.
        QVERIFY(v3.contains(QStringLiteral("N:رضايي;علي اکبر;;;\r\n").toUtf8()));
        // A work telephone title gives TYPE=WORK,VOICE, and a mobile title gives TYPE=CELL.
        QVERIFY(v3.contains("item1.TEL;TYPE=WORK,VOICE:021-1\r\n"));
        QVERIFY(v3.contains("item2.TEL;TYPE=CELL:0912\r\n"));
        QVERIFY(!v3.contains("021-3")); // an inactive field stays home
        // Group numbers count only the fields written: the inactive fax is skipped, so the company
        // is item3, carried as an extension property with its title as the X-ABLabel.
        QVERIFY(v3.contains(QStringLiteral("item3.X-PHONEBOOK-FIELD:کلواد\r\nitem3.X-ABLabel:شرکت\r\n").toUtf8()));
        // An empty description writes no NOTE line at all.
        QVERIFY(!v3.contains("NOTE"));
        const QByteArray v4 = VCardWriter(fields, VCardWriter::Version::V40).Card(QStringLiteral("مريم"), values, {});
        QVERIFY(v4.contains("VERSION:4.0\r\n"));
        // Version 4.0 writes the type value in lower case.
        QVERIFY(v4.contains("item2.TEL;TYPE=cell:0912\r\n"));
        QVERIFY(v4.contains(QStringLiteral("N:;مريم;;;\r\n").toUtf8()));
    }

    // Each kind of value gets a row of its own, named as a person reads it;
    // the proposal sends it to the field of the shipped book whose title fits,
    // active or not, each field once; what finds none goes into the
    // description under that name.
    void mapsByTitleRules()
    {
        // The card has three mobiles, a pager, an Apple-style wrapped label, an anniversary, a
        // custom-labelled value and a photo, so it reaches most ways a source can be keyed and
        // labelled.
        const QByteArray file =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sara\r\n"
            "TEL;TYPE=CELL:0912-1\r\nTEL;TYPE=CELL:0912-2\r\nTEL;TYPE=CELL:0912-3\r\n"
            "TEL;TYPE=HOME:021-5\r\nTEL;TYPE=WORK,VOICE:021-6\r\nTEL;TYPE=PAGER:77\r\n"
            "EMAIL;TYPE=INTERNET,WORK:s@x.ir\r\nitem1.URL:http://x.ir\r\nitem1.X-ABLabel:_$!<HomePage>!$_\r\n"
            "ADR;TYPE=WORK:;;Street 1;Tehran;;;Iran\r\nORG:Acme;Sales\r\nTITLE:Boss\r\n"
            "BDAY:1980-03-22\r\nNOTE:old friend\r\nitem2.X-ABDATE:2001-01-01\r\n"
            "item2.X-ABLabel:_$!<Anniversary>!$_\r\n"
            + QStringLiteral("item3.X-CUSTOM:1234\r\nitem3.X-ABLabel:شماره حساب\r\n").toUtf8()
            + "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\nEND:VCARD\r\n";
        const VCardImport import(VCardReader::Read(file));
        // The photo becomes no source; it is only counted as a skipped picture.
        QCOMPARE(import.SkippedPictures(), 1);
        TestFolder folder;
        // The mapping is proposed against the field titles of the database the program ships with.
        const QList<FieldDefinition> fields = FieldDefinitions::Read(*folder.OpenShippedDatabase());
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), fields);
        // Repeated keys get " #2" and " #3", and a custom label follows the key in guillemets. The
        // third mobile, the pager and the anniversary find no field. The work e-mail lands in the
        // plain e-mail field, since no field names e-mail at work.
        QCOMPARE(
            rowsOf(import, map, fields),
            (QStringList{
                QStringLiteral("TEL;CELL = موبايل -> موبايل"), QStringLiteral("TEL;CELL #2 = موبايل دوم -> موبايل دوم"),
                QStringLiteral("TEL;CELL #3 = موبايل سوم -> "), QStringLiteral("TEL;HOME = تلفن منزل -> تلفن منزل"),
                QStringLiteral("TEL;WORK = تلفن محل کار -> تلفن محل کار"), QStringLiteral("TEL;PAGER = پيجر -> "),
                QStringLiteral("EMAIL;WORK = ايميل محل کار -> ايميل"), QStringLiteral("URL = وب سايت -> وب سايت"),
                QStringLiteral("ADR;WORK = آدرس محل کار -> آدرس محل کار"), QStringLiteral("ORG = شرکت -> شرکت"),
                QStringLiteral("TITLE = سمت -> سمت"), QStringLiteral("BDAY = تاريخ تولد -> تاريخ تولد"),
                QStringLiteral("X-ABDATE «سالگرد ازدواج» = سالگرد ازدواج -> "),
                QStringLiteral("X-CUSTOM «شماره حساب» = شماره حساب -> شماره حساب")}));

        // Mapped applies the proposal to the first contact, giving its field values and a built
        // description.
        const ImportedContact mapped = VCardImport::Mapped(import.Contacts().value(0), map, import.Sources());
        // Fields is zero-based by field number, so field n sits at index n - 1.
        QStringList expected(Schema::FieldCount);
        // Address parts are joined with ", " and empty parts are skipped: ";;Street
        // 1;Tehran;;;Iran" becomes "Street 1, Tehran, Iran". The Gregorian birthday 1980-03-22 is
        // stored in the Solar Hijri calendar as 1359/01/02.
        for (const auto& [number, text] : FieldValues{{2, "0912-1"},
                                                      {8, "0912-2"},
                                                      {7, "021-5"},
                                                      {6, "021-6"},
                                                      {4, "s@x.ir"},
                                                      {12, "http://x.ir"},
                                                      {10, "Street 1, Tehran, Iran"},
                                                      {13, "Acme, Sales"},
                                                      {14, "Boss"},
                                                      {17, "1359/01/02"},
                                                      {19, "1234"}})
            expected[number - 1] = text;
        QCOMPARE(QStringList(mapped.Fields.begin(), mapped.Fields.end()), expected);
        // The card's own note comes first, then one "label: value" line for each unmapped source,
        // in source order.
        QCOMPARE(mapped.Description,
                 QStringLiteral("old friend\nموبايل سوم: 0912-3\nپيجر: 77\nسالگرد ازدواج: 2001-01-01"));

        // A home number goes to a field that names no place when there is no
        // field of home, never to a field of work.
        const QList<FieldDefinition> few{{1, QStringLiteral("تلفن محل کار"), 1, true},
                                         {2, QStringLiteral("تلفن"), 1, true}};
        // With only a work telephone and a plain telephone to choose from, the home number must
        // take the plain field.
        const VCardImport::Mapping home = VCardImport::DefaultMapping(import.Sources(), few);
        QCOMPARE(home.value(QStringLiteral("TEL;HOME")), 2);
        QCOMPARE(home.value(QStringLiteral("TEL;WORK")), 1);
    }

    // A number is kept as a person writes it, a vCard 4.0 URI too; the parts
    // of an address or a company are joined by the comma of their script,
    // never two.
    void keepsValuesAsWritten_data()
    {
        // Each row is one property line and the text its first value must read as.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        // The "tel:" scheme is dropped and ";ext=102" becomes " ext. 102", while the URI's own
        // punctuation stays.
        QTest::newRow("tel URI with an extension")
            << "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102"
            << "+1-418-656-9254 ext. 102";
        // A percent-escaped space in the URI is decoded.
        QTest::newRow("tel URI, escaped space") << "TEL;VALUE=uri:tel:+98-21-8877%206655"
                                                << "+98-21-8877 6655";
        QTest::newRow("a number with spaces") << "TEL:0912 345 0000"
                                              << "0912 345 0000";
        // The escaped comma ends its part, and the joining comma is not added a second time.
        QTest::newRow("English address, a part ending in a comma")
            << "ADR;TYPE=HOME:;;Silicon Alley 5\\,;New York;New York;12345;United States of America"
            << "Silicon Alley 5, New York, New York, 12345, United States of America";
        // Line breaks inside one part are joined with ", " like separate parts.
        QTest::newRow("lines inside a part") << "ADR:;;Street4\\nBuilding 6\\nFloor 8;New York;;12345;USA"
                                             << "Street4, Building 6, Floor 8, New York, 12345, USA";
        // Persian parts are joined with the Persian comma, and Persian digits are kept as they
        // are.
        QTest::newRow("Persian address") << QStringLiteral("ADR:;;خيابان آزادي، پلاک ۱۲;تهران;;۱۳۴۵;ايران")
                                         << QStringLiteral("خيابان آزادي، پلاک ۱۲، تهران، ۱۳۴۵، ايران");
        QTest::newRow("Persian part ending in its comma")
            << QStringLiteral("ADR:;;خيابان آزادي،;تهران;;;") << QStringLiteral("خيابان آزادي، تهران");
        // The separator follows the script of the part before it: a Persian comma after the
        // Persian street, English commas after Tehran.
        QTest::newRow("Persian, then English")
            << QStringLiteral("ADR:;;خيابان آزادي;Tehran;;;Iran") << QStringLiteral("خيابان آزادي، Tehran, Iran");
        QTest::newRow("company with a comma") << "ORG:Company\\, The;TheDepartment"
                                              << "Company, The, TheDepartment";
    }
    void keepsValuesAsWritten()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        // Every row is wrapped as a single vCard 4.0 with a placeholder name.
        const VCardImport import(
            VCardReader::Read("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\n" + line.toUtf8() + "\r\nEND:VCARD\r\n"));
        // value() returns an empty entry when a contact or value is missing, so a card that yields
        // nothing fails the comparison instead of indexing out of range.
        QCOMPARE(import.Contacts().value(0).Values.value(0).Text, text);
    }

    // A Persian card as an Android phone exports it (vCard 2.1,
    // quoted-printable UTF-8 broken inside characters) into the shipped book:
    // every number, the company, the job title and the birthday get a field,
    // the inactive ones among them are made active and named; the nickname
    // and a third mobile go into the description.
    void importsAPersianAndroidCard()
    {
        // The fixture folder is a path macro given at build time.
        const QByteArray file = readAll(QStringLiteral(PHONEBOOK_VCARD_FIXTURES "/android-persian.vcf"));
        QVERIFY(!file.isEmpty());
        const VCardImport import(VCardReader::Read(file));
        TestFolder folder;
        const std::shared_ptr<Connection> book = folder.OpenShippedDatabase();
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), FieldDefinitions::Read(*book));
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *book);
        // Write stores every contact under the given category and activates the fields it fills.
        const VCardImport::Outcome outcome = import.Write(friends, map, *book);
        QCOMPARE(outcome.Added, 2);
        QCOMPARE(outcome.Activated,
                 (QStringList{QStringLiteral("تلفن محل کار"), QStringLiteral("تلفن منزل"), QStringLiteral("موبايل دوم"),
                              QStringLiteral("ايميل دوم"), QStringLiteral("وب سايت"), QStringLiteral("شرکت"),
                              QStringLiteral("سمت"), QStringLiteral("تاريخ تولد"), QStringLiteral("فکس محل کار")}));
        // After the import, a field is active only if it was active already (the shipped book's
        // first five fields) or appears in Activated.
        for (const FieldDefinition& field : FieldDefinitions::Read(*book))
            QCOMPARE(field.Active, outcome.Activated.contains(field.Title) || field.Number <= 5);

        const QMap<QString, QStringList> contacts = contactsOf(*book);
        // The names come back with Persian Yeh and Keheh, as the card wrote them.
        QCOMPARE(contacts.keys(), (QStringList{QStringLiteral("علی رضایی"), QStringLiteral("مریم احمدی")}));
        // One description slot plus twenty fields.
        QStringList maryam(21);
        // The nickname has no field, so it follows the card's note in the description under its
        // label.
        maryam[0] = QStringLiteral("همکلاسی دانشگاه\nنام مستعار: مریم جان");
        maryam[2] = QStringLiteral("0912 345 0000");
        maryam[3] = QStringLiteral("خیابان آزادی، کوچه بهار، پلاک ۱۲، تهران، ۱۳۴۵۶۷۸۹۱۰، ایران");
        maryam[4] = QStringLiteral("m.ahmadi@example.ir");
        maryam[6] = QStringLiteral("021-6655 4433");
        maryam[7] = QStringLiteral("021-8877 6655");
        maryam[8] = QStringLiteral("+98 913 999 8877");
        maryam[9] = QStringLiteral("maryam.ahmadi@example.com");
        maryam[12] = QStringLiteral("https://maryam.example.ir");
        maryam[13] = QStringLiteral("شرکت داده‌پردازی نمونه، واحد فروش");
        maryam[14] = QStringLiteral("کارشناس فروش");
        maryam[17] = QStringLiteral("1370/05/12");
        maryam[18] = QStringLiteral("021-6655 4434");
        QCOMPARE(contacts.value(QStringLiteral("مریم احمدی")), maryam);
        QStringList ali(21);
        ali[0] = QStringLiteral("موبايل سوم: 0901 777 8899");
        // Persian digits in a number are kept as written.
        ali[2] = QStringLiteral("۰۹۱۵ ۱۱۱ ۲۲۳۳");
        ali[8] = QStringLiteral("0935 444 5566");
        ali[9] = QStringLiteral("ali.rezaei@example.com");
        ali[17] = QStringLiteral("02/22"); // 12 May, its year left out
        QCOMPARE(contacts.value(QStringLiteral("علی رضایی")), ali);

        // A contact refused as a duplicate activates nothing.
        const QByteArray again = "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            + QStringLiteral("FN:علی رضایی\r\nTEL;TYPE=PAGER:1\r\n").toUtf8() + "END:VCARD\r\n";
        const VCardImport twice(VCardReader::Read(again));
        // The pager is sent straight to field 20, which the shipped book keeps inactive.
        const VCardImport::Mapping other{{twice.Sources().value(0).Key, 20}};
        const VCardImport::Outcome refused = twice.Write(friends, other, *book);
        QCOMPARE(refused.Refused, 1);
        QVERIFY(refused.Activated.isEmpty());
        // The twentieth definition is the field the mapping named; it stays inactive because the
        // refused contact wrote nothing.
        QVERIFY(!FieldDefinitions::Read(*book).value(19).Active);
    }

    // A card of a name the book holds written with other letters is
    // skipped, or adds what the contact lacks: a number of a kind whose own
    // field is inactive goes into an empty active field of that kind, a
    // number in another form and an e-mail in other capitals are not added
    // twice, and what finds no empty field goes into the description under
    // its label, after the card's note.
    void cardOfAKnownNameIsSkippedOrMerged_data()
    {
        // Runs once with the duplicate skipped and once with it merged.
        QTest::addColumn<bool>("merge");
        QTest::newRow("skip") << false;
        QTest::newRow("merge") << true;
    }
    void cardOfAKnownNameIsSkippedOrMerged()
    {
        QFETCH(bool, merge);
        TestFolder folder;
        const std::shared_ptr<Connection> book = folder.OpenShippedDatabase();
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *book);
        // The stored name uses Arabic Yeh while the card uses Persian Yeh, so the two count as the
        // same name.
        const QString ali = QStringLiteral("علي رضايي");
        // The stored contact already has a mobile in field 2 and an e-mail in field 4.
        data.AddContact(friends, ali, QString(),
                        {{2, QStringLiteral("0912 111 2233")}, {4, QStringLiteral("ali@example.com")}}, *book);
        // A snapshot of the book before the import; after a skip it must be unchanged.
        const QMap<QString, QStringList> before = contactsOf(*book);
        const VCardImport import(VCardReader::Read(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:علی رضایی\r\n"
                                                                  "NOTE:همکار\r\n"
                                                                  "TEL;TYPE=CELL:+98 912-111-2233\r\n"
                                                                  "TEL;TYPE=CELL:0935 444 5566\r\n"
                                                                  "TEL;TYPE=HOME:021 333 4444\r\n"
                                                                  "EMAIL:ALI@Example.com\r\n"
                                                                  "END:VCARD\r\n")
                                                       .toUtf8()));
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), FieldDefinitions::Read(*book));
        // The callback is asked about each duplicate and ignores both names it receives, answering
        // only by the test row.
        const VCardImport::Outcome outcome =
            import.Write(friends, map, *book, {}, [merge](const QString&, const QString&) {
                return merge ? ContactImport::OnDuplicate::Merge : ContactImport::OnDuplicate::Skip;
            });
        // A merged contact counts as Merged and not as Added, and a merge activates no field.
        QCOMPARE(outcome.Added, 0);
        QCOMPARE(outcome.Merged, merge ? 1 : 0);
        QCOMPARE(outcome.Refused, merge ? 0 : 1);
        QVERIFY(outcome.Activated.isEmpty());
        QStringList expected = before.value(ali);
        if (merge) {
            // The +98 form of the existing mobile and the e-mail in other capitals add nothing.
            // The second mobile finds no empty field, so it follows the note in the description.
            expected[0] = QStringLiteral("همکار\nموبايل دوم: 0935 444 5566");
            // The home number's own field is inactive, so it goes into field 1, the empty active
            // telephone field.
            expected[1] = QStringLiteral("021 333 4444");
        }
        // The whole book is compared, which also shows that no second contact was created.
        QCOMPARE(contactsOf(*book), (QMap<QString, QStringList>{{ali, expected}}));
    }

    // The real files of phones and mail programs: each kind of value reads
    // differently, and goes where its name says.
    void mapsRealCards_data()
    {
        // Each row names a file, a source key, the label the dialog shows, the target field title,
        // and the example value shown for that source.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field"); // empty: the description
        QTest::addColumn<QString>("example");
        // Row names join the file and the key, so a failing row says which card and value it came
        // from.
        const auto row = [](const char* file, const char* key, const QString& label, const QString& field,
                            const char* example) {
            QTest::addRow("%s %s", file, key)
                << QString::fromLatin1(file) << QString::fromUtf8(key) << label << field << QString::fromUtf8(example);
        };
        const char* mac = "John_Doe_MAC_ADDRESS_BOOK.vcf";
        row(mac, "TEL;WORK", QStringLiteral("تلفن محل کار"), QStringLiteral("تلفن محل کار"), "905-777-1234");
        row(mac, "TEL;HOME", QStringLiteral("تلفن منزل"), QStringLiteral("تلفن منزل"), "905-666-1234");
        // With no field for a home fax, the home fax goes to the plain fax field.
        row(mac, "TEL;FAX;HOME", QStringLiteral("فکس منزل"), QStringLiteral("فکس"), "905-888-1234");
        row(mac, "TEL;FAX;WORK", QStringLiteral("فکس محل کار"), QStringLiteral("فکس محل کار"), "905-999-1234");
        row(mac, "TEL;PAGER", QStringLiteral("پيجر"), {}, "905-111-1234");
        row(mac, "ADR;HOME", QStringLiteral("آدرس منزل"), QStringLiteral("آدرس"),
            "Silicon Alley 5, New York, New York, 12345, United States of America");
        row(mac, "X-ABRELATEDNAMES «Spouse»", QStringLiteral("Spouse"), {}, "Jenny");
        const char* rfc = "rfc6350-example.vcf";
        row(rfc, "TEL;WORK", QStringLiteral("تلفن محل کار"), QStringLiteral("تلفن محل کار"),
            "+1-418-656-9254 ext. 102");
        // The kind decides before the place: a work mobile goes to the mobile field, not a work
        // field.
        row(rfc, "TEL;CELL;WORK", QStringLiteral("موبايل محل کار"), QStringLiteral("موبايل"), "+1-418-262-6501");
        row(rfc, "BDAY", QStringLiteral("تاريخ تولد"), QStringLiteral("تاريخ تولد"), "11/14");
        const char* gmail = "John_Doe_GMAIL.vcf";
        row(gmail, "URL;WORK", QStringLiteral("وب سايت محل کار"), QStringLiteral("وب سايت"), "http://www.ibm.com");
        row(gmail, "X-ABDATE «سالگرد ازدواج»", QStringLiteral("سالگرد ازدواج"), {}, "1975-03-01");
        const char* outlook = "John_Doe_MS_OUTLOOK.vcf";
        row(outlook, "ORG", QStringLiteral("شرکت"), QStringLiteral("شرکت"), "IBM, Accounting");
        row(outlook, "TITLE", QStringLiteral("سمت"), QStringLiteral("سمت"), "Money Counter");
        row(outlook, "ROLE", QStringLiteral("شغل"), {}, "Counting Money");
        const char* google = "gmail-single2.vcf";
        row(google, "TEL #2", QStringLiteral("تلفن دوم"), {}, "5555551114");
        row(google, "EMAIL;HOME", QStringLiteral("ايميل منزل"), QStringLiteral("ايميل دوم"), "homeemail@example.com");
        row(google, "EMAIL «CustomEmailCategory»", QStringLiteral("CustomEmailCategory"), {},
            "customcategory@example.com");
        row("thunderbird-MoreFunctionsForAddressBook-extension.vcf", "EMAIL #5", QStringLiteral("ايميل پنجم"), {},
            "additional-email3@company.com");
    }
    void mapsRealCards()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, example);
        const QByteArray bytes = readAll(QStringLiteral(PHONEBOOK_VCARD_TESTDATA "/") + file);
        QVERIFY(!bytes.isEmpty());
        const VCardImport import(VCardReader::Read(bytes));
        TestFolder folder;
        const QList<FieldDefinition> fields = FieldDefinitions::Read(*folder.OpenShippedDatabase());
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), fields);
        // Groups source keys by label; two sources sharing one label would look alike in the
        // mapping dialog.
        QMap<QString, QStringList> keysOfLabel;
        for (const VCardImport::Source& source : import.Sources())
            keysOfLabel[source.Label] << source.Key;
        for (const QStringList& keys : std::as_const(keysOfLabel))
            QVERIFY2(keys.size() == 1, qPrintable(keys.join(QStringLiteral(", "))));
        const QString row = QStringLiteral("%1 = %2 -> %3").arg(key, label, field);
        // On failure, every row of the mapping is printed.
        QVERIFY2(rowsOf(import, map, fields).contains(row), qPrintable(rowsOf(import, map, fields).join('\n')));
        // The example is checked only for the source with the row's key.
        for (const VCardImport::Source& source : import.Sources())
            if (source.Key == key)
                QCOMPARE(source.Example, example);
    }

    // Export, then import into an empty book: the same contacts and fields,
    // and a second import refuses every name.
    void roundTrip_data()
    {
        QTest::addColumn<VCardWriter::Version>("version");
        QTest::newRow("3.0") << VCardWriter::Version::V30;
        QTest::newRow("4.0") << VCardWriter::Version::V40;
    }
    void roundTrip()
    {
        QFETCH(VCardWriter::Version, version);
        TestFolder from;
        const std::shared_ptr<Connection> source = from.OpenShippedDatabase();
        ClsDataBase data;
        // Activates every field of the source book so that all twenty values are exported.
        for (const FieldDefinition& field : FieldDefinitions::Read(*source))
            data.EditFields(field.Title, quint8(field.Number), quint8(field.Align), true, *source);
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *source);
        FieldValues full;
        // Each value carries a semicolon, a comma and a backslash to test escaping both ways.
        for (int n = 1; n <= Schema::FieldCount; ++n)
            full.append({n, QStringLiteral("مقدار %1; با, نشانه\\ها").arg(n)});
        data.AddContact(family, QStringLiteral("علي رضايي"), QStringLiteral("خط اول\nخط دوم"), full, *source);
        data.AddContact(family, QStringLiteral("Sara O'Neil"), {}, {{2, QStringLiteral("0912")}}, *source);
        // A contact in another category, left out of the export.
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), *source), QStringLiteral("ديگري"), {}, {}, *source);

        const QString path = from.File(QStringLiteral("family.vcf"));
        // WriteCategory returns the number of cards written: the two family contacts.
        QCOMPARE(VCardExport::WriteCategory(path, QStringLiteral("خانواده"), version, *source), 2);

        TestFolder to;
        const std::shared_ptr<Connection> target = to.OpenShippedDatabase();
        // The target gets the same titles and active flags as the source, so DefaultMapping finds
        // each exported field again under its own number.
        for (const FieldDefinition& field : FieldDefinitions::Read(*source))
            data.EditFields(field.Title, quint8(field.Number), quint8(field.Align), true, *target);
        const VCardImport import(VCardReader::Read(readAll(path)));
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), FieldDefinitions::Read(*target));
        // The cards go into a different category; contactsOf ignores categories, so the comparison
        // does too.
        const VCardImport::Outcome first = import.Write(data.GetCatID(QStringLiteral("همکاران"), *target), map, *target);
        QCOMPARE(first.Added, 2);
        QCOMPARE(first.Refused, 0);
        QMap<QString, QStringList> expected = contactsOf(*source);
        // The contact of the other category was never exported, so it is removed from what the
        // target should hold.
        expected.remove(QStringLiteral("ديگري"));
        QCOMPARE(contactsOf(*target), expected);

        // The same cards written again find both names taken and refuse them.
        const VCardImport::Outcome again = import.Write(data.GetCatID(QStringLiteral("همکاران"), *target), map, *target);
        QCOMPARE(again.Added, 0);
        QCOMPARE(again.Refused, 2);
    }

    // A NUL, which a phone book on a server cannot keep, refuses its contact
    // alone, on any book, as the other imports do.
    void refusesAContactWithANul()
    {
        TestFolder to;
        const std::shared_ptr<Connection> target = to.OpenShippedDatabase();
        // The quoted-printable "=00" decodes to a NUL byte inside the first card's note.
        const VCardImport import(VCardReader::Read("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Karimi;Ali\r\n"
                                                   "NOTE;ENCODING=QUOTED-PRINTABLE:a=00b\r\nEND:VCARD\r\n"
                                                   "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ahmadi;Sara\r\nEND:VCARD\r\n"));
        // The reader keeps both cards; the NUL is refused only when the cards are written.
        QCOMPARE(import.Contacts().size(), 2);
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), FieldDefinitions::Read(*target));
        ClsDataBase data;
        const VCardImport::Outcome outcome =
            import.Write(data.GetCatID(QStringLiteral("همکاران"), *target), map, *target);
        QCOMPARE(outcome.Added, 1);
        QCOMPARE(outcome.Refused, 1);
        // The name is built from N as given name then family name.
        QCOMPARE(contactsOf(*target).keys(), QStringList{QStringLiteral("Sara Ahmadi")});
    }

private:
    // Catches the error dialogs the code under test would show, checked in cleanup.
    ErrorDialogFixture dialog_;
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstVCardImport)
#include "tst_VCardImport.moc"
