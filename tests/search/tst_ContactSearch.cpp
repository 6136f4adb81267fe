#include "ContactOracle.h"
#include "ErrorDialogFixture.h"
#include "KeeperRole.h"
#include "NamesInListOrder.h"
#include "PgTestServer.h"
#include "SearchResults.h"
#include "TestFolder.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "search/ContactIndex.h"
#include "search/ContactSearch.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Engines.h"
#include "store/book/PhoneBook.h"
#include "store/book/UndoStep.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/ContactReader.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"
#include "store/postgres/ServerPasswords.h"
#include "text/ListOrder.h"
#include "text/SearchFold.h"
#include "text/SearchText.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>

namespace {

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The searched columns of tblPhones.
const QList<Sql> SearchedColumns(Schema::SearchedColumns.begin(), Schema::SearchedColumns.end());

// The Persian alphabet in its order.
const QStringList PersianLetters = {
    text(u"ا"), text(u"ب"), text(u"پ"), text(u"ت"), text(u"ث"), text(u"ج"), text(u"چ"), text(u"ح"),
    text(u"خ"), text(u"د"), text(u"ذ"), text(u"ر"), text(u"ز"), text(u"ژ"), text(u"س"), text(u"ش"),
    text(u"ص"), text(u"ض"), text(u"ط"), text(u"ظ"), text(u"ع"), text(u"غ"), text(u"ف"), text(u"ق"),
    text(u"ک"), text(u"گ"), text(u"ل"), text(u"م"), text(u"ن"), text(u"و"), text(u"ه"), text(u"ی")};

// Letters, marks and digits in every form the search folds, with Latin
// letters of both cases, the wildcards, direction controls, NUL and a few
// others.
const QStringList Alphabet = PersianLetters + QStringList{
    text(u"ا"), text(u"آ"), text(u"أ"), text(u"إ"), text(u"ٱ"), text(u"ی"), text(u"ي"), text(u"ى"), text(u"ک"),
    text(u"ك"), text(u"ه"), text(u"ة"), text(u"ۀ"), text(u"ب"), text(u"م"), text(u"ر"), text(u"\u200C"),
    text(u"\u064E"), text(u"\u0651"), text(u"\u0670"), QStringLiteral("0"), QStringLiteral("9"), text(u"۰"),
    text(u"۹"), text(u"٠"), text(u"٩"), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"),
    QStringLiteral("B"), text(u"é"), text(u"É"), QStringLiteral(" "), QStringLiteral("%"), QStringLiteral("_"),
    QStringLiteral("'"), text(u"😀"), text(u"\u202E"), text(u"\u2067"), text(u"\u2069"), QString(QChar(0))};

// A digit in each of its forms.
QString digitIn(int form, int digit)
{
    static const char16_t zeros[] = {u'0', u'\u06F0', u'\u0660'};
    return QString(QChar(char16_t(zeros[form] + digit)));
}

class Random
{
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    QString Text(int longest)
    {
        QString t;
        for (int i = Below(longest + 1); i > 0; --i)
            t += Alphabet.at(Below(int(Alphabet.size())));
        return t;
    }
    // A phone number of few digits, so that numbers share runs: national,
    // with Iran's code after "+" or "00", or "98" alone; its digits in any
    // form, with separators or none between them; now and then with letters
    // or another number around it.
    QString Number()
    {
        static const QStringList starts = {QStringLiteral("0"),  QStringLiteral("+98"), QStringLiteral("0098"),
                                           QStringLiteral("98"), QStringLiteral("+1"),  QString()};
        static const QStringList separators = {QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("."),
                                               QStringLiteral("/"), QStringLiteral("("), QStringLiteral(")"),
                                               QStringLiteral("+"), text(u"\u200C")};
        QString digits = starts.at(Below(int(starts.size())));
        for (int i = 3 + Below(6); i > 0; --i)
            digits += QChar(u'0' + (Below(3) == 0 ? 9 : Below(3)));
        QString number;
        const int form = Below(3);
        for (const QChar c : digits) {
            if (!number.isEmpty() && Below(3) == 0)
                number += separators.at(Below(int(separators.size())));
            number += c.isDigit() ? digitIn(Below(4) == 0 ? Below(3) : form, c.digitValue()) : QString(c);
        }
        if (Below(4) == 0)
            number = Text(3) + number;
        if (Below(4) == 0)
            number += Text(3);
        return number;
    }
    // A number typed: a piece of a number, or a number of its own.
    QString TypedNumber()
    {
        const QString number = Number();
        const int from = Below(int(number.size()));
        return Below(2) == 0 ? number : number.mid(from, 1 + Below(int(number.size()) - from));
    }

private:
    std::mt19937 engine_;
};

QList<qint64> ids(Recordset& rs)
{
    QList<qint64> found;
    while (!rs.EOF()) {
        found << rs.Fields(QStringLiteral("ID")).toLongLong();
        rs.MoveNext();
    }
    return found;
}

// Random contacts (ID, then the searched columns): texts of every kind, some
// columns without value, names unique as the program keeps them and starting
// with each Persian letter in turn. A server's texts cannot hold NUL: for one,
// WithoutNul leaves it out.
QList<QVariantList> randomContacts(Random& random, int contacts, bool WithoutNul = false)
{
    QList<QVariantList> rows;
    for (int i = 0; i < contacts; ++i) {
        QVariantList values{i + 1};
        for (qsizetype column = 0; column < SearchedColumns.size(); ++column) {
            if (column == 0)
                values << (i == 0 ? QVariant(QMetaType(QMetaType::QString))
                                  : QVariant(PersianLetters.at(i % PersianLetters.size()) + random.Text(6)
                                             + QString::number(i)));
            else if (random.Below(4) == 0)
                values << random.Text(8);
            else if (random.Below(6) == 0)
                values << random.Number();
            else
                values << QVariant(QMetaType(QMetaType::QString));
        }
        if (WithoutNul)
            for (QVariant& value : values)
                if (value.typeId() == QMetaType::QString && !value.isNull())
                    value = value.toString().remove(QChar(0));
        rows << values;
    }
    return rows;
}

void insertContacts(Connection& db, const QList<QVariantList>& rows)
{
    const Sql insert = "INSERT INTO tblPhones (ID," + Sql::Join(SearchedColumns, ",") + ", CatID) VALUES (?,"
        + Sql::Join(QList<Sql>(SearchedColumns.size(), "?"), ",") + ", 1) RETURNING ID";
    QSqlDatabase transaction = db.Database();
    transaction.transaction();
    for (const QVariantList& values : rows)
        db.Insert(insert, values);
    transaction.commit();
}

// Fills the phone book with random contacts (randomContacts).
void fillRandomly(Connection& db, Random& random, int contacts, bool WithoutNul = false)
{
    insertContacts(db, randomContacts(random, contacts, WithoutNul));
}

// A copy of the phone book whose texts are all folded.
std::shared_ptr<Connection> foldedCopy(Connection& db, const TestFolder& folder)
{
    const QString path = folder.File(QStringLiteral("folded.db"));
    QFile::remove(path);
    QFile::copy(db.FilePath(), path);
    auto folded = std::make_shared<Connection>();
    folded->Open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    Recordset rows;
    rows.Open("select * from tblPhones", *folded);
    QList<QVariantList> updates;
    while (!rows.EOF()) {
        QVariantList values;
        for (const Schema::Identifier& column : Schema::SearchedColumns) {
            const QVariant value = rows.Fields(column);
            values << (value.isNull() ? value : QVariant(SearchFold::FoldText(value.toString())));
        }
        values << rows.Fields(QStringLiteral("ID"));
        updates << values;
        rows.MoveNext();
    }
    rows = Recordset();
    const Sql update = "UPDATE tblPhones SET " + Sql::Join(SearchedColumns, " = ?, ") + " = ? WHERE ID = ?";
    folded->Execute("BEGIN");
    for (const QVariantList& values : updates)
        folded->Execute(update, values);
    folded->Execute("COMMIT");
    return folded;
}

QList<qint64> listOrder(Connection& db)
{
    Recordset all;
    ClsDataBase().GetAllPhones(all, db);
    return ids(all);
}

// What the search must find: the contacts the search statement finds in the
// folded texts, and those holding the number typed, in the order of the list
// of every contact.
QList<qint64> expected(const QString& search, const QList<qint64>& order, Connection& folded)
{
    Recordset found;
    ContactOracle::SearchName(SearchFold::FoldText(search), found, folded);
    const QList<qint64> matching = ids(found) + ContactOracle::SearchNumber(SearchFold::FoldText(search), folded);
    const std::set<qint64> wanted(matching.begin(), matching.end());
    QList<qint64> ordered;
    for (qint64 id : order)
        if (wanted.count(id))
            ordered << id;
    return ordered;
}

QList<qint64> scan(const ContactIndex& index, const QString& search)
{
    const SearchText typed(search);
    QList<qint64> found;
    index.Scan(
        &typed, [&](qint64 id, std::string_view) { found << id; }, [] { return true; });
    return found;
}

QList<qint64> scanDatabase(ContactReader& reader, const QString& search, bool all = false)
{
    QList<qint64> found;
    reader.Search(
        search, all, [&](qint64 id, const char*, std::size_t) { found << id; }, [] { return true; });
    return found;
}

// The engines a phone book lives in, as the rows of a test's table: a file,
// or a phone book shared on the tests' PostgreSQL server.
void engines()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// A new phone book on the tests' server, opened; its connection text in Text.
std::shared_ptr<Connection> serverBook(QString& Text)
{
    Text = PgTestServer::NewPhoneBook();
    auto db = std::make_shared<Connection>();
    db->Open(Text);
    return db;
}

// One contact of each stored text of a case, whose name has no value so that
// only that text is searched, in a phone book of each engine.
struct MatchBook
{
    std::shared_ptr<Connection> Db;
    std::unique_ptr<ContactReader> Reader;

