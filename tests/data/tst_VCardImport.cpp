/*
 * Tests the vCard path from field titles to a stored phone book. FieldTitleRules::KindOf sorts a
 * title into a kind. VCardWriter builds one card from a name, field values and a note, and
 * VCardReader::Read parses bytes back into cards. VCardImport lists the contacts and their
 * sources; DefaultMapping pairs each source with a field by the title rules. Place splits one
 * contact into field values and a description, and Write adds contacts to a category, counting
 * added and refused. Each test gets a fresh ScriptedErrorDialog, and cleanup fails the test if it
 * reports any unexpected dialog.
 */
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "data/ClsDataBase.h"
#include "data/Connection.h"
#include "data/FieldTitleRules.h"
#include "data/VCardExport.h"
#include "data/VCardImport.h"
#include "data/VCardReader.h"
#include "data/VCardWriter.h"

#include <QFile>
#include <QTest>

namespace {

using Kind = FieldTitleRules::Kind;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every contact of the book: name -> (description, the twenty fields).
QMap<QString, QStringList> contactsOf(Connection& db)
{
    // Keyed by name, so two contacts sharing a name would keep only the last; the books built here
    // use distinct names.
    QMap<QString, QStringList> contacts;
    Recordset rows;
    ClsDataBase().GetAllPhones(rows, db);
    // IsOpen is checked first, so a failed query yields an empty map instead of reading a closed
    // recordset.
    for (; rows.IsOpen() && !rows.EOF(); rows.MoveNext()) {
        // Index 0 holds the description and 1 to Schema::FieldCount the fields, so comparing two
        // maps compares every stored value of each contact.
        QStringList values{rows.Fields(Schema::Description).toString()};
        for (int n = 1; n <= Schema::FieldCount; ++n)
            values << rows.Fields(Schema::Field(n)).toString();
        contacts.insert(rows.Fields(Schema::Name).toString(), values);
    }
    return contacts;
}

} // namespace

// Declared so QTest data columns can carry these enum types.
Q_DECLARE_METATYPE(FieldTitleRules::Kind)
Q_DECLARE_METATYPE(VCardWriter::Version)

