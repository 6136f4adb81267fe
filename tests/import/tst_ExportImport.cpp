#include "ErrorDialogFixture.h"
#include "PgTestServer.h"
#include "TestFolder.h"
#include "WatchedFifo.h"

#include "base/Failure.h"
#include "formats/access/AccessBook.h"
#include "formats/csv/ContactExport.h"
#include "formats/csv/ExportFileReader.h"
#include "import/ContactImport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/ImportJob.h"
#include "store/book/UndoList.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <unicode/ucnv.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray windows1256(const QString& text)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1256", &error);
    QByteArray bytes(text.size() * 2 + 16, '\0');
    const int32_t length = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                                           reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &error);
    ucnv_close(converter);
    return bytes.left(length);
}

// Every contact of the book: name to (category name, fields, description).
QMap<QString, QStringList> contactsOf(Connection& db)
{
    ClsDataBase data;
    Recordset cats;
    QMap<qint64, QString> categories;
    for (data.GetAllCats(cats, db); !cats.EOF(); cats.MoveNext())
        categories.insert(cats.Fields(Schema::ID).toLongLong(), cats.Fields(Schema::CatName).toString());
    QMap<QString, QStringList> contacts;
    Recordset records;
    for (data.GetAllPhones(records, db); !records.EOF(); records.MoveNext()) {
        QStringList values{categories.value(records.Fields(Schema::CatID).toLongLong())};
        for (int n = 1; n <= Schema::FieldCount; ++n)
            values << records.Fields(Schema::Field(n)).toString();
        values << records.Fields(Schema::Description).toString();
        contacts.insert(records.Fields(Schema::Name).toString(), values);
    }
    return contacts;
}

// A line of the old program's export: the values joined by commas, nothing quoted.
QString oldLine(qint64 id, const QString& name, const QString& phone, const QString& description, qint64 catId)
{
    QStringList values{QString::number(id), name, phone};
    for (int n = 2; n <= Schema::FieldCount; ++n)
        values << QString();
    return (values << description << QString::number(catId)).join(QLatin1Char(','));
}

// An export file of ours with Count contacts "مخاطب <n>" in category 9,
// which the shipped book does not have, then Names in category 1.
QByteArray exportFile(int count, const QStringList& names = {})
{
    QStringList lines{ContactExport::Header};
    const auto line = [&](int id, const QString& name, int catId) {
        lines << oldLine(id, name, QStringLiteral("0912 %1").arg(id), QString(), catId);
    };
    for (int n = 1; n <= count; ++n)
        line(n, QStringLiteral("مخاطب %1").arg(n), 9);
    for (const QString& name : names)
        line(int(lines.size()), name, 1);
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray("<missing>");
}

// The import of Path into the book of Xcon as one job, whose work calls
// During with the job and the count done after each report.
struct FileImport
{
    FileImport(const QString& Path, const Connection& Xcon, std::function<void(ImportJob&, qint64)> During = {},
               ContactImport::Decide Decider = {})
        : job(Xcon, [this, Path, During, Decider](Connection& book, const ImportJob::Progress& report) {
              result = ContactImport::ImportFile(
                  Path, book,
                  [&](qint64 done, qint64 total) {
                      report(done, total);
                      if (During)
                          During(job, done);
                  },
                  Decider);
          })
    {}
    ContactImport::Result result;
    ImportJob job;
};

} // namespace

Q_DECLARE_METATYPE(ContactImport::Kind)
Q_DECLARE_METATYPE(ContactImport::OnDuplicate)

