/*
 * Tests the vCard reader, and through VCardImport the import step, on real files from phones and
 * mail programs, on hand-built bytes in several encodings, and on a generated stream that never
 * ends. Most tests call the one-shot VCardReader::Read on a byte array and look up properties with
 * propertyOf. refusesOversizedCards instead drives a VCardReader over a GeneratedFile with Next,
 * then checks Refused and the process's peak memory. Each data function builds rows whose columns
 * its test fetches by the same names.
 */
#include "formats/vcard/VCardReader.h"
#include "import/VCardImport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

#include <sys/resource.h>

#include <array>
#include <cstring>

namespace {

// Real files written by phones and mail programs (tests/data/real/vcard).
const QString RealFiles = QStringLiteral(PHONEBOOK_VCARD_TESTDATA);

// The file's bytes; a file that cannot be read fails the test with its path.
QByteArray readFile(const QString& name)
{
    // QDir::filePath joins the name to the test data folder.
    QFile file(QDir(RealFiles).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // qFail records the failure with this file and line but does not leave the calling test,
        // so the empty array below still reaches the reader.
        QTest::qFail(qPrintable(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString())),
                     __FILE__, __LINE__);
        return {};
    }
    return file.readAll();
}

// The first property of that name in the card.
VCardProperty propertyOf(const VCardCard& card, const QString& name, const QString& type = {})
{
    // The scan runs in card order, so among duplicates the first match wins, and an empty type
    // matches any property of that name. With no match a default property comes back, and its
    // empty Value fails a comparison rather than crashing.
    for (const VCardProperty& p : card.Properties)
        if (p.Name == name && (type.isEmpty() || p.HasType(type)))
            return p;
    return {};
}

QByteArray windows1256(const QString& text)
{
    // Qt's windows-1256 codec is a single-byte code page, so each character becomes one byte.
    QStringEncoder encoder("windows-1256");
    return encoder.encode(text);
}

QByteArray quotedPrintable(const QByteArray& bytes)
{
    QByteArray out;
    // Every byte, printable or not, becomes "=" and two upper-case hex digits, and rightJustified
    // pads single digits, so 0x0A gives "=0A". Soft line breaks are left to the caller.
    for (const char c : bytes)
        out += "=" + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
    return out;
}