class TstVCardImport : public QObject
{
    Q_OBJECT
private slots:
    void init() { dialog_ = std::make_unique<ScriptedErrorDialog>(); }
    void cleanup()
    {
        // Read before the reset so the message outlives the dialog; the check comes after, so the
        // dialog is freed even when it fails.
        const QString unexpected = dialog_->Unexpected();
        dialog_.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // Titles in Persian with either Yeh and Kaf, with a non-joiner, and in English.
    void titleRules_data()
    {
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
        // Leading and trailing spaces must not stop the match.
        QTest::newRow("نشاني") << QStringLiteral(" نشاني  ") << Kind::Address;
        QTest::newRow("وب سايت") << QStringLiteral("وب سايت") << Kind::WebSite;
        // The title carries a zero-width non-joiner between its two words.
        QTest::newRow("وب‌سایت with ZWNJ") << QStringLiteral("وب‌سایت") << Kind::WebSite;
        QTest::newRow("آدرس وب") << QStringLiteral("آدرس وب") << Kind::WebSite;
        QTest::newRow("Mobile Phone") << QStringLiteral("Mobile Phone") << Kind::Mobile;
        QTest::newRow("Business FAX") << QStringLiteral("Business FAX") << Kind::Fax;
        QTest::newRow("E-mail") << QStringLiteral("E-mail") << Kind::Email;
        QTest::newRow("Home Address") << QStringLiteral("Home Address") << Kind::Address;
        QTest::newRow("Web site") << QStringLiteral("Web site") << Kind::WebSite;
        QTest::newRow("Telephone") << QStringLiteral("Telephone") << Kind::Telephone;
        // These titles share words with a kind's titles, yet must stay Other.
        QTest::newRow("کد پستي is no e-mail") << QStringLiteral("کد پستي") << Kind::Other;
        QTest::newRow("شماره حساب is no telephone") << QStringLiteral("شماره حساب") << Kind::Other;
        QTest::newRow("Hotel is no telephone") << QStringLiteral("Hotel") << Kind::Other;
    }
    void titleRules()
    {
        QFETCH(QString, title);
        QFETCH(Kind, kind);
        QCOMPARE(FieldTitleRules::KindOf(title), kind);
    }

    // Lines fold at 75 octets and never inside a character; values are escaped.
    void writerFoldsAndEscapes()
    {
        // Each character takes two octets, too many for one 75-octet line, so the writer must
        // fold.
        const QString longName = QString(60, QChar(0x0645)); // 120 octets of UTF-8
        const QByteArray card = VCardWriter({{1, QStringLiteral("ايميل"), 1, true}}, VCardWriter::Version::V30)
                                    .Card(longName, {QStringLiteral("a@b.ir")}, QStringLiteral("x,y;z\\w\r\nدوم"));
        for (const QByteArray& line : card.split('\n')) {
            // Splitting on '\n' leaves the CR on each line, hence 76; the piece after the final
            // newline is empty.
            QVERIFY2(line.size() <= 76, line.constData()); // 75 and the CR
            // A line cut inside a two-octet character would not come back unchanged through
            // decoding and encoding.
            QVERIFY(QString::fromUtf8(line).toUtf8() == line); // whole characters only
        }
        QVERIFY(card.endsWith("END:VCARD\r\n"));
        QVERIFY(card.contains("item1.EMAIL;TYPE=INTERNET:a@b.ir\r\n"));
        // Comma, semicolon and backslash each get a backslash, and CRLF becomes \n.
        QVERIFY(card.contains(QStringLiteral("NOTE:x\\,y\\;z\\\\w\\nدوم\r\n").toUtf8()));
        const VCardReader::Result read = VCardReader::Read(card);
        QCOMPARE(VCardImport(read).Contacts().value(0).Name, longName);
        // Reading back turns \n into a bare newline, so the CR of the original note is not
        // restored.
        QCOMPARE(VCardImport(read).Contacts().value(0).Note, QStringLiteral("x,y;z\\w\nدوم"));
    }

    void writerNamesAndTypes()
    {
        const QList<FieldDefinition> fields{{1, QStringLiteral("تلفن محل کار"), 1, true},
                                            {2, QStringLiteral("موبايل"), 1, true},
                                            {3, QStringLiteral("فکس"), 1, false},
                                            {4, QStringLiteral("شرکت"), 1, true}};
        const QStringList values{"021-1", "0912", "021-3", QStringLiteral("کلواد")};
        const QByteArray v3 = VCardWriter(fields).Card(QStringLiteral("علي اکبر رضايي"), values, {});
        // The last word becomes the family name and the rest the given names.
        QVERIFY(v3.contains(QStringLiteral("N:رضايي;علي اکبر;;;\r\n").toUtf8()));
        QVERIFY(v3.contains("item1.TEL;TYPE=WORK,VOICE:021-1\r\n"));
        QVERIFY(v3.contains("item2.TEL;TYPE=CELL:0912\r\n"));
        QVERIFY(!v3.contains("021-3")); // an inactive field stays home
        // A title of no known kind goes out as X-PHONEBOOK-FIELD, with the title as the X-ABLabel
        // of the same item group.
        QVERIFY(v3.contains(QStringLiteral("item3.X-PHONEBOOK-FIELD:کلواد\r\nitem3.X-ABLabel:شرکت\r\n").toUtf8()));
        // An empty note writes no NOTE line.
        QVERIFY(!v3.contains("NOTE"));
        const QByteArray v4 = VCardWriter(fields, VCardWriter::Version::V40).Card(QStringLiteral("مريم"), values, {});
        QVERIFY(v4.contains("VERSION:4.0\r\n"));
        // In 4.0 the TYPE value is lowercase: cell rather than CELL.
        QVERIFY(v4.contains("item2.TEL;TYPE=cell:0912\r\n"));
        // A one-word name fills only the given name, leaving the family part empty.
        QVERIFY(v4.contains(QStringLiteral("N:;مريم;;;\r\n").toUtf8()));
    }

    // The title rules send each kind of value to its field; what has no field,
    // and a second value for a filled field, goes into the description with its label.
    void mapsByTitleRules()
    {
        // The card has two CELL numbers, a HOME number, an email, a labelled URL, a work address,
        // an ORG, a NOTE and a PHOTO, which the import counts as skipped.
        const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sara\r\n"
                                "TEL;TYPE=CELL:0912-1\r\nTEL;TYPE=CELL:0912-2\r\nTEL;TYPE=HOME:021-5\r\n"
                                "EMAIL;TYPE=INTERNET:s@x.ir\r\nitem1.URL:http://x.ir\r\nitem1.X-ABLabel:_$!<HomePage>!$_\r\n"
                                "ADR;TYPE=WORK:;;Street 1;Tehran;;;Iran\r\nORG:Acme;Sales\r\nNOTE:old friend\r\n"
                                "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\nEND:VCARD\r\n";
        const VCardImport import(VCardReader::Read(file));
        QCOMPARE(import.SkippedPictures(), 1);
        const QList<FieldDefinition> fields{
            {1, QStringLiteral("تلفن"), 1, true},       {2, QStringLiteral("موبايل"), 1, true},
            {3, QStringLiteral("آدرس"), 1, true},       {4, QStringLiteral("ايميل"), 1, true},
            {5, QStringLiteral("فکس"), 1, true},        {6, QStringLiteral("تلفن محل کار"), 1, true},
            {7, QStringLiteral("تلفن منزل"), 1, true},  {12, QStringLiteral("وب سايت"), 1, true},
            {13, QStringLiteral("شرکت"), 1, false}};
        // Sources are keyed by property and type, such as TEL;CELL, and a URL's label shows
        // between guillemets.
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), fields);
        QCOMPARE(map.value(QStringLiteral("TEL;CELL")), 2);
        QCOMPARE(map.value(QStringLiteral("TEL;HOME")), 7);
        QCOMPARE(map.value(QStringLiteral("EMAIL")), 4);
        QCOMPARE(map.value(QStringLiteral("URL «HomePage»")), 12);
        QCOMPARE(map.value(QStringLiteral("ADR;WORK")), 3);
        QCOMPARE(map.value(QStringLiteral("ORG")), VCardImport::ToDescription); // its field is not active

