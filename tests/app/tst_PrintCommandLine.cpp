// The printed list from the command line: the program itself, without a
// display.
#include "PdfText.h"
#include "RunWithoutDisplay.h"
#include "TestFolder.h"

#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/engine/ConnectionParts.h"

#include <QFile>
#include <QTest>

// Each test gets its own folder holding a copy of the shipped phone book, into which init adds two
// contacts in one category and one in another. The tests then run the program with --print and
// check its exit status, its output streams and the text of the PDF.
class TstPrintCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        book_ = folder_->CopyShippedDatabase();
        pdf_ = folder_->File(QStringLiteral("list.pdf"));
        Connection db;
        db.Open(ConnectionTextFor(book_));
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), db);
        // Each pair gives a field number and its value; the name holds a comma, so the whole
        // string must come back as one name.
        data.AddContact(friends, QStringLiteral("Mr. John Richter,James Doe Sr."), {},
                        {{1, QStringLiteral("905-777-1234")}, {2, QStringLiteral("0912 345 0000")}}, db);
        data.AddContact(friends, QStringLiteral("سارا"), {},
                        {{1, QStringLiteral("۰۲۱-۸۸۷۷۶۶۵۵")}, {4, QStringLiteral("sara@ab.ir")}}, db);
        // This contact is in another category, so its "0215" must not reach a list printed for the
        // first one.
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), db), QStringLiteral("ديگري"), {},
                        {{1, QStringLiteral("0215")}}, db);
    }
    // Dropping the folder after each test discards the book copy and any PDF.
    void cleanup() { folder_.reset(); }

    void printsWithoutADisplay_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("cards") << QStringLiteral("cards");
        QTest::newRow("table") << QStringLiteral("table");
    }
    // The contacts of the category, their values in their written order,
    // every field with a value under its title, the page total; the line
    // on standard output says how many went where.
    void printsWithoutADisplay()
    {
        QFETCH(QString, layout);
        const ProgramOutcome printed = RunWithoutDisplay(
            {"--print", pdf_, "--from", book_, "--category", QStringLiteral("دوستان"), "--layout", layout});
        QCOMPARE(printed.status, 0);
        // The count 2 matches the two contacts init put in that category. The path sits between
        // U+2068 and U+2069 isolate marks so it keeps its own direction inside the right-to-left
        // sentence.
        QCOMPARE(printed.out, QStringLiteral("2 مخاطب در 1 صفحه در فايل «\u2068%1\u2069» چاپ شد.\n").arg(pdf_));
        const QString text = pdfText(pdf_);
        QVERIFY2(!text.isEmpty(), qPrintable(pdf_));
        for (const QString& shown :
             {QStringLiteral("Mr. John Richter,James Doe Sr."), QStringLiteral("905-777-1234"),
              QStringLiteral("0912 345 0000"), QStringLiteral("۰۲۱-۸۸۷۷۶۶۵۵"), QStringLiteral("sara@ab.ir"),
              QStringLiteral("تلفن"), QStringLiteral("موبايل"), QStringLiteral("ايميل"), QStringLiteral("دوستان")})
            QVERIFY2(text.simplified().contains(shown), qPrintable(shown + u'\n' + text));
        QVERIFY(!text.contains(QLatin1String("0215")));
        // Spaces are stripped because extraction may space the page total differently; one page of
        // one is expected.
        QVERIFY2(withoutSpaces(text).contains(QStringLiteral("صفحه۱از۱")), qPrintable(text));
    }

    // An unknown category, a category without contacts and a file that
    // cannot be written are refused, with nothing written; a wrong use is
    // misuse.
    void refusesWhatItCannotPrint()
    {
        const ProgramOutcome unknown =
            RunWithoutDisplay({"--print", pdf_, "--from", book_, "--category", QStringLiteral("ناشناس")});
        QCOMPARE(unknown.status, 1);
        QVERIFY2(unknown.err.contains(QStringLiteral("دسته بندي «ناشناس» در دفترچه تلفن وجود ندارد.")),
                 qPrintable(unknown.err));
        const ProgramOutcome empty =
            RunWithoutDisplay({"--print", pdf_, "--from", book_, "--category", QStringLiteral("همکاران")});
        QCOMPARE(empty.status, 1);
        QVERIFY2(empty.err.contains(QStringLiteral("مخاطبي براي چاپ وجود ندارد")), qPrintable(empty.err));
        // Neither refused run may leave a file behind.
        QVERIFY(!QFile::exists(pdf_));
        // The folder itself as the output path cannot be written as a file; no category is given
        // here.
        const ProgramOutcome folder = RunWithoutDisplay({"--print", folder_->Path(), "--from", book_});
        QCOMPARE(folder.status, 1);
        QVERIFY2(folder.err.contains(QStringLiteral("قابل نوشتن نيست")), qPrintable(folder.err));

        // Missing output path, unknown layout, option without its value, unknown option: each must
        // exit with 2, which is kept apart from the status 1 of a refusal.
        for (const QStringList& misuse :
             {QStringList{"--print"}, QStringList{"--print", pdf_, "--layout", "wide"},
              QStringList{"--print", pdf_, "--from"}, QStringList{"--print", pdf_, "-x", "y"}})
            QVERIFY2(RunWithoutDisplay(misuse).status == 2, qPrintable(misuse.join(u' ')));
        QVERIFY(!QFile::exists(pdf_));
    }

private:
    std::unique_ptr<TestFolder> folder_;
    QString book_;
    QString pdf_;
};

QTEST_MAIN(TstPrintCommandLine)
#include "tst_PrintCommandLine.moc"
