#include "AccessBookWriter.h"
#include "ErrorDialogFixture.h"
#include "TestFolder.h"

#include "base/Failure.h"
#include "formats/access/AccessBook.h"
#include "formats/access/AccessConversion.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <sys/resource.h>

using namespace AccessBookWriter;

namespace {

const QString TestData = QStringLiteral(PHONEBOOK_MDB_TESTDATA);

// A phone book with what an old book holds: Persian text with Arabic Yeh and
// Keheh, empty and missing values, a description over several lines, memos
// kept in their row, in one long-value row and in a chain of them, a category
// without contacts and one without a name.
Book sampleBook()
{
    Book book;
    book.Categories = {{1, QStringLiteral("خانواده")}, {2, QStringLiteral("همکاران")},
                       {7, QStringLiteral("گروه بي مخاطب")}, {9, std::nullopt}};
    book.Fields = SeedFields();
    book.Fields[5] = FieldDefinition{6, QStringLiteral("کد ملي"), 0, true};
    book.Fields[19] = FieldDefinition{20, QString(), 2, false};
    AccessBookWriter::Contact ali{3, QStringLiteral("علي کريمي"), {}, QStringLiteral("خط اول\r\nخط دوم\r\nخط سوم"), 1};
    ali.Fields[0] = QStringLiteral("021-88776655");
    ali.Fields[1] = QString(); // empty, not missing
    ali.Fields[4] = QStringLiteral("Fax: 021, ext 12");
    ali.Fields[19] = QStringLiteral("يک کاف ک و ياي ي");
    AccessBookWriter::Contact noFields{5, QStringLiteral("بي فيلد"), {}, std::nullopt, 2};
    AccessBookWriter::Contact midMemo{8, QStringLiteral("ميانه"), {}, QString(1500, QChar(0x06A9)), 2};
    AccessBookWriter::Contact longMemo{12, QStringLiteral("Long memo"), {}, {}, 1};
    QString memo;
    for (int i = 0; memo.size() < 20000; ++i)
        memo += QStringLiteral("سطر %1 از يک يادداشت بلند\r\n").arg(i);
    longMemo.Description = memo;
    AccessBookWriter::Contact noCategory{13, QStringLiteral("بي گروه"), {}, QString(), std::nullopt};
    book.Contacts = {ali, noFields, midMemo, longMemo, noCategory};
    return book;
}

QString text(const AccessBookWriter::Text& value)
{
    return value.value_or(QString());
}

QByteArray utf16(const QString& value)
{
    return QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
}

// The most memory any child that read for this process took, in KB.
long childrenPeak()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

long ownPeak()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TstAccessConversion : public QObject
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

    // The new book holds every contact with its ID, values and category,
    // every category with its ID, and the field titles as they were; the
    // report says nothing was lost.
    void keepsEverything()
    {
        const Book book = sampleBook();
        const QString mdb = folder_->File(QStringLiteral("DataB.mdb"));
        WriteFile(mdb, book);
        const QByteArray before = readAll(mdb);
        const QString target = AccessConversion::BookPathFor(mdb);
        QCOMPARE(target, folder_->File(QStringLiteral("DataB.db")));
        QList<qint64> progress;
        const AccessConversion::Counts counts =
            AccessConversion::Convert(mdb, target, [&](qint64 done, qint64) { progress << done; });
        QCOMPARE(counts.Read, 5);
        QCOMPARE(counts.Written, 5);
        QCOMPARE(counts.Refused, 0);
        QCOMPARE(progress.value(progress.size() - 1), 5);
        QCOMPARE(readAll(mdb), before); // the Access file is only read
        QVERIFY(readAll(counts.ReportPath).contains("نوشته شده: 5، رد شده: 0"));

        Connection db;
        db.Open(ConnectionTextFor(target));
        ClsDataBase data;
        Recordset records;
        data.GetAllCats(records, db);
        QMap<qint64, QString> categories;
        for (; !records.EOF(); records.MoveNext())
            categories.insert(records.Fields(Schema::ID).toLongLong(), records.Fields(Schema::CatName).toString());
        QCOMPARE(categories.size(), book.Categories.size());
        for (const Category& category : book.Categories)
            QCOMPARE(categories.value(category.ID), text(category.CatName));

        for (const AccessBookWriter::Contact& contact : book.Contacts) {
            data.GetNameInfo(contact.ID, records, db);
            QVERIFY2(!records.EOF(), qPrintable(text(contact.Name)));
            QCOMPARE(records.Fields(Schema::Name).toString(), text(contact.Name));
            for (int n = 1; n <= Schema::FieldCount; ++n)
                QCOMPARE(records.Fields(Schema::Field(n)).toString(), text(contact.Fields[size_t(n - 1)]));
            QCOMPARE(records.Fields(Schema::Description).toString(), text(contact.Description));
            QCOMPARE(records.Fields(Schema::CatID).isNull(), !contact.CatID.has_value());
            if (contact.CatID)
                QCOMPARE(records.Fields(Schema::CatID).toLongLong(), *contact.CatID);
        }

        data.GetAllFields(records, db);
        for (const FieldDefinition& field : book.Fields) {
            QCOMPARE(records.Fields(Schema::FieldName(field.Number)).toString(), field.Title);
            QCOMPARE(records.Fields(Schema::FieldAlign(field.Number)).toInt(), field.Align);
            QCOMPARE(records.Fields(Schema::FieldActive(field.Number)).toBool(), field.Active);
        }

        // A second conversion beside it never replaces the first book.
        WriteFile(mdb, book);
        QCOMPARE(AccessConversion::BookPathFor(mdb), folder_->File(QStringLiteral("DataB-2.db")));
    }