        FieldValues values;
        QString description;
        // Values come out in the card's order, and the address parts join with an Arabic comma,
        // skipping the empty ones.
        VCardImport::Place(import.Contacts().value(0), map, import.Sources(), values, description);
        QCOMPARE(values, (FieldValues{{2, "0912-1"}, {7, "021-5"}, {4, "s@x.ir"}, {12, "http://x.ir"},
                                      {3, QStringLiteral("Street 1، Tehran، Iran")}}));
        // The card's note comes first, then each leftover on its own line as label, colon and
        // value: the second CELL number and the ORG.
        QCOMPARE(description, QStringLiteral("old friend\nTEL;CELL: 0912-2\nORG: Acme، Sales"));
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
        for (const FieldDefinition& field : VCardExport::Fields(*source))
            data.EditFields(field.Title, quint8(field.Number), quint8(field.Align), true, *source);
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *source);
        FieldValues full;
        for (int n = 1; n <= Schema::FieldCount; ++n)
            full.append({n, QStringLiteral("مقدار %1; با, نشانه\\ها").arg(n)});
        data.AddContact(family, QStringLiteral("علي رضايي"), QStringLiteral("خط اول\nخط دوم"), full, *source);
        data.AddContact(family, QStringLiteral("Sara O'Neil"), {}, {{2, QStringLiteral("0912")}}, *source);
        // This contact is in another category, so the export of خانواده leaves it out, as the
        // count of 2 and its removal from expected show.
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), *source), QStringLiteral("ديگري"), {}, {}, *source);

        const QString path = from.File(QStringLiteral("family.vcf"));
        QCOMPARE(VCardExport::WriteCategory(path, QStringLiteral("خانواده"), version, *source), 2);

        TestFolder to;
        const std::shared_ptr<Connection> target = to.OpenShippedDatabase();
        for (const FieldDefinition& field : VCardExport::Fields(*source))
            data.EditFields(field.Title, quint8(field.Number), quint8(field.Align), true, *target);
        const VCardImport import(VCardReader::Read(readAll(path)));
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), VCardExport::Fields(*target));
        // The import goes into another category than the source used; contactsOf reads no
        // category, so the comparison still holds.
        const VCardImport::Outcome first = import.Write(data.GetCatID(QStringLiteral("همکاران"), *target), map, *target);
        QCOMPARE(first.Added, 2);
        QCOMPARE(first.Refused, 0);
        QMap<QString, QStringList> expected = contactsOf(*source);
        expected.remove(QStringLiteral("ديگري"));
        QCOMPARE(contactsOf(*target), expected);

        // The same names already exist in the target, so each is refused rather than added twice.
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
        // In quoted-printable, =00 decodes to a NUL inside the first card's note; the second card
        // has none.
        const VCardImport import(VCardReader::Read("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Karimi;Ali\r\n"
                                                   "NOTE;ENCODING=QUOTED-PRINTABLE:a=00b\r\nEND:VCARD\r\n"
                                                   "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ahmadi;Sara\r\nEND:VCARD\r\n"));
        QCOMPARE(import.Contacts().size(), 2);
        const VCardImport::Mapping map = VCardImport::DefaultMapping(import.Sources(), VCardExport::Fields(*target));
        ClsDataBase data;
        const VCardImport::Outcome outcome =
            import.Write(data.GetCatID(QStringLiteral("همکاران"), *target), map, *target);
        QCOMPARE(outcome.Added, 1);
        QCOMPARE(outcome.Refused, 1);
        // The stored name is the given name, then the family name: Ahmadi;Sara becomes Sara
        // Ahmadi.
        QCOMPARE(contactsOf(*target).keys(), QStringList{QStringLiteral("Sara Ahmadi")});
    }

private:
    std::unique_ptr<ScriptedErrorDialog> dialog_;
};

QTEST_GUILESS_MAIN(TstVCardImport)
#include "tst_VCardImport.moc"