// A file made as it is read and never held whole, as a file that seems
// never to end: Head, then Filler Count times, then Tail.
class GeneratedFile : public QIODevice
{
public:
    // The device must be open before QIODevice allows reads. Only the three parts and positions
    // are kept, so memory stays at head, one filler and tail.
    GeneratedFile(QByteArray head, QByteArray filler, qint64 count, QByteArray tail)
        : parts_{std::move(head), std::move(filler), std::move(tail)}, count_(count)
    {
        open(QIODevice::ReadOnly);
    }
    // Sequential, so the reader sees no total size and cannot seek.
    bool isSequential() const override { return true; }

protected:
    // Copies up to most bytes, crossing part boundaries in one call. part_ walks 0 (head), 1
    // (filler), 2 (tail), and at_ is the offset in the current part. Once part_ reaches 3, calls
    // return 0, which QIODevice takes as end of data.
    qint64 readData(char* data, qint64 most) override
    {
        qint64 done = 0;
        while (done < most && part_ < 3) {
            const QByteArray& part = parts_[part_];
            // An empty part gives length 0 and goes straight to the end-of-part check, so an empty
            // tail ends the stream at once.
            const qint64 length = std::min(most - done, qint64(part.size()) - at_);
            std::memcpy(data + done, part.constData() + at_, size_t(length));
            done += length;
            at_ += length;
            if (at_ == part.size()) {
                at_ = 0;
                // Only the filler repeats. Each time it ends, repeated_ grows, and the walk moves
                // to the tail once repeated_ reaches count_. For example, count 64 with a 1 MiB
                // filler emits 64 MiB before the tail.
                if (part_ != 1 || ++repeated_ >= count_)
                    ++part_;
            }
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::array<QByteArray, 3> parts_;
    // count_ is how many fillers to send and repeated_ how many have been sent, while part_ and
    // at_ mark the read position.
    qint64 count_;
    int part_ = 0;
    qint64 repeated_ = 0;
    qint64 at_ = 0;
};

// The largest memory the process has taken so far, in bytes.
qint64 peakMemory()
{
    // ru_maxrss is this process's peak resident size, taken here as kilobytes and scaled to bytes.
    // A peak never falls, so a later call minus an earlier one bounds what was taken in between.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

class TstVCardReader : public QObject
{
    Q_OBJECT
private slots:
    // A failing initTestCase stops the run before any test, naming the missing folder once.
    void initTestCase() { QVERIFY2(QDir(RealFiles).exists(), qPrintable(RealFiles)); }

    // Every real file gives its contacts, each with a name, and counts its pictures.
    void readsRealFiles_data()
    {
        // An empty names list means the row checks only that each contact has a name. pictures is
        // the SkippedPictures count the reader must report.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("pictures");
        QTest::newRow("BlackBerry") << "John_Doe_BLACK_BERRY.vcf" << "2.1" << QStringList{} << 1;
        QTest::newRow("Evolution") << "John_Doe_EVOLUTION.vcf" << "3.0" << QStringList{} << 0;
        QTest::newRow("Gmail") << "John_Doe_GMAIL.vcf" << "3.0" << QStringList{} << 0;
        QTest::newRow("Lotus Notes") << "John_Doe_LOTUS_NOTES.vcf" << "3.0" << QStringList{} << 1;
        QTest::newRow("Mac") << "John_Doe_MAC_ADDRESS_BOOK.vcf" << "3.0"
                             << QStringList{"Mr. John Richter,James Doe Sr."} << 1;
        QTest::newRow("Outlook") << "John_Doe_MS_OUTLOOK.vcf" << "2.1"
                                 << QStringList{"Mr. John Richter James Doe Sr."} << 1;
        QTest::newRow("Gmail list") << "gmail-list.vcf" << "3.0"
                                    << QStringList{"Arnold Smith", "Chris Beatle", "Doug White"} << 0;
        QTest::newRow("Gmail single") << "gmail-single2.vcf" << "3.0" << QStringList{} << 0;
        QTest::newRow("Outlook 2003") << "outlook-2003.vcf" << "2.1" << QStringList{"John Doe III"} << 1;
        QTest::newRow("RFC 6350") << "rfc6350-example.vcf" << "4.0" << QStringList{"Simon Perreault"} << 1;
        QTest::newRow("Thunderbird") << "thunderbird-MoreFunctionsForAddressBook-extension.vcf" << "3.0"
                                     << QStringList{} << 1;
    }
    void readsRealFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, version);
        QFETCH(QStringList, names);
        QFETCH(int, pictures);
        const VCardReader::Result read = VCardReader::Read(readFile(file));
        QVERIFY(!read.Cards.isEmpty());
        QCOMPARE(read.SkippedPictures, pictures);
        const VCardImport import(read);
        // Every card in a file must carry the row's version, for example "4.0" for the RFC 6350
        // example.
        for (const VCardCard& card : read.Cards)
            QCOMPARE(card.Version, version);
        for (const VCardImport::Contact& contact : import.Contacts()) {
            QVERIFY2(!contact.Name.isEmpty(), qPrintable(file));
            QVERIFY(!contact.Values.isEmpty());
        }
        if (!names.isEmpty()) {
            // This list shadows the Result named read within the block, and names are compared in
            // file order.
            QStringList read;
            for (const VCardImport::Contact& contact : import.Contacts())
                read << contact.Name;
            QCOMPARE(read, names);
        }
    }

    // What the older programs write: bare types, quoted-printable with soft
    // line breaks, escaped commas, Apple's grouped labels, 4.0's quoted type lists.
    void readsThePartsOfProperties()
    {
        // Cards.value(0) gives an empty card when the file yields none, so the checks fail instead
        // of crashing.
        const VCardCard outlook = VCardReader::Read(readFile(QStringLiteral("outlook-2003.vcf"))).Cards.value(0);
        QCOMPARE(propertyOf(outlook, "TEL", "CELL").Value, QStringLiteral("MobilePhone"));
        QCOMPARE(propertyOf(outlook, "TEL", "FAX").Types(), (QStringList{"WORK", "FAX"}));
        // The expected value keeps its empty third line and its trailing line break, so decoding
        // must not trim either.
        QCOMPARE(propertyOf(outlook, "NOTE").Value,
                 QStringLiteral("This is the note field!!\nSecond line\n\nThird line is empty\n"));
        QCOMPARE(propertyOf(outlook, "LABEL").Value,
                 QStringLiteral("TheOffice\n123 Main St\nAustin, TX 12345\nUnited States of America"));
        QCOMPARE(propertyOf(outlook, "ADR").Components.value(2), QStringLiteral("123 Main St"));

        const VCardCard mac = VCardReader::Read(readFile(QStringLiteral("John_Doe_MAC_ADDRESS_BOOK.vcf"))).Cards.value(0);
        // The comma is escaped in the file, so "Richter,James" stays one component; only unescaped
        // semicolons split N.
        QCOMPARE(propertyOf(mac, "N").Components.value(2), QStringLiteral("Richter,James"));
        const VCardProperty assistant = propertyOf(mac, "X-ABLABEL");
        // The group before the dot ties the label to its item1 phone.
        QCOMPARE(assistant.Group, QStringLiteral("item1"));
        QCOMPARE(assistant.Value, QStringLiteral("AssistantPhone"));
        QVERIFY(propertyOf(mac, "NOTE").Value.endsWith(QStringLiteral("SUCH DAMAGE.\nFavotire Color: Blue")));

        const VCardCard rfc = VCardReader::Read(readFile(QStringLiteral("rfc6350-example.vcf"))).Cards.value(0);
        QCOMPARE(propertyOf(rfc, "TEL", "CELL").Value, QStringLiteral("tel:+1-418-262-6501"));
        // All seven ADR slots are kept, including an empty first one, so positions match even when
        // the post office box is blank.
        QCOMPARE(propertyOf(rfc, "ADR").Components,
                 (QStringList{"", "Suite D2-630", "2875 Laurier", "Quebec", "QC", "G1V 2M2", "Canada"}));
    }

    // A Persian name in every way a phone writes it.
    void readsPersianInEveryEncoding_data()
    {
        const QString name = QStringLiteral("علی پژوهش‌گر");
        // Persian letters take two bytes each in UTF-8, which the folded rows below rely on.
        const QByteArray utf8 = name.toUtf8();
        // windows-1256 has the Arabic Yeh only, which phones write there.
        const QString arabicYeh = QStringLiteral("علي پژوهش‌گر");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTF-8, LF") << "BEGIN:VCARD\nVERSION:3.0\nFN:" + utf8 + "\nEND:VCARD\n" << name;
        QTest::newRow("UTF-8 with BOM, CR LF") << "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + utf8
                + "\r\nEND:VCARD\r\n" << name;
        // Five bytes end halfway through the third letter, so the raw bytes must be unfolded
        // before UTF-8 decoding.
        QTest::newRow("UTF-8 folded inside a character")
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + utf8.left(5) + "\r\n " + utf8.mid(5) + "\r\nEND:VCARD\r\n" << name;
        // Eight bytes are three two-byte letters, the space and half of the next letter, so the
        // soft break "=\r\n" also splits a character.
        QTest::newRow("2.1 quoted-printable UTF-8, soft breaks")
            << "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
                + quotedPrintable(utf8.left(8)) + "=\r\n" + quotedPrintable(utf8.mid(8)) + "\r\nEND:VCARD\r\n" << name;
        // The encoding is a bare QUOTED-PRINTABLE parameter, as 2.1 writes it, and the charset is
        // in lower case, while the 8-bit row spells it in upper case.
        QTest::newRow("2.1 quoted-printable windows-1256")
            << "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=windows-1256;QUOTED-PRINTABLE:"
                + quotedPrintable(windows1256(arabicYeh)) + "\r\nEND:VCARD\r\n" << arabicYeh;
        QTest::newRow("2.1 8-bit windows-1256") << "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=WINDOWS-1256:"
                + windows1256(arabicYeh) + "\r\nEND:VCARD\r\n" << arabicYeh;
        QString utf16Text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name + QStringLiteral("\r\nEND:VCARD\r\n");
        // An FF FE mark followed by the QString's UTF-16 code units as stored in memory.
        QByteArray utf16("\xFF\xFE", 2);
        utf16 += QByteArray(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
        QTest::newRow("UTF-16 with BOM") << utf16 << name;
        // Lines end in CR alone and END:VCARD never comes, yet one card with the name is expected.
        QTest::newRow("unfinished card, CR alone") << "BEGIN:VCARD\rVERSION:3.0\rFN:" + utf8 << name;
    }
    void readsPersianInEveryEncoding()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        const VCardReader::Result read = VCardReader::Read(file);
        QCOMPARE(read.Cards.size(), 1);
        QCOMPARE(propertyOf(read.Cards[0], "FN").Value, expected);
    }

    // A card beyond what a real card reaches is refused with its number, its
    // line and why, and dropped as it is read; the cards after it are read.
    void refusesOversizedCards_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("why");
        const QByteArray start = "VERSION:3.0\r\nBEGIN:VCARD\r\nFN:Big\r\n";
        const QByteArray next = "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Next\r\nEND:VCARD\r\n";
        QTest::newRow("a line of 64 MB") << start + "NOTE:" << QByteArray(1 << 20, 'a') << qint64(64) << next
                                         << QStringLiteral("سطري بلندتر از 16 مگابايت دارد");
        // Each filler is a fold (CR LF and a space) then 64 KiB, so 1024 of them unfold into one
        // 64 MiB line, though no physical line is long.
        QTest::newRow("a line folded to 64 MB")
            << start + "NOTE:" << QByteArray("\r\n ") + QByteArray(1 << 16, 'a') << qint64(1024) << next
            << QStringLiteral("سطري بلندتر از 16 مگابايت دارد");
        QTest::newRow("a value of 2 MB") << start + "NOTE:" << QByteArray(1 << 20, 'a') << qint64(2) << next
                                         << QStringLiteral("مقدار NOTE آن بلندتر از 1 مگابايت است");
        // Each filler is a whole 8 MiB PHOTO line, so five give 40 MiB of pictures in one card.
        // The tail drops next's leading CR LF because the filler already ends its line.
        QTest::newRow("five pictures of 8 MB")
            << start << "PHOTO;ENCODING=b:" + QByteArray(8 << 20, 'A') + "\r\n"
            << qint64(5) << next.mid(2) << QStringLiteral("بزرگ تر از 32 مگابايت است");
        QTest::newRow("100,000 numbers") << start << QByteArray("TEL:1\r\n") << qint64(100000) << next.mid(2)
                                         << QStringLiteral("بيش از 2000 ويژگي دارد");
        // 256 MiB of zero bytes with no line break and no tail. The card never ends, and only the
        // refusal is expected.
        QTest::newRow("zeros to the file's end") << start + "NOTE:" << QByteArray(1 << 20, '\0') << qint64(256)
                                                 << QByteArray() << QStringLiteral("سطري بلندتر از 16 مگابايت دارد");
    }
    void refusesOversizedCards()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, filler);
        QFETCH(qint64, count);
        QFETCH(QByteArray, tail);
        QFETCH(QString, why);
        GeneratedFile file(head, filler, count, tail);
        const qint64 before = peakMemory();
        VCardReader reader(file);
        QStringList names;
        // Next fills card and returns false at the end of the stream. The refused card is never
        // handed out, only the card after it.
        for (VCardCard card; reader.Next(card);)
            names << propertyOf(card, "FN").Value;
        QCOMPARE(names, tail.isEmpty() ? QStringList() : QStringList{QStringLiteral("Next")});
        QCOMPARE(reader.Refused(), QStringList{QStringLiteral("مخاطب 1 (سطر 2): %1.").arg(why)});