    // A row that cannot be kept (an ID used twice) is refused and named in
    // the report; the rest is written.
    void reportsWhatItRefuses()
    {
        Book book = sampleBook();
        book.Contacts[1].ID = book.Contacts[0].ID;
        const QString mdb = folder_->File(QStringLiteral("old.mdb"));
        WriteFile(mdb, book);
        const AccessConversion::Counts counts =
            AccessConversion::Convert(mdb, folder_->File(QStringLiteral("new.db")));
        QCOMPARE(counts.Read, 5);
        QCOMPARE(counts.Written, 4);
        QCOMPARE(counts.Refused, 1);
        QCOMPARE(counts.ReportPath, folder_->File(QStringLiteral("new-conversion.txt")));
        const QString report = QString::fromUtf8(readAll(counts.ReportPath));
        QVERIFY2(report.contains(QStringLiteral("tblPhones، رديف 2 (بي فيلد): نوشته نشد")), qPrintable(report));
    }

    // Files that are not an Access phone book fail in words, and leave no
    // book behind.
    void refusesWhatIsNotAPhoneBook_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("says");
        QTest::newRow("another Access database")
            << TestData + QStringLiteral("/testIndexCodesV1997.mdb") << QStringLiteral("no table tblPhones");
        QTest::newRow("a text file") << QStringLiteral(PHONEBOOK_SOURCE_DIR "/README.md")
                                     << QStringLiteral("not an Access database");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/DataB.mdb") << QStringLiteral("cannot be read");
    }
    void refusesWhatIsNotAPhoneBook()
    {
        QFETCH(QString, path);
        QFETCH(QString, says);
        const QString target = folder_->File(QStringLiteral("DataB.db"));
        try {
            AccessConversion::Convert(path, target);
            QFAIL("converted");
        } catch (const Failure& failure) {
            QVERIFY2(failure.Description().contains(says), qPrintable(failure.Description()));
        }
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".new")));
    }

    // Without its reader program the conversion fails naming it, and the
    // Access file is not taken for a damaged one.
    void saysWhenTheReaderIsMissing()
    {
        const QString mdb = folder_->File(QStringLiteral("DataB.mdb"));
        WriteFile(mdb, sampleBook());
        const QByteArray reader = qgetenv("PHONEBOOK_ACCESS_READER");
        qputenv("PHONEBOOK_ACCESS_READER", "/nonexistent/phonebook-access-reader");
        const auto restore = qScopeGuard([&] { qputenv("PHONEBOOK_ACCESS_READER", reader); });
        const QString target = AccessConversion::BookPathFor(mdb);
        try {
            AccessConversion::Convert(mdb, target);
            QFAIL("converted");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), int(DataErrors::EngineFailed));
            QVERIFY2(failure.Description().contains(QStringLiteral("/nonexistent/phonebook-access-reader")),
                     qPrintable(failure.Description()));
            QVERIFY(!AccessBook::Refusal(failure, mdb));
        }
        QVERIFY(!QFile::exists(target));
    }

    // Files no one here wrote: Jet 3 text read as Windows Arabic gives Arabic
    // letters; Jet 4's compressed Unicode comes back whole.
    void readsRealFiles()
    {
        for (const char* name : {"/testIndexCodesV1997.mdb", "/testUnicodeCompV2003.mdb"})
            QVERIFY2(QFileInfo::exists(TestData + QLatin1String(name)), qPrintable(TestData + QLatin1String(name)));
        const QList<QStringList> jet3 =
            AccessBook::TableRows(TestData + QStringLiteral("/testIndexCodesV1997.mdb"), QStringLiteral("Table1"));
        QMap<QString, QString> byName;
        for (const QStringList& row : jet3)
            byName.insert(row.value(0), row.value(1));
        QCOMPARE(jet3.size(), 275);
        QCOMPARE(byName.value(QStringLiteral("row200")), QStringLiteral("AAبAA"));
        QCOMPARE(byName.value(QStringLiteral("row201")), QStringLiteral("AAةAA"));

        const QList<QStringList> jet4 =
            AccessBook::TableRows(TestData + QStringLiteral("/testUnicodeCompV2003.mdb"), QStringLiteral("Table"));
        QCOMPARE(jet4.size(), 8);
        QCOMPARE(jet4[0], (QStringList{QStringLiteral("1"), QStringLiteral("only ascii chars")}));
        QCOMPARE(jet4[2].value(1), QStringLiteral("Мир"));
        QCOMPARE(jet4[3].value(1), QString::fromUtf16(u"\u03F0\u03B1\u1F76 \u03C4\u1F79\u03C4' \u1F10\u03B3\u1F7C "
                                                     u"\u039A\u1F7B\u03F0\u03BB\u03C9\u03C0\u03B1"));
        QCOMPARE(jet4[4].value(1), QStringLiteral("漢字仮名交じり文"));
        QString every;
        for (char16_t c = 1; c <= 0xFF; ++c)
            every += QChar(c);
        QCOMPARE(jet4[7].value(1), every);
    }

    // Damaged files (cut short, pages overwritten) fail with a failure or
    // convert what can be read; the program never crashes and a book it
    // leaves is complete.
    void damagedFilesFailClearly()
    {
        Book book = sampleBook();
        for (int i = 0; i < 300; ++i)
            book.Contacts << AccessBookWriter::Contact{
                100 + i, QStringLiteral("مخاطب %1").arg(i), {}, QStringLiteral("يادداشت"), 1};
        const QByteArray whole = Write(book);
        const int pages = int(whole.size() / 4096);
        QList<QPair<QString, QByteArray>> damaged;
        for (const qsizetype size : {qsizetype(0), qsizetype(100), qsizetype(4096), qsizetype(4096 * 3 + 17),
                                     whole.size() / 2, whole.size() - 1})
            damaged << qMakePair(QStringLiteral("cut at %1").arg(size), whole.left(size));
        QRandomGenerator random(21);
        for (int page = 0; page < pages; ++page) {
            QByteArray zeros = whole;
            zeros.replace(page * 4096, 4096, QByteArray(4096, '\0'));
            damaged << qMakePair(QStringLiteral("page %1 zeroed").arg(page), zeros);
            QByteArray noise = whole;
            for (int i = 0; i < 4096; ++i)
                noise[page * 4096 + i] = char(random.bounded(256));
            if (page == 0)
                noise.replace(0, 20, whole.left(20)); // still looks like an Access file
            damaged << qMakePair(QStringLiteral("page %1 noise").arg(page), noise);
        }
        int failed = 0;
        for (int i = 0; i < damaged.size(); ++i) {
            const QString mdb = folder_->File(QStringLiteral("damaged%1.mdb").arg(i));
            const QString target = folder_->File(QStringLiteral("damaged%1.db").arg(i));
            writeFile(mdb, damaged[i].second);
            try {
                const AccessConversion::Counts counts = AccessConversion::Convert(mdb, target);
                QVERIFY2(counts.Written + counts.Refused >= counts.Read, qPrintable(damaged[i].first));
                Connection db;
                db.Open(ConnectionTextFor(target));
            } catch (const Failure& failure) {
                ++failed;
                QVERIFY2(!failure.Description().isEmpty(), qPrintable(damaged[i].first));
                QVERIFY2(
                    QDir(folder_->Path())
                        .entryList({QFileInfo(target).fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden)
                        .isEmpty(),
                    qPrintable(damaged[i].first));
            }
        }
        QVERIFY(failed >= 6); // at least every file cut short
    }

    // The files beside the new book are the person's own: notes under the
    // report's name, a file named like the book being written, a link under
    // the next report name. They survive byte for byte; the report takes the
    // first free name, which the conversion gives back.
    void keepsTheFilesBesideTheBook()
    {
        const QString mdb = folder_->File(QStringLiteral("conv2.mdb"));
        WriteFile(mdb, sampleBook());
        const QString notes = folder_->File(QStringLiteral("conv2-conversion.txt"));
        const QString unfinished = folder_->File(QStringLiteral("conv2.db.new"));
        const QString link = folder_->File(QStringLiteral("conv2-conversion-2.txt"));
        const QString victim = folder_->File(QStringLiteral("victim.txt"));
        writeFile(notes, "my own notes");
        writeFile(unfinished, "not the program's");
        writeFile(victim, "another user's file");
        QVERIFY(QFile::link(victim, link));
        const QString target = folder_->File(QStringLiteral("conv2.db"));
        const AccessConversion::Counts counts = AccessConversion::Convert(mdb, target);
        QCOMPARE(counts.Written, 5);
        QCOMPARE(counts.ReportPath, folder_->File(QStringLiteral("conv2-conversion-3.txt")));
        QVERIFY(readAll(counts.ReportPath).contains("نوشته شده: 5، رد شده: 0"));
        QCOMPARE(readAll(notes), QByteArray("my own notes"));
        QCOMPARE(readAll(unfinished), QByteArray("not the program's"));
        QCOMPARE(readAll(victim), QByteArray("another user's file"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(
            QDir(folder_->Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            (QStringList{QStringLiteral("conv2-conversion-2.txt"), QStringLiteral("conv2-conversion-3.txt"),
                         QStringLiteral("conv2-conversion.txt"), QStringLiteral("conv2.db"),
                         QStringLiteral("conv2.db.new"), QStringLiteral("conv2.mdb"), QStringLiteral("victim.txt")}));

        // A link planted under the book's own name is a name taken: refused,
        // and what it points to stays as it was.
        const QString planted = folder_->File(QStringLiteral("planted.db"));
        QVERIFY(QFile::link(folder_->File(QStringLiteral("nowhere.db")), planted));
        QVERIFY_THROWS_EXCEPTION(Failure, AccessConversion::Convert(mdb, planted));
        QVERIFY(QFileInfo(planted).isSymLink());
        QVERIFY(!QFileInfo::exists(folder_->File(QStringLiteral("nowhere.db"))));
    }

    // A file of the wrong kind or a damaged one fails with the number that
    // tells which, and a person is told which in Persian. A file that
    // declares more columns than Access allows is damaged and refused before
    // the reader takes memory for each: the reading process stays within a
    // bound however many it declares.
    void namesWhatTheFileIsNot_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("says");
        const QString notAccess = QStringLiteral("اين فايل بانک اطلاعات Access نيست:");
        const QString notBook =
            QStringLiteral("اين فايل بانک اطلاعات Access است، ولي دفترچه تلفن نسخه قبلي برنامه نيست:");
        const QString damaged = QStringLiteral("اين فايل آسيب ديده است و دفترچه تلفن از آن خوانده نمي شود:");
        const QByteArray book = Write(sampleBook());
        QTest::newRow("a text file") << QByteArray("Provider=SQLite;\r\n") << DataErrors::NotImportable << notAccess;
        QTest::newRow("no table tblPhones")
            << QByteArray(book).replace("tblPhones", "tblOthers") << DataErrors::NoPhoneBook << notBook;
        QTest::newRow("tblPhones without CatID")
            << QByteArray(book).replace(utf16(QStringLiteral("CatID")), utf16(QStringLiteral("CatXX")))
            << DataErrors::NoPhoneBook << notBook;
        QTest::newRow("no catalog") << book.left(2 * 4096) << DataErrors::DamagedFile << damaged;
        QTest::newRow("256 columns") << WriteDeclaringColumns(sampleBook(), 256) << DataErrors::DamagedFile << damaged;
        QTest::newRow("65535 columns") << WriteDeclaringColumns(sampleBook(), 65535) << DataErrors::DamagedFile
                                       << damaged;
    }
    void namesWhatTheFileIsNot()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint32, number);
        QFETCH(QString, says);
        const QString mdb = folder_->File(QStringLiteral("DataB.mdb"));
        writeFile(mdb, bytes);
        const QString target = folder_->File(QStringLiteral("DataB.db"));
        try {
            AccessConversion::Convert(mdb, target);
            QFAIL("converted");
        } catch (const Failure& failure) {
            QVERIFY2(failure.Number() == number, qPrintable(failure.Description()));
            QCOMPARE(AccessBook::Refusal(failure, mdb), says + QStringLiteral("\r\n") + mdb);
        }
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".new")));
        // Beyond what it shares with this process, a child takes a few
        // buffers of a quarter megabyte for each column of the three tables.
        QVERIFY2(childrenPeak() < ownPeak() + 100 * 1024,
                 qPrintable(QStringLiteral("%1 KB, this process %2 KB").arg(childrenPeak()).arg(ownPeak())));
    }

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<TestFolder> folder_;
    ErrorDialogFixture dialog_;
};

QTEST_GUILESS_MAIN(TstAccessConversion)
#include "tst_AccessConversion.moc"
