#include "ErrorDialogFixture.h"
#include "NamesInListOrder.h"
#include "PdfText.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"

#include "base/ProgramFolder.h"
#include "settings/Settings.h"
#include "store/book/ClsDataBase.h"
#include "ui/print/FrmPrintOptions.h"
#include "ui/print/FrmPrintProgress.h"
#include "ui/print/PrintPhoneList.h"
#include "ui/print/PrintedContacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The foot of a page as pdfText reads it, without spaces.
QString foot(int page, int total)
{
    return QStringLiteral("صفحه%1از%2")
        .arg(PhoneListPainter::PersianDigits(QString::number(page)),
             PhoneListPainter::PersianDigits(QString::number(total)));
}

} // namespace

class TstPrintPhoneList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
            QSKIP("pdftotext (poppler-utils) is not installed");
    }
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        SetProgramFolderForTests(folder_->Path());
        db_ = folder_->OpenShippedDatabase();
        errors_.Start();
        pdf_ = folder_->File(QStringLiteral("list.pdf"));
        boxes_ = std::make_unique<ScriptedMsgBox>();
        PrintPhoneListDialogs::SetOptionsDialog([this](FrmPrintOptions& options) {
            if (table_)
                options.findChild<QRadioButton*>(QStringLiteral("OptTable"))->setChecked(true);
            return true;
        });
        PrintPhoneListDialogs::SetPrintDialog([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf_);
            return true;
        });
    }
    void cleanup()
    {
        PrintPhoneListDialogs::SetOptionsDialog({});
        PrintPhoneListDialogs::SetPrintDialog({});
        PrintPhoneListDialogs::SetProgressWatcher({});
        boxes_.reset();
        table_ = false;
        errors_.End();
        db_.reset();
        SetProgramFolderForTests({});
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(errors_);
    }

    // Names in Persian alphabetical order, every active field with its title,
    // the company at the top, page numbers in Persian digits.
    void printsNamesInOrderWithTheirFields()
    {
        Settings::program().setCompanyName(QStringLiteral("شرکت نمونه"));
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("يوسف کاظمي"), {}, {{1, "0217001"}, {4, "y@k.ir"}}, *db_);
        data.AddContact(friends, QStringLiteral("پروين اعتصامي"), {}, {{2, "09121"}, {6, "hidden7"}}, *db_);
        data.AddContact(friends, QStringLiteral("بهرام"), {}, {{3, QStringLiteral("تهران، خيابان ولي عصر")}}, *db_);
        data.AddContact(friends, QStringLiteral("آرش"), {}, {{5, "0215"}}, *db_);
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *db_), QStringLiteral("ديگري"), {}, {}, *db_);

        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        // The end says how many contacts went where.
        QCOMPARE(boxes_->Texts(),
                 QStringList{QStringLiteral("4 مخاطب در 1 صفحه در فايل «\u2068%1\u2069» چاپ شد.").arg(pdf_)});
        const QString text = pdfText(pdf_);
        const QStringList names{QStringLiteral("آرش"), QStringLiteral("بهرام"), QStringLiteral("پروين اعتصامي"),
                                QStringLiteral("يوسف کاظمي")};
        qsizetype at = 0;
        for (const QString& name : names) {
            const qsizetype found = text.indexOf(name, at);
            QVERIFY2(found >= 0, qPrintable(name + QStringLiteral(" not in order in:\n") + text));
            at = found;
        }
        for (const char* value : {"0217001", "y@k.ir", "09121", "0215"})
            QVERIFY2(text.contains(QLatin1String(value)), value);
        QVERIFY(text.contains(QStringLiteral("تهران")) && text.contains(QStringLiteral("خيابان ولي عصر")));
        for (const char* title : {"تلفن", "موبايل", "آدرس", "ايميل", "فکس"})
            QVERIFY2(text.contains(QString::fromUtf8(title)), title);
        QVERIFY(!text.contains(QLatin1String("hidden7"))); // an inactive field is not printed
        QVERIFY(!text.contains(QStringLiteral("ديگري")));
        QVERIFY(text.contains(QStringLiteral("شرکت نمونه")));
        QVERIFY(withoutSpaces(text).contains(foot(1, 1)));
    }

    // A category's contacts, read in the order stored, and every contact
    // come in the list's order: no value before the empty name.
    void readsContactsInTheListsOrder()
    {
        const qint64 family = ClsDataBase().GetCatID(QStringLiteral("خانواده"), *db_);
        StoreNamesInListOrder(*db_, family);
        QStringList expected;
        for (const ListedContact& contact : NamesInListOrder)
            expected << (contact.Name.isNull() ? QStringLiteral("<none>") : contact.Name);
        for (const QString& category : {QStringLiteral("همه"), QStringLiteral("خانواده")}) {
            QStringList names;
            for (const Contact& contact : PrintedContacts::Read(category, *db_))
                names << (contact.Name.isNull() ? QStringLiteral("<none>") : contact.Name);
            QCOMPARE(names, expected);
        }
    }

    // 10,000 contacts: the window is painted a part at a time, with the
    // progress shown, and every page ends whole; Cancel stops the job and
    // leaves no file.
    void printsManyAndCancels()
    {
        ClsDataBase data;
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *db_);
        db_->Execute("BEGIN");
        for (int i = 0; i < 10000; ++i)
            data.AddContact(family, QStringLiteral("مخاطب %1").arg(i, 5, 10, QLatin1Char('0')), {},
                            {{1, QStringLiteral("021%1").arg(i)}, {2, QStringLiteral("0912%1").arg(i)}}, *db_);
        db_->Execute("COMMIT");

        int ticks = 0;
        PrintPhoneListDialogs::SetProgressWatcher([&](FrmPrintProgress* progress) {
            QVERIFY(progress->findChild<QProgressBar*>(QStringLiteral("PrgPrint")));
            connect(progress, &FrmPrintProgress::Progressed, progress, [&] { ++ticks; });
        });
        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        QVERIFY(QFile::exists(pdf_));
        const QString text = pdfText(pdf_);
        QVERIFY(text.contains(QStringLiteral("مخاطب 09999")));
        QVERIFY(text.contains(QLatin1String("09129999")));
        const int pages = int(text.count(u'\f'));
        QVERIFY(pages > 50);
        QVERIFY(withoutSpaces(text).contains(foot(10, pages)));
        QFile::remove(pdf_);

        int done = -1;
        PrintPhoneListDialogs::SetProgressWatcher([&](FrmPrintProgress* progress) {
            connect(progress, &FrmPrintProgress::Progressed, progress, [&, progress](int painted) {
                if (done < 0) {
                    done = painted;
                    progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
                }
            });
        });
        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QVERIFY(done > 0 && done < 20000);
        QVERIFY(!QFile::exists(pdf_));
    }

    // A PDF chosen over a symbolic link replaces the link, and the file it
    // points to stays as it was; a print cancelled keeps the file it would
    // have replaced, and leaves nothing beside it.
    void aPdfReplacesALinkAndACancelKeepsTheOldFile()
    {
        ClsDataBase data;
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *db_);
        db_->Execute("BEGIN");
        for (int i = 0; i < 400; ++i)
            data.AddContact(family, QStringLiteral("مخاطب %1").arg(i), {}, {{1, QStringLiteral("021%1").arg(i)}}, *db_);
        db_->Execute("COMMIT");
        const QString victim = folder_->File(QStringLiteral("important.conf"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the victim's settings");
        }
        QVERIFY(QFile::link(victim, pdf_));
        const auto contents = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QCOMPARE(contents(victim), QByteArray("the victim's settings"));
        QVERIFY(!QFileInfo(pdf_).isSymLink());
        const QByteArray printed = contents(pdf_);
        QVERIFY(printed.startsWith("%PDF"));

        bool cancelled = false;
        PrintPhoneListDialogs::SetProgressWatcher([&](FrmPrintProgress* progress) {
            connect(progress, &FrmPrintProgress::Progressed, progress, [&, progress] {
                if (!cancelled) {
                    cancelled = true;
                    progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
                }
            });
        });
        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QVERIFY(cancelled);
        QCOMPARE(contents(pdf_), printed);
        QCOMPARE(QDir(folder_->Path()).entryList({QStringLiteral("list.pdf*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("list.pdf")});
    }

    // A character that steers the direction of what follows it (an override,
    // an embedding, an isolate), hidden by the list and the editor, reverses
    // nothing on paper either: names and values print in their stored order.
    void printsValuesAsTheListShowsThem()
    {
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("\u202ESara Ahmadi"), {},
                        {{1, QStringLiteral("\u202E09121112222")}, {2, QStringLiteral("\u2067mail@ab.ir\u2069x")}},
                        *db_);
        data.AddContact(friends, QStringLiteral("\u202Bرضا\u202C Tehrani"), {},
                        {{4, QStringLiteral("\u202Dab\u202Ccd")}}, *db_);

        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        const QString text = pdfText(pdf_);
        for (const char* shown : {"Sara Ahmadi", "09121112222", "mail@ab.ir", "Tehrani", "cd"})
            QVERIFY2(text.contains(QLatin1String(shown)), qPrintable(QString::fromUtf8(shown) + u'\n' + text));
        for (const char* reversed : {"idamhA", "22221112190", "ri.ba@liam"})
            QVERIFY2(!text.contains(QLatin1String(reversed)), qPrintable(QString::fromUtf8(reversed) + u'\n' + text));
    }

    // Both layouts.
    void printsValuesInTheirWrittenOrder_data()
    {
        QTest::addColumn<bool>("table");
        QTest::newRow("cards") << false;
        QTest::newRow("table") << true;
    }
    // Numbers with spaces or dashes and a Latin name with its points and
    // commas print in their written order beside Persian text.
    void printsValuesInTheirWrittenOrder()
    {
        QFETCH(bool, table);
        table_ = table;
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("Mr. John Richter,James Doe Sr."), {},
                        {{1, QStringLiteral("905-777-1234")}, {2, QStringLiteral("0912 345 0000")}}, *db_);
        data.AddContact(friends, QStringLiteral("سارا"), {}, {{1, QStringLiteral("۰۲۱-۸۸۷۷۶۶۵۵")}}, *db_);

        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        const QString text = pdfText(pdf_);
        for (const QString& value : {QStringLiteral("Mr. John Richter,James Doe Sr."), QStringLiteral("905-777-1234"),
                                     QStringLiteral("0912 345 0000"), QStringLiteral("۰۲۱-۸۸۷۷۶۶۵۵")})
            QVERIFY2(text.simplified().contains(value), qPrintable(value + u'\n' + text));
    }

    void persianTextIsRightAligned_data() { printsValuesInTheirWrittenOrder_data(); }
    // Names and values of any length end at the right edge of their column:
    // on a card every line ends where the name and the company name end, in
    // the table every address ends where its column's title ends.
    void persianTextIsRightAligned()
    {
        QFETCH(bool, table);
        table_ = table;
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("آرش"), {}, {{3, QStringLiteral("خيابان ولي عصر، کوچه ياس، پلاک ۴")}},
                        *db_);
        data.AddContact(friends, QStringLiteral("پروين اعتصامي"), {}, {{3, QStringLiteral("تهران")}}, *db_);
        Settings::program().setCompanyName(QStringLiteral("شرکت نمونه"));
        PrintPhoneListDialogs::SetOptionsDialog([table](FrmPrintOptions& options) {
            options.findChild<QRadioButton*>(table ? QStringLiteral("OptTable") : QStringLiteral("OptCards"))
                ->setChecked(true);
            auto* fields = options.findChild<QListWidget*>(QStringLiteral("LstFields"));
            for (int i = 0; i < fields->count(); ++i)
                if (fields->item(i)->text() != QStringLiteral("آدرس"))
                    fields->item(i)->setCheckState(Qt::Unchecked);
            return true;
        });
        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        // The lines of the body, between the head's line and the foot's, by
        // their top, each with the right edges of its pieces.
        QList<PdfPiece> pieces = pdfPieces(pdf_);
        std::sort(pieces.begin(), pieces.end(),
                  [](const PdfPiece& a, const PdfPiece& b) { return a.Box.top() < b.Box.top(); });
        QList<QList<qreal>> lines;
        qreal top = -10;
        for (const PdfPiece& piece : pieces) {
            if (piece.Box.top() > top + 2)
                lines.append(QList<qreal>{});
            top = lines.last().isEmpty() ? piece.Box.top() : top;
            lines.last() << piece.Box.right();
        }
        lines.removeLast(); // the foot
        if (!table) {
            // The company name at the head too; the date and the category
            // stand in the head's left and middle thirds.
            lines.removeIf([](const QList<qreal>& line) { return *std::min_element(line.begin(), line.end()) < 200; });
            QCOMPARE(lines.size(), 5);
            const qreal right = *std::max_element(lines[0].begin(), lines[0].end());
            for (const QList<qreal>& line : lines)
                QVERIFY2(qAbs(*std::max_element(line.begin(), line.end()) - right) < 1, qPrintable(pdfText(pdf_)));
            return;
        }
        // Under the head the titles and the two contacts.
        QVERIFY2(lines.size() > 3, qPrintable(pdfText(pdf_)));
        lines = lines.mid(lines.size() - 3);
        // The titles' line: "نام" on the right, then "آدرس", whose right edge
        // every address reaches.
        QList<qreal> titles = lines.takeFirst();
        std::sort(titles.begin(), titles.end());
        const qreal addressRight =
            *std::find_if(titles.rbegin(), titles.rend(), [&](qreal right) { return right < titles.last() - 20; });
        for (const QList<qreal>& line : lines)
            QVERIFY2(std::any_of(line.begin(), line.end(), [&](qreal right) { return qAbs(right - addressRight) < 1; }),
                     qPrintable(pdfText(pdf_)));
    }

    // The table: a line a contact with the fields ticked as columns, a page
    // total at each foot, fewer pages than the cards of the same contacts.
    void theTableHasTheTickedFieldsAndThePageTotal()
    {
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        db_->Execute("BEGIN");
        for (int i = 0; i < 300; ++i)
            data.AddContact(friends, QStringLiteral("مخاطب %1").arg(i, 3, 10, QLatin1Char('0')), {},
                            {{1, QStringLiteral("021-%1").arg(5000 + i)},
                             {2, QStringLiteral("0912 %1").arg(7000 + i)},
                             {4, QStringLiteral("m%1@ab.ir").arg(i)}},
                            *db_);
        db_->Execute("COMMIT");
        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        const int cardPages = int(pdfText(pdf_).count(u'\f'));

        table_ = true;
        PrintPhoneListDialogs::SetOptionsDialog([](FrmPrintOptions& options) {
            options.findChild<QRadioButton*>(QStringLiteral("OptTable"))->setChecked(true);
            auto* fields = options.findChild<QListWidget*>(QStringLiteral("LstFields"));
            for (int i = 0; i < fields->count(); ++i)
                if (fields->item(i)->text() != QStringLiteral("تلفن")
                    && fields->item(i)->text() != QStringLiteral("ايميل"))
                    fields->item(i)->setCheckState(Qt::Unchecked);
            return true;
        });
        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        const QString text = pdfText(pdf_);
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() > 1 && pages.size() < cardPages,
                 qPrintable(QStringLiteral("%1 pages, %2 as cards").arg(pages.size()).arg(cardPages)));
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY2(withoutSpaces(pages[page]).contains(foot(page + 1, int(pages.size()))), qPrintable(pages[page]));
            QVERIFY2(pages[page].contains(QStringLiteral("تلفن")) && pages[page].contains(QStringLiteral("ايميل")),
                     qPrintable(pages[page]));
        }
        QVERIFY(!text.contains(QStringLiteral("موبايل")) && !text.contains(QLatin1String("0912")));
        // Each contact's values on one line.
        const QList<PdfPiece> pieces = pdfPieces(pdf_);
        for (int i = 0; i < 300; ++i) {
            const QString phone = QStringLiteral("021-%1").arg(5000 + i);
            const QString mail = QStringLiteral("m%1@ab.ir").arg(i);
            const auto at = [&](const QString& value) {
                return std::find_if(pieces.begin(), pieces.end(), [&](const PdfPiece& p) { return p.Text == value; });
            };
            QVERIFY2(at(phone) != pieces.end() && at(mail) != pieces.end(), qPrintable(phone + u' ' + mail));
            QVERIFY2(at(phone)->Page == at(mail)->Page && qAbs(at(phone)->Box.top() - at(mail)->Box.top()) < 1,
                     qPrintable(phone));
        }
    }

    // A name longer than its cell wraps inside it: over several lines, none
    // of it over the next column.
    void aLongNameWrapsInsideItsCell()
    {
        table_ = true;
        ClsDataBase data;
        const QString name = QStringLiteral("Alexander Maximilian Bartholomew Fitzgerald Montgomery Worthington");
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), *db_), name, {}, {{1, QStringLiteral("021-5555")}},
                        *db_);
        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        const QList<PdfPiece> pieces = pdfPieces(pdf_);
        const auto phone = std::find_if(pieces.begin(), pieces.end(),
                                        [](const PdfPiece& p) { return p.Text == QLatin1String("021-5555"); });
        QVERIFY2(phone != pieces.end(), qPrintable(pdfText(pdf_)));
        QSet<int> lines;
        for (const QString& word : name.split(u' ')) {
            const auto found =
                std::find_if(pieces.begin(), pieces.end(), [&](const PdfPiece& p) { return p.Text == word; });
            QVERIFY2(found != pieces.end(), qPrintable(word));
            QVERIFY2(found->Box.left() > phone->Box.right(), qPrintable(word));
            lines << qRound(found->Box.top());
        }
        QVERIFY(lines.size() > 1);
    }

    // The options window: cards and every active field at first, each
    // control named for a screen reader.
    void theOptionsWindowOffersTheLayoutsAndFields()
    {
        const QList<FieldDefinition> fields{{1, QStringLiteral("تلفن"), 1, true},
                                            {4, QStringLiteral("ايميل"), 1, true}};
        FrmPrintOptions options(fields);
        QCOMPARE(options.Layout(), PhoneListLayout::Cards);
        QCOMPARE(options.Ticked(), fields);
        auto* list = options.findChild<QListWidget*>(QStringLiteral("LstFields"));
        auto* table = options.findChild<QRadioButton*>(QStringLiteral("OptTable"));
        QVERIFY(list && table);
        list->item(0)->setCheckState(Qt::Unchecked);
        table->setChecked(true);
        QCOMPARE(options.Ticked(), QList<FieldDefinition>{fields[1]});
        QCOMPARE(options.Layout(), PhoneListLayout::Table);
        QVERIFY(!options.accessibleName().isEmpty());
        for (QWidget* control : options.findChildren<QWidget*>())
            if (!control->inherits("QScrollBar") && !control->objectName().startsWith(QLatin1String("qt_")))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    void nothingIsDrawnPastTheFoot_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("lastPage");
        QTest::newRow("cards") << false << 2;
        QTest::newRow("table") << true << 3;
    }
    // A name, a value and a company name of 100,000 characters: the contact
    // fills its column (as a card) or its page (as a line of the table) and
    // is cut short at its foot, the company name stays in its third of the
    // head, and the contacts after it print in the next column or on the
    // next page. Nothing is drawn over the page number.
    void nothingIsDrawnPastTheFoot()
    {
        QFETCH(bool, table);
        QFETCH(int, lastPage);
        table_ = table;
        const QString word = QStringLiteral("طولاني ");
        Settings::program().setCompanyName(QStringLiteral("شرکت ").repeated(20000));
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("آ") + word.repeated(14300), {}, {{1, QStringLiteral("021")}}, *db_);
        data.AddContact(friends, QStringLiteral("ب نام"), {}, {{3, word.repeated(14300)}, {1, QStringLiteral("0912")}},
                        *db_);
        data.AddContact(friends, QStringLiteral("پريسا"), {}, {{1, QStringLiteral("0217001")}}, *db_);

        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        const QList<PdfPiece> pieces = pdfPieces(pdf_);
        QVERIFY2(!pieces.isEmpty(), qPrintable(pdf_));
        QCOMPARE(pieces.last().Page, lastPage);
        const QString footLetters = QStringLiteral("صفحهاز۰۱۲۳۴۵۶۷۸۹");
        auto persianDigit = [](const PdfPiece& p) {
            return p.Text.size() == 1 && p.Text[0] >= u'۰' && p.Text[0] <= u'۹';
        };
        for (int page = 1; page <= lastPage; ++page) {
            QList<PdfPiece> onPage;
            for (const PdfPiece& piece : pieces)
                if (piece.Page == page)
                    onPage << piece;
            // The foot: the line of the page's lowest Persian digit (the
            // date at the head has the others).
            QRectF number;
            for (const PdfPiece& piece : onPage)
                if (persianDigit(piece) && piece.Box.top() > number.top())
                    number = piece.Box;
            qreal footTop = number.top();
            for (const PdfPiece& piece : onPage)
                if (footLetters.contains(piece.Text) && piece.Box.bottom() > number.top()
                    && piece.Box.top() < number.bottom())
                    footTop = qMin(footTop, piece.Box.top());
            QVERIFY(footTop > 0);
            for (const PdfPiece& piece : onPage)
                QVERIFY2(footLetters.contains(piece.Text) || piece.Box.bottom() <= footTop + 0.5,
                         qPrintable(QStringLiteral("page %1: \"%2\" at %3 below the foot at %4")
                                        .arg(page)
                                        .arg(piece.Text)
                                        .arg(piece.Box.bottom())
                                        .arg(footTop)));
            // The head: the company name, the category and the date side by
            // side, none over another.
            qreal headBottom = 1e9;
            for (const PdfPiece& piece : onPage)
                headBottom = qMin(headBottom, piece.Box.bottom());
            QList<QRectF> head;
            for (const PdfPiece& piece : onPage)
                if (piece.Box.top() < headBottom)
                    head << piece.Box.adjusted(0.5, 0, -0.5, 0);
            for (qsizetype i = 0; i < head.size(); ++i)
                for (qsizetype j = i + 1; j < head.size(); ++j)
                    QVERIFY2(!head[i].intersects(head[j]),
                             qPrintable(QStringLiteral("page %1: %2 and %3 overlap")
                                            .arg(page)
                                            .arg(head[i].left())
                                            .arg(head[j].left())));
        }
        // The long texts are cut short: the company name on every page, the
        // name and the address.
        QCOMPARE(std::count_if(pieces.begin(), pieces.end(),
                               [](const PdfPiece& p) { return p.Text == QLatin1String("..."); }),
                 lastPage + 2); // "…", read as "..."
        const QString text = pdfText(pdf_);
        for (const char* name : {"آطولاني", "ب نام", "پريسا", "0217001"})
            QVERIFY2(text.contains(QString::fromUtf8(name)), name);
    }

private:
    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    ErrorDialogFixture errors_;
    std::unique_ptr<ScriptedMsgBox> boxes_;
    QString pdf_;
    // The layout the options window is answered with.
    bool table_ = false;
};

QTEST_MAIN(TstPrintPhoneList)
#include "tst_PrintPhoneList.moc"