#ifndef __SANITIZE_ADDRESS__
        // The file is never held whole: a line's bound and a part of it.
        QVERIFY2(peakMemory() - before < qint64(96) << 20, qPrintable(QString::number(peakMemory() - before)));
#endif
        // Keeps before from warning when the check above is compiled out.
        Q_UNUSED(before);
    }

    // Folded lines are joined in time linear in their length: a value folded
    // over 12,000 lines, and a property's name and parameters folded over
    // two million lines that each end in "=" as a quoted-printable line would.
    void readsLongFoldedLines()
    {
        // 12,000 continuation lines of 74 letters unfold to 888,000 letters then "end".
        // Re-scanning the joined text at every fold would make this quadratic.
        QByteArray file = "BEGIN:VCARD\r\nFN:Folded\r\nNOTE:";
        for (int n = 0; n < 12000; ++n)
            file += QByteArray(74, 'a') + "\r\n ";
        file += "end\r\nX-LONG;X-A=";
        // Two million folds inside the parameter part, each after "=", which in a quoted-printable
        // value would be a soft break. Here they only lengthen the parameter, and the value after
        // the colon must still be "value".
        for (int n = 0; n < 2000000; ++n)
            file += "b=\r\n ";
        file += ":value\r\nEND:VCARD\r\n";
        const VCardReader::Result read = VCardReader::Read(file);
        QCOMPARE(read.Cards.size(), 1);
        QCOMPARE(propertyOf(read.Cards[0], "NOTE").Value, QString(QByteArray(12000 * 74, 'a') + "end"));
        QCOMPARE(propertyOf(read.Cards[0], "X-LONG").Value, QStringLiteral("value"));
        QVERIFY(read.Refused.isEmpty());
    }

    // Only the file's first bytes can be a byte-order mark: a U+FEFF that
    // starts a value, in UTF-8 or quoted-printable, is part of it.
    void byteOrderMarkOnlyAtTheFileStart()
    {
        // The file opens with the UTF-8 mark, and the same three bytes also start the FN value
        // and, as quoted-printable, the NOTE value.
        const QByteArray file = "\xEF\xBB\xBF"
                                "BEGIN:VCARD\r\nFN:\xEF\xBB\xBF"
            + QStringLiteral("علي").toUtf8()
            + "\r\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=EF=BB=BFx\r\nEND:VCARD\r\n";
        const VCardReader::Result read = VCardReader::Read(file);
        QCOMPARE(read.Cards.size(), 1);
        QCOMPARE(propertyOf(read.Cards[0], "FN").Value, QStringLiteral("\uFEFFعلي"));
        QCOMPARE(propertyOf(read.Cards[0], "NOTE").Value, QStringLiteral("\uFEFFx"));
    }

    // Lines that are no property, text outside cards and a card inside a card
    // (vCard 2.1's AGENT) add nothing; escapes come back as written.
    void passesOverWhatIsNoContact()
    {
        // Text outside cards, a line without a colon, an AGENT card nested inside Ann's, and an FN
        // after END.
        const QByteArray file = "junk before\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann\r\nno colon here\r\n"
                                "AGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\n"
                                "NOTE:a\\, b\\; c\\\\d\\ne\r\nEND:VCARD\r\nFN:outside\r\n";
        const VCardReader::Result read = VCardReader::Read(file);
        // The nested Agent card is not returned as a card of its own, and the FN after END starts
        // none.
        QCOMPARE(read.Cards.size(), 1);
        QCOMPARE(propertyOf(read.Cards[0], "FN").Value, QStringLiteral("Ann"));
        // Backslash-comma, backslash-semicolon and a double backslash become the plain characters,
        // and backslash-n becomes a line break.
        QCOMPARE(propertyOf(read.Cards[0], "NOTE").Value, QStringLiteral("a, b; c\\d\ne"));
        QVERIFY(VCardReader::Read(QByteArray()).Cards.isEmpty());
    }
};

// Builds a main with a QCoreApplication only. The moc include supplies the meta-object through
// which QTest finds the slots.
QTEST_GUILESS_MAIN(TstVCardReader)
#include "tst_VCardReader.moc"