    qint64 Add(const QString& stored)
    {
        Db->Insert("INSERT INTO tblPhones (Field1, CatID) VALUES (?, 1) RETURNING ID", {stored});
        return Db->LastInsertID();
    }
};

} // namespace

class TstContactSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The search's cache files go to a folder of the tests, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        matchFolder_ = std::make_unique<TestFolder>();
        files_.Db = matchFolder_->OpenShippedDatabase();
        files_.Reader = Engines::OpenContactReader(ConnectionTextFor(files_.Db->FilePath()));
        QString text;
        servers_.Db = serverBook(text);
        servers_.Reader = Engines::OpenContactReader(text);
    }
    void cleanupTestCase()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
        files_ = {};
        servers_ = {};
        matchFolder_.reset();
    }

    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
        dialog_.Start();
    }
    void cleanup()
    {
        dialog_.End();
        db_.reset();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    // The Persian widening, the engine's Like and what stays apart.
    void matchesAsAPersianUserExpects_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("Persian Yeh finds Arabic Yeh") << text(u"علي") << text(u"علی") << true;
        QTest::newRow("Arabic Yeh finds Persian Yeh") << text(u"علی") << text(u"علي") << true;
        QTest::newRow("Alef Maksura") << text(u"موسى") << text(u"موسی") << true;
        QTest::newRow("Keheh finds Arabic Kaf") << text(u"كريمي") << text(u"کریمی") << true;
        QTest::newRow("Teh Marbuta") << text(u"فاطمة") << text(u"فاطمه") << true;
        QTest::newRow("Heh with Yeh above") << text(u"خانۀ") << text(u"خانه") << true;
        QTest::newRow("Alef with Hamza") << text(u"أحمد") << text(u"احمد") << true;
        QTest::newRow("Alef with Hamza below") << text(u"إيران") << text(u"ایران") << true;
        QTest::newRow("Alef with Madda") << text(u"آرش") << text(u"ارش") << true;
        QTest::newRow("zero-width non-joiner ignored") << text(u"می\u200Cخواهم") << text(u"میخواهم") << true;
        QTest::newRow("vowel marks ignored") << text(u"مُحَمَّد") << text(u"محمد") << true;
        QTest::newRow("Persian digits find Latin") << QStringLiteral("09121234567") << text(u"۰۹۱۲") << true;
        QTest::newRow("Latin digits find Arabic-Indic") << text(u"٠٩١٢٣") << QStringLiteral("0912") << true;
        QTest::newRow("Latin letters without case") << QStringLiteral("Reza@Example.com") << QStringLiteral("EXAMPLE")
                                                   << true;
        QTest::newRow("other letters keep case") << text(u"Élan") << text(u"élan") << false;
        QTest::newRow("different letters") << text(u"رضا") << text(u"رزا") << false;
        QTest::newRow("underscore is one letter") << text(u"علي") << text(u"ع_ی") << true;
        QTest::newRow("underscore needs a letter") << text(u"عل") << text(u"عل_") << false;
        QTest::newRow("percent spans letters") << text(u"علي رضايي") << text(u"ع%رض") << true;
        QTest::newRow("percent keeps order") << text(u"علي رضايي") << text(u"رض%ع") << false;
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien") << QStringLiteral("o'b") << true;
        QTest::newRow("direction override ignored") << text(u"Bank \u202E0987654321") << QStringLiteral("bank 0987")
                                                    << true;
        QTest::newRow("direction isolates ignored") << text(u"\u2067علی\u2069 0912") << text(u"علی 0912") << true;
        QTest::newRow("text after a NUL") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def")
                                          << QStringLiteral("cdef") << true;

        // A number typed finds a number however either is written.
        const QString mobile = QStringLiteral("0912 345 6789");
        QTest::newRow("number without spaces") << mobile << QStringLiteral("09123456789") << true;
        QTest::newRow("number with dashes") << mobile << QStringLiteral("0912-345-6789") << true;
        QTest::newRow("number in Persian digits") << mobile << text(u"۰۹۱۲-۳۴۵-۶۷۸۹") << true;
        QTest::newRow("number in Arabic-Indic digits") << mobile << text(u"٠٩١٢ ٣٤٥") << true;
        QTest::newRow("part of a number") << mobile << QStringLiteral("912345") << true;
        QTest::newRow("part across separators") << mobile << QStringLiteral("912-345") << true;
        QTest::newRow("brackets and dots")
            << QStringLiteral("(021) 8888.1234") << QStringLiteral("02188881234") << true;
        QTest::newRow("stored spaced, typed in Persian") << text(u"۰۲۱ ۸۸۸۸ ۱۲۳۴") << QStringLiteral("218888") << true;
        QTest::newRow("country code typed with plus") << mobile << QStringLiteral("+989123456789") << true;
        QTest::newRow("country code typed with 00") << mobile << QStringLiteral("0098 912 345") << true;
        QTest::newRow("country code stored with plus")
            << QStringLiteral("+98 912 345 6789") << QStringLiteral("09123456789") << true;
        QTest::newRow("country code stored with 00")
            << QStringLiteral("0098-912-345-6789") << QStringLiteral("0912") << true;
        QTest::newRow("country code stored, typed with plus")
            << QStringLiteral("(+98) 912 345 6789") << QStringLiteral("+98 912") << true;
        QTest::newRow("country code stored, typed as stored")
            << QStringLiteral("+98 912 345 6789") << QStringLiteral("98912") << true;
        QTest::newRow("number after a label") << text(u"همراه: 0912 345 6789") << QStringLiteral("09123456789") << true;
        QTest::newRow("number with direction marks")
            << text(u"\u20660912 345\u2069") << QStringLiteral("0912345") << true;
        QTest::newRow("other country by its digits")
            << QStringLiteral("+1 (555) 010-9999") << QStringLiteral("15550109999") << true;
        QTest::newRow("other country's code stays")
            << QStringLiteral("+1 555 0109") << QStringLiteral("05550109") << false;
        QTest::newRow("98 alone is no country code")
            << QStringLiteral("98 912 345 6789") << QStringLiteral("09123456789") << false;
        QTest::newRow("plus after the first digit") << QStringLiteral("1+98 912") << QStringLiteral("0912") << false;
        QTest::newRow("letters end a number")
            << QStringLiteral("0912 345 a 6789") << QStringLiteral("3456789") << false;
        QTest::newRow("digits in another order") << mobile << QStringLiteral("0912 354") << false;
        QTest::newRow("a number with a letter is a text") << mobile << QStringLiteral("0912 345a") << false;
        QTest::newRow("separators alone") << QStringLiteral("a - b") << QStringLiteral("--") << false;
    }
    // In memory, in the file's search statement and in the server's.
    void matchesAsAPersianUserExpects()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        ContactText contact;
        contact.ID = 1;
        contact.NameNull = true;
        contact.Text = SearchFold::Fold(stored) + '\0';
        ContactIndex index;
        index.Put(contact);
        QCOMPARE(scan(index, typed).contains(1), found);

        const qint64 inFile = files_.Add(stored);
        QCOMPARE(scanDatabase(*files_.Reader, typed).contains(inFile), found);
        // A server's text cannot hold NUL.
        if (stored.contains(QChar(0)))
            return;
        const qint64 onServer = servers_.Add(stored);
        QCOMPARE(scanDatabase(*servers_.Reader, typed).contains(onServer), found);
    }

    // The server's search widens each letter of the folded search text to
    // every letter that folds to it, and lets dropped letters come between
    // them: each change the fold makes must be found again there, or the
    // server would miss what the texts in memory find.
    void widensEveryFoldBack()
    {
        const std::vector<char32_t> dropped = SearchFold::Dropped();
        const auto holds = [](const std::vector<char32_t>& letters, char32_t c) {
            return std::find(letters.begin(), letters.end(), c) != letters.end();
        };
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) // surrogates stand for no letter
                continue;
            const QString letter = QString::fromUcs4(&c, 1);
            const QList<uint> folded = SearchFold::FoldText(letter).toUcs4();
            if (folded == letter.toUcs4())
                continue;
            if (folded.isEmpty())
                QVERIFY2(holds(dropped, c), qPrintable(QString::number(uint(c), 16)));
            else
                QVERIFY2(folded.size() == 1 && holds(SearchFold::FoldsTo(folded.first()), c),
                         qPrintable(QString::number(uint(c), 16)));
        }
    }

    // Names of every Persian letter, with Arabic Kaf and Yeh and Latin names,
    // come in Persian alphabetical order wherever contacts are listed by
    // name: the list of every contact, the search statement, the texts in
    // memory and the search before they are read.
    void listsNamesInPersianOrder_data() { engines(); }
    void listsNamesInPersianOrder()
    {
        QFETCH(bool, server);
        useEngine(server);
        const QStringList ordered = {
            text(u"۰۹۱۲ اورژانس"), text(u"آرش"), text(u"احمد"), text(u"بهرام"), text(u"پرويز"), text(u"تینا"),
            text(u"ثریا"), text(u"جواد"), text(u"چنگيز"), text(u"حسن"), text(u"خسرو"), text(u"داوود"),
            text(u"ذبیح"), text(u"رضا"), text(u"زهرا"), text(u"ژاله"), text(u"سارا"), text(u"شیرین"),
            text(u"صادق"), text(u"ضیا"), text(u"طاهره"), text(u"ظریف"), text(u"عباس"), text(u"غلام"),
            text(u"فرهاد"), text(u"قاسم"), text(u"کامبیز"), text(u"كامران"), text(u"کريم"), text(u"گلناز"),
            text(u"لیلا"), text(u"مریم"), text(u"نسرین"), text(u"وحید"), text(u"هادی"), text(u"یاسر"),
            text(u"يوسف"), QStringLiteral("adam"), QStringLiteral("Bob"), QStringLiteral("zed")};
        ClsDataBase data;
        // Added from the last to the first, so that no ID order can pass for it.
        for (qsizetype n = ordered.size() - 1; n >= 0; --n)
            data.AddContact(1, ordered.at(n), QString(), {{1, QStringLiteral("0912")}}, *db_);
        const auto names = [&](const QList<qint64>& found) {
            QStringList listed;
            for (const qint64 id : found) {
                Recordset contact;
                data.GetNameInfo(id, contact, *db_);
                listed << contact.Fields(QStringLiteral("Name")).toString();
            }
            return listed;
        };

        QCOMPARE(names(listOrder(*db_)), ordered);
        Recordset found;
        ContactOracle::SearchName(QStringLiteral("0912"), found, *db_);
        QCOMPARE(names(ids(found)), ordered);

        const auto reader = Engines::OpenContactReader(text_);
        QCOMPARE(names(scanDatabase(*reader, text(u"۰۹۱۲"))), ordered);
        QCOMPARE(names(scanDatabase(*reader, QString(), true)), ordered);

        std::vector<ContactText> contacts;
        reader->ReadAfter(0, 1000, contacts);
        ContactIndex index;
        index.Build(std::move(contacts));
        QCOMPARE(names(scan(index, text(u"۰۹۱۲"))), ordered);
        // One at a time, each put in its place among the others.
        contacts.clear();
        reader->ReadAfter(0, 1000, contacts);
        ContactIndex growing;
        for (ContactText& contact : contacts)
            growing.Put(std::move(contact));
        QCOMPARE(names(scan(growing, QString())), ordered);
    }

    // Names that sort together though their texts differ go by ID, and no
    // value comes first, on both engines: in the search before the texts are
    // read and in the texts in memory, built at once or a contact at a time.
    void listsNamesThatSortTogetherByID_data() { engines(); }
    void listsNamesThatSortTogetherByID()
    {
        QFETCH(bool, server);
        useEngine(server);
        StoreNamesInListOrder(*db_, 1);
        const auto reader = Engines::OpenContactReader(text_);
        QCOMPARE(scanDatabase(*reader, QString(), true), IdsInListOrder());
        const auto everyContact = [](const ContactIndex& index) {
            QList<qint64> found;
            index.Scan(
                nullptr, [&](qint64 id, std::string_view) { found << id; }, [] { return true; });
            return found;
        };
        std::vector<ContactText> contacts;
        reader->ReadAfter(0, 1000, contacts);
        ContactIndex index;
        index.Build(contacts);
        QCOMPARE(everyContact(index), IdsInListOrder());
        ContactIndex growing;
        for (auto contact = contacts.rbegin(); contact != contacts.rend(); ++contact)
            growing.Put(*contact);
        QCOMPARE(everyContact(growing), IdsInListOrder());
    }

    // The head of the list of every contact, found a first letter at a time,
    // is the head of every name put in order, and the search of every
    // contact lists the rest behind it in order, whatever the names begin
    // with. Each book puts the head among other beginnings: no value,
    // nothing, spaces, digits of each script, Latin letters and signs about
    // the Latin capitals (a file's index ignores their case), emoji, and in
    // a file blobs and bytes that start no letter; a mark, the zero-width
    // non-joiner, a Madda or Hamza written apart (Alef and Madda sort as
    // Alef with Madda, before Alef), among many names beginning with Alef
    // with Madda, or with so many beginning with Alef, and with Alef Beh,
    // that a letter and then two are read further;
    // Persian and Arabic Yeh and Kaf, which sort together.
    void findsTheListsHeadLetterByLetter_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QList<int>>("counts");
        const QStringList first = {QString(),           QStringLiteral(""), QStringLiteral(" "), QStringLiteral("  a"),
                                   QStringLiteral("0"), text(u"۰"),         text(u"٠"),          QStringLiteral("A"),
                                   QStringLiteral("z"), text(u"É"),         text(u"E\u0301"),    text(u"😀"),
                                   text(u"\uFFFD"),     text(u"ا")};
        const QStringList alef = {text(u"\u200C"),  text(u"\u064E"), text(u"\u0651ب"), text(u"آ"), text(u"ا\u0653"),
                                  text(u"ا\u0654"), text(u"أ"),      text(u"ء"),       text(u"ا"), text(u"اب")};
        const QStringList signs = {QStringLiteral("_"), QStringLiteral("!"), QStringLiteral("@"), QStringLiteral("["),
                                   QStringLiteral("`"), QStringLiteral("A"), QStringLiteral("a")};
        const QStringList yehKaf = {text(u"ي"), text(u"ی"), text(u"ى"), text(u"ک"), text(u"ك"), text(u"ب")};
        for (const bool server : {false, true}) {
            const char* engine = server ? "server" : "file";
            QTest::addRow("%s: what comes first", engine) << server << first << QList<int>(first.size(), 30);
            QTest::addRow("%s: Alef", engine)
                << server << alef << QList<int>{20, 20, 20, 30, 30, 30, 30, 30, 900, 1600};
            QTest::addRow("%s: Alef with Madda", engine)
                << server << alef << QList<int>{20, 20, 20, 300, 30, 30, 30, 30, 30, 30};
            QTest::addRow("%s: signs about the capitals", engine)
                << server << signs << QList<int>{10, 300, 10, 10, 10, 10, 10};
            QTest::addRow("%s: Yeh and Kaf", engine) << server << yehKaf << QList<int>{150, 150, 50, 150, 150, 100};
        }
    }
    void findsTheListsHeadLetterByLetter()
    {
        QFETCH(bool, server);
        QFETCH(QStringList, starts);
        QFETCH(QList<int>, counts);
        const QStringList letters = {text(u"ا"),          text(u"ب"),          text(u"ی"),          text(u"ي"),
                                     text(u"ک"),          text(u"م"),          text(u"\u200C"),     text(u"\u064E"),
                                     QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("B"), text(u"\u0653")};
        useEngine(server);
        Random random(7);
        QSqlDatabase transaction = db_->Database();
        transaction.transaction();
        const auto add = [&](const Sql& value, const QVariantList& values) {
            db_->Execute("INSERT INTO tblPhones (Name, CatID) VALUES (" + value + ", 1) ON CONFLICT DO NOTHING",
                         values);
        };
        for (qsizetype start = 0; start < starts.size(); ++start)
            for (int contact = 0; contact < counts.at(start); ++contact) {
                QString name = starts.at(start);
                for (int letter = name.isNull() ? 0 : random.Below(6); letter > 0; --letter)
                    name += letters.at(random.Below(int(letters.size())));
                add("?", {name.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(name)});
            }
        if (!server) {
            for (const char* bytes : {"\xD8", "\xD8\x41",
                                      "\x80"
                                      "a",
                                      "\xFF", "\xFF\xFF", "\xC0\xAF", "\xED\xA0\x80"})
                add("CAST(? AS TEXT)", {QByteArray(bytes)});
            add("?", {QByteArray("A")});
            add("?", {QByteArray("\xD8\xA7")});
        }
        transaction.commit();

        const auto reader = Engines::OpenContactReader(text_);
        std::vector<ContactText> contacts;
        reader->ReadAfter(0, 1000000, contacts);
        std::vector<std::pair<std::string, qint64>> ordered;
        for (const ContactText& contact : contacts)
            ordered.emplace_back(
                ListOrder::Key(contact.NameNull ? std::nullopt : std::optional<std::string_view>(contact.Name)),
                contact.ID);
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto& a, const auto& b) { return ListOrder::Before(a.first, a.second, b.first, b.second); });
        QList<qint64> wanted;
        for (const auto& [key, id] : ordered)
            wanted << id;

        std::vector<ContactReader::FoundContact> head;
        QVERIFY(reader->ReadListHead(head, [] { return true; }));
        QVERIFY2(head.size() >= ContactReader::Screenful, qPrintable(QString::number(head.size())));
        QList<qint64> headIDs;
        for (const ContactReader::FoundContact& contact : head)
            headIDs << contact.ID;
        QCOMPARE(headIDs, wanted.first(headIDs.size()));
        QCOMPARE(scanDatabase(*reader, QString(), true), wanted);
    }

    // Thousands of random texts against random phone books: the texts in
    // memory and the statement the search runs before they are read find
    // exactly what the search statement finds in the folded texts of a file.
    // On a server, the same contacts are read from there.
    void findsWhatTheSearchStatementFinds_data() { engines(); }
    void findsWhatTheSearchStatementFinds()
    {
        QFETCH(bool, server);
        for (unsigned book = 1; book <= 5; ++book) {
            freshBook();
            Random random(book);
            const QList<QVariantList> rows = randomContacts(random, 120, server);
            insertContacts(*db_, rows);
            const auto folded = foldedCopy(*db_, *folder_);
            QString text = ConnectionTextFor(db_->FilePath());
            if (server)
                insertContacts(*serverBook(text), rows);
            const auto reader = Engines::OpenContactReader(text);
            std::vector<ContactText> contacts;
            reader->ReadAfter(0, 1000000, contacts);
            ContactIndex index;
            index.Build(std::move(contacts));
            const QList<qint64> order = listOrder(*db_);
            for (int n = 0; n < 600; ++n) {
                const QString search = n % 3 == 2 ? random.TypedNumber() : random.Text(n % 10 == 0 ? 1 : 4);
                const QList<qint64> wanted = expected(search, order, *folded);
                QCOMPARE(scan(index, search), wanted);
                if (n % 8 == 0)
                    QCOMPARE(scanDatabase(*reader, search), wanted);
            }
        }
    }

    // Adding, changing and removing contacts one at a time keeps the order
    // and the texts, across the splitting and emptying of blocks.
    void keepsOrderThroughChanges()
    {
        Random random(42);
        fillRandomly(*db_, random, 3000);
        const auto reader = Engines::OpenContactReader(ConnectionTextFor(db_->FilePath()));
        std::vector<ContactText> contacts;
        reader->ReadAfter(0, 1000000, contacts);
        ContactIndex index;
        index.Build({});
        for (ContactText& contact : contacts)
            index.Put(std::move(contact));
        QCOMPARE(index.Count(), 3000);
        // The changes the phone book announces.
        PhoneBook book(db_);
        QList<qint64> changed;
        connect(&book, &PhoneBook::ContactsChanged, this, [&](const QList<qint64>& ids) { changed << ids; });
        ClsDataBase data;
        // One step, as an import makes them: a transaction for them all.
        UndoStep batch(*db_, QStringLiteral("import"));
        for (int n = 0; n < 2500; ++n)
            data.DeletePhone(1 + random.Below(3000), *db_);
        QStringList edited;
        for (int n = 0; n < 100; ++n) {
            edited << random.Text(6) + QStringLiteral("e%1").arg(n);
            ContactOracle::EditContact(edited.last(), 1 + random.Below(3000), random.Text(5), {{3, random.Text(5)}},
                                       *db_);
        }
        batch.Commit();
        QCOMPARE(changed.size(), 2600);
        std::vector<ContactText> current;
        reader->ReadIDs(std::vector<qint64>(changed.begin(), changed.end()), current);
        for (qint64 id : changed)
            index.Remove(id);
        for (ContactText& contact : current)
            index.Put(std::move(contact));

        const auto folded = foldedCopy(*db_, *folder_);
        const QList<qint64> order = listOrder(*db_);
        QStringList searches{QString(), QStringLiteral("%"), QStringLiteral("a"), text(u"ی"), text(u"e1")};
        for (qsizetype n = 0; n < edited.size(); n += 5)
            searches << edited.at(n) << edited.at(n).right(5);
        for (int n = 0; n < 20; ++n)
            searches << random.TypedNumber();
        // Contacts moved within their blocks by the changes around them.
        for (qsizetype n = 0; n < order.size(); n += 10) {
            Recordset contact;
            data.GetNameInfo(order.at(n), contact, *db_);
            searches << contact.Fields(QStringLiteral("Name")).toString().right(5);
        }
        for (const QString& search : searches) {
            const QList<qint64> wanted = expected(search, order, *folded);
            QCOMPARE(scan(index, search), wanted);
            QCOMPARE(scanDatabase(*reader, search), wanted);
        }
        QList<qint64> all;
        index.Scan(nullptr, [&](qint64 id, std::string_view) { all << id; }, [] { return true; });
        QCOMPARE(all, order);
        QCOMPARE(scanDatabase(*reader, QString(), true), order);
    }

    // The search follows the contacts the program adds, edits and deletes,
    // and the changes another connection makes: another program on the file,
    // another desk on the server, whose changes are announced a moment later.
    void neverShowsStaleRows_data() { engines(); }
    void neverShowsStaleRows()
    {
        QFETCH(bool, server);
        useEngine(server);
        ClsDataBase data;
        data.AddContact(1, text(u"علي رضايي"), QString(), {{1, QStringLiteral("0912")}}, *db_);
        data.AddContact(1, text(u"مريم"), QString(), {{1, QStringLiteral("0935")}}, *db_);
        PhoneBook book(db_);
        ContactSearch search(book);
        QSignalSpy loaded(&search, &ContactSearch::Loaded);
        QVERIFY(loaded.wait(10000));
        QVERIFY(search.InMemory());
        search.Search(text(u"۰۹"));
        QCOMPARE(waitForResult(search).Count(), 2);

        data.AddContact(1, text(u"بابک"), QString(), {{2, QStringLiteral("09120000000")}}, *db_);
        const qint64 babak = db_->LastInsertID();
        search.Search(text(u"۰۹۱۲"));
        ContactHits hits = waitForResult(search);
        QCOMPARE(hits.Count(), 2);
        QCOMPARE(hits.Name(0), text(u"بابک"));
        QCOMPARE(hits.Name(1), text(u"علي رضايي"));

        ContactOracle::EditContact(text(u"آرش"), babak, QString(), {{2, QStringLiteral("0990")}}, *db_);
        search.Search(text(u"۰۹۱۲"));
        QCOMPARE(waitForResult(search).Count(), 1);
        search.Search(text(u"ارش"));
        QCOMPARE(ids(waitForResult(search)), QList<qint64>{babak});

        data.DeletePhone(babak, *db_);
        search.Search(text(u"ارش"));
        QCOMPARE(waitForResult(search).Count(), 0);

        const auto found = [&](const QString& typed) {
            search.Search(typed);
            return waitForResult(search);
        };
        Connection other;
        other.Open(text_);
        other.Execute("INSERT INTO tblPhones (Name, Field5, CatID) VALUES ('Kaveh', '0912', 1)");
        QTRY_COMPARE_WITH_TIMEOUT(found(QStringLiteral("KAVEH")).Count(), 1, 5000);
        QCOMPARE(found(QStringLiteral("KAVEH")).Name(0), QStringLiteral("Kaveh"));
        QTRY_VERIFY_WITH_TIMEOUT(search.InMemory(), 10000);
        other.Execute("UPDATE tblPhones SET Name = 'Kourosh' WHERE Name = 'Kaveh'");
        QTRY_COMPARE_WITH_TIMEOUT(found(QStringLiteral("kourosh")).Count(), 1, 5000);
        QCOMPARE(found(QStringLiteral("kaveh")).Count(), 0);
        other.Execute("DELETE FROM tblPhones WHERE Name = 'Kourosh'");
        QTRY_COMPARE_WITH_TIMEOUT(found(QStringLiteral("kourosh")).Count(), 0, 5000);
        other.Execute("INSERT INTO tblPhones (Name, Field5, CatID) VALUES ('Kaveh', '0912', 1)");
        QTRY_COMPARE_WITH_TIMEOUT(found(QStringLiteral("kaveh")).Count(), 1, 5000);

        // A new database on the same connection.
        QString emptyBook;
        if (server) {
            emptyBook = PgTestServer::NewPhoneBook();
        } else {
            const QString file = folder_->File(QStringLiteral("empty.db"));
            QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), file);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            emptyBook = ConnectionTextFor(file);
        }
        book.Open(emptyBook);
        search.ShowAll();
        Recordset shipped;
        data.GetAllPhones(shipped, *db_);
        QCOMPARE(ids(waitForResult(search)), ids(shipped));

        // A new connection in the phone book, to the first phone book.
        book.Renew();
        book.Open(text_);
        QCOMPARE(found(QStringLiteral("kaveh")).Count(), 1);
    }

    // Typing quickly: only the latest text's result arrives. A large result
    // comes first as one screenful, then whole.
    void deliversOnlyTheLatestText_data() { engines(); }
    void deliversOnlyTheLatestText()
    {
        QFETCH(bool, server);
        useEngine(server);
        Random random(7);
        fillRandomly(*db_, random, 2000, server);
        PhoneBook book(db_);
        ContactSearch search(book);
        QSignalSpy loaded(&search, &ContactSearch::Loaded);
        QVERIFY(loaded.wait(10000));
        QSignalSpy found(&search, &ContactSearch::Found);
        for (const QString& typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a"), QString()})
            search.Search(typed);
        const quint64 last = search.ShowAll();
        const ContactHits all = waitForResult(search);
        QCOMPARE(all.Count(), 2000);
        QCOMPARE(found.size(), 2);
        for (const QList<QVariant>& signal : found)
            QCOMPARE(signal.at(0).toULongLong(), last);
        const ContactHits first = found.first().at(1).value<ContactHits>();
        QCOMPARE(first.Count(), ContactSearch::Screenful);
        QCOMPARE(first.Name(10), all.Name(10));

        search.Search(QStringLiteral("a"));
        search.Cancel();
        QVERIFY(!found.wait(300));
    }

    // A request made as the search is made is answered from the database
    // (the worker starts reading only after it), a later one from memory:
    // both give the same contacts in the same order.
    void answersAlikeBeforeAndAfterReading_data() { engines(); }
    void answersAlikeBeforeAndAfterReading()
    {
        QFETCH(bool, server);
        useEngine(server);
        Random random(11);
        fillRandomly(*db_, random, 1500, server);
        PhoneBook book(db_);
        for (const QString& typed : {QString(), text(u"ا"), text(u"ی"), QStringLiteral("0"), text(u"ب_ا")}) {
            ContactSearch search(book);
            QSignalSpy loaded(&search, &ContactSearch::Loaded);
            if (typed.isNull())
                search.ShowAll();
            else
                search.Search(typed);
            const QList<qint64> fromDatabase = ids(waitForResult(search));
            QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
            if (typed.isNull())
                search.ShowAll();
            else
                search.Search(typed);
            QCOMPARE(ids(waitForResult(search)), fromDatabase);
            QVERIFY2(!fromDatabase.isEmpty(), qPrintable(typed));
        }
    }

    // The search's own connection to a server logs in as the desk did, with
    // the password the program was given for the account; without it the
    // server refuses.
    void readsWithTheDesksPassword()
    {
        KeeperRole::Make();
        const QString book = PgTestServer::NewPhoneBook(QStringLiteral("keeper"));
        const QString account = ParseConnectionText(book).ServerAccount();
        ServerPasswords::Remember(account, KeeperRole::Password);
        {
            PhoneBook desk;
            desk.Open(book);
            ClsDataBase().AddContact(1, text(u"نگهبان"), QString(), {{1, QStringLiteral("0912")}}, desk.Xcon());
            ContactSearch search(desk);
            search.Search(text(u"۰۹۱۲"));
            const ContactHits hits = waitForResult(search);
            QCOMPARE(hits.Count(), 1);
            QCOMPARE(hits.Name(0), text(u"نگهبان"));
        }
        ServerPasswords::Forget(account);
        try {
            Engines::OpenContactReader(book);
            QFAIL("the server let the search in without a password");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::LoginRefused);
        }
    }

    // The search's own reading fails (its file is away for a moment): the
    // failure is reported once, and Retry reads the phone book again and
    // answers the request that was waiting.
    void retryReadsAgain()
    {
        ClsDataBase().AddContact(1, text(u"بابک"), QString(), {}, *db_);
        const QString path = db_->FilePath(), away = path + QStringLiteral(".away");
        QVERIFY(QFile::rename(path, away));
        PhoneBook book(db_);
        ContactSearch search(book);
        dialog_->Answers = {ActionCode::Retry};
        dialog_->WhileOpen = [&] { QFile::rename(away, path); };
        search.ShowAll();
        const ContactHits all = waitForResult(search);
        QCOMPARE(dialog_->Reports.size(), 1);
        QCOMPARE(dialog_->Reports.takeFirst().Procedure, QStringLiteral("Worker_Failed(Sub)"));
        QVERIFY(all.Count() > 0);
        QVERIFY(ids(all).contains(db_->LastInsertID()));
    }

    // A search over a connection that failed to open fails as it is made,
    // and the program goes on.
    void failsOverAClosedConnection()
    {
        PhoneBook closed;
        QVERIFY_THROWS_EXCEPTION(Failure, ContactSearch{closed});
    }

private:
    void freshBook()
    {
        db_.reset();
        folder_.reset();
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
    }

    // The test's phone book (db_, text_): the file init made, or a new phone
    // book on the server.
    void useEngine(bool server)
    {
        if (server)
            db_ = serverBook(text_);
        else
            text_ = ConnectionTextFor(db_->FilePath());
    }

    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    QString text_;
    ErrorDialogFixture dialog_;
    // The phone books of the matching cases, one of each engine.
    std::unique_ptr<TestFolder> matchFolder_;
    MatchBook files_;
    MatchBook servers_;
};

QTEST_GUILESS_MAIN(TstContactSearch)
#include "tst_ContactSearch.moc"