class TstExportImport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        dialog_.Start();
    }
    void cleanup()
    {
        dialog_.End();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    // Our own export, read into a new book, gives back every contact with
    // its values and category; a second import refuses every name.
    void ourExportRoundTrips()
    {
        const std::shared_ptr<Connection> source = folder_->OpenShippedDatabase();
        ClsDataBase data;
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *source);
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *source);
        data.AddContact(family, QStringLiteral("رضايي، علي, مهندس"), QStringLiteral("خط اول\r\nخط دوم"),
                        {{1, QStringLiteral("021-88776655")}, {3, QStringLiteral("say \"hi\"")},
                         {20, QStringLiteral("\"")}},
                        *source);
        data.AddContact(friends, QStringLiteral("مريم کاظمي"), QStringLiteral("line\nbreak"),
                        {{4, QStringLiteral(",")}}, *source);
        data.AddContact(friends, QStringLiteral("ساده"), QString(), {}, *source);
        const QString file = folder_->File(QStringLiteral("Export.txt"));
        LstExport(file, ContactExport::AllCategories, *source);
        QCOMPARE(ContactImport::KindOf(file), ContactImport::Kind::Export);

        TestFolder other;
        const std::shared_ptr<Connection> target = other.OpenShippedDatabase();
        const ContactImport::Result result = ContactImport::ImportFile(file, *target);
        QCOMPARE(result.Added, 3);
        QCOMPARE(result.Refused, 0);
        QCOMPARE(contactsOf(*target), contactsOf(*source));

        const ContactImport::Result again = ContactImport::ImportFile(file, *target);
        QCOMPARE(again.Added, 0);
        QCOMPARE(again.Refused, 3);
        QVERIFY(again.Refusals.join(QLatin1Char('\n')).contains(QStringLiteral("اين نام در ليست وجود دارد")));
    }

    // The old program's export, in Windows-1256 and unquoted: the good lines
    // are added, a line a comma or a line break broke is refused by its
    // number, and a category the book does not have is made for it.
    void oldExportWithBrokenLines()
    {
        const QStringList lines{
            ContactExport::Header,
            oldLine(1, QStringLiteral("علي کريمي"), QStringLiteral("0912"), QStringLiteral("دوست"), 1),
            oldLine(2, QStringLiteral("رضايي، علي, مهندس"), QString(), QString(), 1), // a comma: 25 values
            oldLine(3, QStringLiteral("دو سطري"), QString(), QStringLiteral("سطر اول\r\nسطر دوم"), 2), // lines 4 and 5
            oldLine(4, QStringLiteral("يک گروه ديگر"), QStringLiteral("021"), QString(), 7),
            oldLine(5, QStringLiteral("بي شناسه"), QString(), QString(), 1).replace(0, 1, QStringLiteral("x")),
        };
        const QByteArray bytes = windows1256(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QCOMPARE(ExportFileReader::Read(bytes).Found, ExportFileReader::Encoding::Windows1256);
        const QString file = folder_->File(QStringLiteral("old.txt"));
        writeFile(file, bytes);

        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        const ContactImport::Result result = ContactImport::ImportFile(file, *db);
        QCOMPARE(result.Added, 2);
        QCOMPARE(result.Refused, 4);
        const QString refusals = result.Refusals.join(QLatin1Char('\n'));
        for (const QString& line : {QStringLiteral("سطر 3: 25 مقدار"), QStringLiteral("سطر 4: 23 مقدار"),
                                    QStringLiteral("سطر 5: 2 مقدار"), QStringLiteral("سطر 7: شناسه عدد نيست")})
            QVERIFY2(refusals.contains(line), qPrintable(refusals));
        const QMap<QString, QStringList> contacts = contactsOf(*db);
        QCOMPARE(contacts.value(QStringLiteral("علي کريمي")).value(0), QStringLiteral("خانواده"));
        QCOMPARE(contacts.value(QStringLiteral("علي کريمي")).value(1), QStringLiteral("0912"));
        QCOMPARE(contacts.value(QStringLiteral("يک گروه ديگر")).value(0), QStringLiteral("گروه 7"));
    }

    // A NUL character in a value (no phone book on a server can keep one) is
    // refused for that contact, with the reason, in any phone book.
    void refusesAContactWithANul()
    {
        const QStringList lines{
            ContactExport::Header,
            oldLine(1, QStringLiteral("علي کريمي"), QStringLiteral("0912"), QString(), 1),
            oldLine(2, QStringLiteral("رضا"), QStringLiteral("021") + QChar(0) + QStringLiteral("88"), QString(), 1),
        };
        const QString file = folder_->File(QStringLiteral("nul.txt"));
        writeFile(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        const ContactImport::Result result = ContactImport::ImportFile(file, *db);
        QCOMPARE(result.Added, 1);
        QCOMPARE(result.Refused, 1);
        QVERIFY2(result.Refusals.join(QLatin1Char('\n')).contains(QStringLiteral("NUL")),
                 qPrintable(result.Refusals.join(QLatin1Char('\n'))));
        QCOMPARE(contactsOf(*db).keys(), QStringList{QStringLiteral("علي کريمي")});
    }

    // A file that is neither kind is refused and the book left as it was.
    void refusesOtherFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another header") << QByteArray("ID,Name,Phone\r\n1,a,b\r\n");
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\x03", 4);
    }
    void refusesOtherFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString file = folder_->File(QStringLiteral("other.txt"));
        writeFile(file, bytes);
        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        const QMap<QString, QStringList> before = contactsOf(*db);
        QCOMPARE(ContactImport::KindOf(file), ContactImport::Kind::Neither);
        try {
            ContactImport::ImportFile(file, *db);
            QFAIL("imported");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::NotImportable);
        }
        QCOMPARE(contactsOf(*db), before);
    }

    // A file's kind is told by its content, whatever its name; a file of no
    // kind is a vCard file by its name still (its import then says it holds
    // no card), and a path that is no readable file is told apart, with why.
    void kindIsToldByContentThenName_data()
    {
        using ContactImport::Kind;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Kind>("kind");
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mina\r\nEND:VCARD\r\n";
        QTest::newRow("export file named .vcf")
            << "contacts.vcf" << (ContactExport::Header + "\r\n").toUtf8() << Kind::Export;
        QTest::newRow("vCard named .txt") << "phone.txt" << card << Kind::VCard;
        QTest::newRow("vCard after a BOM and a note") << "phone"
                                                      << "\xEF\xBB\xBFexported by a phone\r\n" + card << Kind::VCard;
        QTest::newRow("lower-case vCard after blank lines")
            << "phone" << QByteArray("\r\n\n  \r\nbegin:vcard\nversion:3.0\nfn:Mina\nend:vcard\n") << Kind::VCard;
        QTest::newRow("UTF-16 vCard") << "phone.dat"
                                      << QByteArray("\xFF\xFE")
                + QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(card).utf16()), card.size() * 2)
                                      << Kind::VCard;
        QTest::newRow("Access book named .dat")
            << "old.dat" << QByteArray("\0\x01\0\0Standard Jet DB\0", 20) << Kind::Access;
        QTest::newRow("empty .vcf") << "empty.vcf" << QByteArray() << Kind::VCard;
        QTest::newRow("empty .VCARD") << "EMPTY.VCARD" << QByteArray() << Kind::VCard;
        QTest::newRow("empty .txt") << "empty.txt" << QByteArray() << Kind::Neither;
        QTest::newRow("text .mdb") << "notes.mdb" << QByteArray("notes\r\n") << Kind::Neither;
        QTest::newRow("missing") << "missing.vcf" << QByteArray() << Kind::Unreadable;
        QTest::newRow("folder") << "folder.vcf" << QByteArray() << Kind::Unreadable;
    }
    void kindIsToldByContentThenName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(ContactImport::Kind, kind);
        const QString path = folder_->File(name);
        if (name.startsWith(QLatin1String("folder")))
            QVERIFY(QDir().mkdir(path));
        else if (!name.startsWith(QLatin1String("missing")))
            writeFile(path, bytes);
        QString reason;
        QCOMPARE(ContactImport::KindOf(path, &reason), kind);
        QCOMPARE(reason.isEmpty(), kind != ContactImport::Kind::Unreadable);
    }

    // The encoding is decided on evidence: a UTF-8 file with one byte that is
    // no UTF-8 is read as UTF-8, and the old program's Windows-1256 file with
    // one line of UTF-8 as Windows-1256. Either way the line that does not
    // read is refused by its number, never added garbled.
    void encodingIsDecidedOnEvidence_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("UTF-8 with a byte 0xFF") << true;
        QTest::newRow("Windows-1256 with a line of UTF-8") << false;
    }
    void encodingIsDecidedOnEvidence()
    {
        QFETCH(bool, utf8);
        const QStringList names{QStringLiteral("علي کريمي"), QStringLiteral("مريم احمدي"), QStringLiteral("رضا رضايي"),
                                QStringLiteral("سارا کاظمي"), QStringLiteral("ژاله پورچنگ")};
        const auto encoded = [&](const QString& text) { return utf8 ? text.toUtf8() : windows1256(text); };
        QByteArray bytes = encoded(ContactExport::Header + QStringLiteral("\r\n"));
        for (int n = 0; n < names.size(); ++n) {
            bytes += encoded(oldLine(n + 1, names[n], QStringLiteral("0912"), QStringLiteral("دوست"), 1) + "\r\n");
            if (n == 1) // line 4
                bytes += utf8 ? QByteArray("9,\xFF") + QStringLiteral("ناصر").toUtf8() + QByteArray(22, ',') + "1\r\n"
                              : oldLine(9, QStringLiteral("ناصر"), {}, {}, 1).toUtf8() + "\r\n";
        }
        const ExportFileReader::Result read = ExportFileReader::Read(bytes);
        QCOMPARE(read.Found, utf8 ? ExportFileReader::Encoding::Utf8 : ExportFileReader::Encoding::Windows1256);
        QStringList added;
        for (const ImportedContact& contact : read.Contacts)
            added << contact.Name;
        QCOMPARE(added, names);
        QCOMPARE(read.Refused.size(), 1);
        QVERIFY2(read.Refused.front().startsWith(QStringLiteral("سطر 4: ")) && read.Refused.front().contains("UTF-8"),
                 qPrintable(read.Refused.front()));
    }

    // A value whose quote is never closed takes in no more than its own
    // line: that line is refused by its number, and every other contact is
    // read, whether a quote further on would close it or none does.
    void unclosedQuoteIsReadOverToTheNextLine_data()
    {
        QTest::addColumn<bool>("laterQuote");
        QTest::newRow("no quote after it") << false;
        QTest::newRow("a quoted value further on") << true;
    }
    void unclosedQuoteIsReadOverToTheNextLine()
    {
        QFETCH(bool, laterQuote);
        QStringList lines{ContactExport::Header};
        QStringList names;
        for (int n = 1; n <= 1000; ++n) {
            const QString name = QStringLiteral("مخاطب %1").arg(n);
            if (n == 2) {
                lines << oldLine(n, QStringLiteral("\"") + name, {}, {}, 1); // line 3
                continue;
            }
            names << name;
            lines << oldLine(n, name, {}, n == 500 && laterQuote ? QStringLiteral("\"a, b\"") : QString(), 1);
        }
        const ExportFileReader::Result read =
            ExportFileReader::Read((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        QCOMPARE(read.Refused, QStringList{QStringLiteral("سطر 3: گيومه باز شده در اين سطر بسته نشده است.")});
        QStringList namesRead;
        for (const ImportedContact& contact : read.Contacts)
            namesRead << contact.Name;
        QCOMPARE(namesRead, names);
        QCOMPARE(read.Contacts.value(498).Description, laterQuote ? QStringLiteral("a, b") : QString());
    }

    // A FIFO chosen as the file to import is refused at once, as what the
    // import cannot read, by each of its readers.
    void fifoIsRefusedAtOnce()
    {
        const QString path = folder_->File(QStringLiteral("fifo.txt"));
        const WatchedFifo fifo(path);
        QVERIFY(fifo.Made());
        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        QCOMPARE(ContactImport::KindOf(path), ContactImport::Kind::Unreadable);
        QVERIFY_THROWS_EXCEPTION(Failure, ContactImport::ImportFile(path, *db));
        QVERIFY_THROWS_EXCEPTION(Failure, AccessBook{path});
        QVERIFY(!fifo.Unblocked());
    }

    // An export file larger than any phone book's is refused before it is
    // read, and the book left as it was.
    void oversizedFileIsRefused()
    {
        const QString path = folder_->File(QStringLiteral("huge.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write((ContactExport::Header + QStringLiteral("\r\n")).toUtf8());
            QVERIFY(file.resize(ExportFileReader::MaxFileSize + 1)); // sparse: takes no room on the disk
        }
        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        const QMap<QString, QStringList> before = contactsOf(*db);
        QCOMPARE(ContactImport::KindOf(path), ContactImport::Kind::Export);
        try {
            ContactImport::ImportFile(path, *db);
            QFAIL("imported");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::NotImportable);
            QVERIFY2(failure.Description().contains(QLatin1String("256 MB")), qPrintable(failure.Description()));
        }
        QCOMPARE(contactsOf(*db), before);
    }

    // An import adds its contacts, and the categories it makes, in one
    // transaction: cancelled or failed half way, it leaves the book as it
    // was; done, it tells the book's listeners of every contact added.
    void importIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("done") << "done";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("failed") << "failed";
    }
    void importIsAllOrNothing()
    {
        QFETCH(QString, end);
        const QString file = folder_->File(QStringLiteral("many.txt"));
        writeFile(file, exportFile(1000));
        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        QList<qint64> announced;
        db->SetListeners({.Contact = [&](qint64 id, bool) { announced << id; }, .Definitions = {}, .Reconnected = {}});
        const QMap<QString, QStringList> before = contactsOf(*db);
        FileImport import(file, *db, [&](ImportJob& job, qint64 done) {
            if (done < 400)
                return;
            if (end == u"cancelled")
                job.Cancel();
            else if (end == u"failed")
                throw Failure(DataErrors::EngineFailed, QStringLiteral("the disk went away"));
        });
        bool done = false;
        try {
            done = import.job.Run();
            QVERIFY(end != u"failed");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Description(), QStringLiteral("the disk went away"));
        }
        QCOMPARE(done, end == u"done");
        if (done)
            import.job.Announce(*db);
        const QMap<QString, QStringList> after = contactsOf(*db);
        if (!done) {
            QCOMPARE(after, before);
            QVERIFY(announced.isEmpty());
            Recordset category;
            QVERIFY(!ClsDataBase().CheckFoundCategory(QStringLiteral("گروه 9"), category, *db));
            return;
        }
        QCOMPARE(import.result.Added, 1000);
        QCOMPARE(after.size(), before.size() + 1000);
        QCOMPARE(after.value(QStringLiteral("مخاطب 1000")).value(0), QStringLiteral("گروه 9"));
        QCOMPARE(announced.size(), 1000);
    }

    // Inside the one transaction, a name the book holds and a name the file
    // gave before are both refused and named.
    void oneImportRefusesEveryNameTwice()
    {
        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        ClsDataBase().AddContact(1, QStringLiteral("علي"), QString(), {}, *db);
        const QString file = folder_->File(QStringLiteral("twice.txt"));
        writeFile(file, exportFile(0, {QStringLiteral("سارا"), QStringLiteral("علي"), QStringLiteral("سارا")}));
        FileImport import(file, *db);
        QVERIFY(import.job.Run());
        QCOMPARE(import.result.Added, 1);
        QCOMPARE(import.result.Refused, 2);
        const QString refusals = import.result.Refusals.join(QLatin1Char('\n'));
        for (const QString& name :
             {QStringLiteral("(علي): اين نام در ليست وجود دارد"), QStringLiteral("(سارا): اين نام در ليست وجود دارد")})
            QVERIFY2(refusals.contains(name), qPrintable(refusals));
        QCOMPARE(contactsOf(*db).keys(), (QStringList{QStringLiteral("سارا"), QStringLiteral("علي")}));
    }

    // A name the book holds written otherwise (Farsi Yeh, a zero-width
    // non-joiner), or one the file gave before, is skipped, or adds to that
    // contact what it lacks: the empty field of its own title filled, a number
    // written in another form and an e-mail in other capitals not twice, a
    // taken field's value and the description's lines into the description.
    // The whole import, additions included, is one step of the undo list.
    void duplicateIsSkippedOrMerged_data()
    {
        QTest::addColumn<ContactImport::OnDuplicate>("choice");
        QTest::newRow("skip") << ContactImport::OnDuplicate::Skip;
        QTest::newRow("merge") << ContactImport::OnDuplicate::Merge;
    }
    void duplicateIsSkippedOrMerged()
    {
        QFETCH(ContactImport::OnDuplicate, choice);
        const std::shared_ptr<Connection> db = folder_->OpenShippedDatabase();
        const QString ali = QStringLiteral("علي رضايي");
        ClsDataBase().AddContact(1, ali, QStringLiteral("قديمي"),
                                 {{1, QStringLiteral("021 8877 6655")},
                                  {3, QStringLiteral("تهران")},
                                  {4, QStringLiteral("Ali@Example.com")}},
                                 *db);
        const QMap<QString, QStringList> before = contactsOf(*db);
        // Field 1 is «تلفن», 2 «موبايل», 3 «آدرس», 4 «ايميل»; 6 to 20 are inactive.
        const auto line = [](int id, const QString& name, const QStringList& fields, const QString& description) {
            QStringList values{QString::number(id), name};
            for (int n = 0; n < Schema::FieldCount; ++n)
                values << fields.value(n);
            return (values << description << QStringLiteral("1")).join(QLatin1Char(','));
        };
        const QString file = folder_->File(QStringLiteral("duplicates.txt"));
        writeFile(file,
                  (QStringList{ContactExport::Header,
                               line(1, QStringLiteral("علی‌رضایی"),
                                    {QStringLiteral("+98 21-8877-6655"), QStringLiteral("0912 111 2233"),
                                     QStringLiteral("شيراز"), QStringLiteral("ali@example.COM")},
                                    QStringLiteral("قديمي")),
                               line(2, QStringLiteral("سارا نيکي"), {QStringLiteral("0311 222")}, QString()),
                               line(3, QStringLiteral("سارا نیکی"), {QStringLiteral("0311 333")}, QString())}
                       .join(QStringLiteral("\r\n"))
                   + QStringLiteral("\r\n"))
                      .toUtf8());
        QStringList asked;
        FileImport import(file, *db, {}, [&](const QString& name, const QString& existing) {
            asked << name + QStringLiteral(" > ") + existing;
            return choice;
        });
        QVERIFY(import.job.Run());
        QCOMPARE(
            asked,
            (QStringList{QStringLiteral("علی‌رضایی > ") + ali, QStringLiteral("سارا نیکی > سارا نيکي")}));
        QCOMPARE(import.result.Added, 1);
        const QMap<QString, QStringList> after = contactsOf(*db);
        QCOMPARE(after.keys(), (QStringList{QStringLiteral("سارا نيکي"), ali}));
        const QString refusals = import.result.Refusals.join(QLatin1Char('\n'));
        if (choice == ContactImport::OnDuplicate::Skip) {
            QCOMPARE(import.result.Refused, 2);
            QCOMPARE(after.value(ali), before.value(ali));
            QVERIFY2(refusals.contains(QStringLiteral("نام «%1» در ليست وجود دارد").arg(ali)), qPrintable(refusals));
        } else {
            QCOMPARE(import.result.Merged, 2);
            QCOMPARE(import.result.Refused, 0);
            QStringList merged = before.value(ali);
            merged[2] = QStringLiteral("0912 111 2233");
            merged[21] = QStringLiteral("قديمي\nآدرس: شيراز");
            QCOMPARE(after.value(ali), merged);
            QCOMPARE(after.value(QStringLiteral("سارا نيکي")).value(21), QStringLiteral("تلفن: 0311 333"));
            QVERIFY2(
                refusals.contains(QStringLiteral("به «%1» افزوده شد: موبايل: 0912 111 2233، آدرس: شيراز.").arg(ali)),
                qPrintable(refusals));
        }
        QVERIFY(UndoList::Undo(*db));
        QCOMPARE(contactsOf(*db), before);
    }

    // A book that cannot be changed (a write-protected file, a server role
    // granted only SELECT) is refused before anything is read, in Persian,
    // as a known condition: no error report, the book untouched.
    void readOnlyBookIsRefused_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("write-protected file") << false;
        QTest::newRow("reader role") << true;
    }
    void readOnlyBookIsRefused()
    {
        QFETCH(bool, server);
        const QString file = folder_->File(QStringLiteral("few.txt"));
        writeFile(file, exportFile(5));
        const QString path = folder_->CopyShippedDatabase();
        QString text = ConnectionTextFor(path);
        if (server) {
            text = PgTestServer::ReaderOf(PgTestServer::NewPhoneBook());
        } else {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QByteArray before = hashOf(path);
        Connection db;
        db.Open(text);
        const QMap<QString, QStringList> contacts = contactsOf(db);
        FileImport import(file, db);
        try {
            import.job.Run();
            QFAIL("imported into a read-only book");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::ReadOnlyBook);
            QVERIFY2(failure.Description().startsWith(QStringLiteral("اين دفترچه تلفن فقط خواندني است")),
                     qPrintable(failure.Description()));
        }
        QCOMPARE(import.result.Read, 0);
        QCOMPARE(hashOf(path), before);
        QCOMPARE(contactsOf(db), contacts);
    }

    // A process killed in the middle of an import leaves the book as it was
    // and sound.
    void killedImportLeavesTheBookAsItWas()
    {
        const QString file = folder_->File(QStringLiteral("many.txt"));
        writeFile(file, exportFile(3000));
        const QString path = folder_->CopyShippedDatabase();
        QMap<QString, QStringList> before;
        {
            Connection db;
            db.Open(ConnectionTextFor(path));
            before = contactsOf(db);
        }
        int ends[2];
        QVERIFY(::pipe(ends) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ends[0]);
            Connection db;
            db.Open(ConnectionTextFor(path));
            // Halfway, says so and waits for the kill.
            FileImport import(file, db, [&](ImportJob&, qint64 done) {
                if (done < 1500)
                    return;
                const char halfway = 'h';
                if (::write(ends[1], &halfway, 1) == 1)
                    ::pause();
                ::_exit(1);
            });
            import.job.Run();
            ::_exit(2);
        }
        ::close(ends[1]);
        char halfway = 0;
        const bool said = ::read(ends[0], &halfway, 1) == 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ends[0]);
        QVERIFY2(said, "the import never came halfway");
        QVERIFY(WIFSIGNALED(status));

        Connection db;
        db.Open(ConnectionTextFor(path));
        QSqlQuery check(db.Database());
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        QCOMPARE(contactsOf(db), before);
    }

private:
    std::unique_ptr<TestFolder> folder_;
    ErrorDialogFixture dialog_;
};

QTEST_GUILESS_MAIN(TstExportImport)
#include "tst_ExportImport.moc"
