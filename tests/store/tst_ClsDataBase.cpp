/*
 * Exercises ClsDataBase's contact, category and field-definition calls against a real phone book.
 * main runs the whole class twice: once on a copy of the shipped SQLite file in a TestFolder, and
 * once on a new database of the tests' PostgreSQL server. init opens the Connection for each case
 * and starts ErrorDialogFixture, which collects every reported failure. cleanup requires that each
 * report was taken by the case that expected it. Cases find contacts by name through idOf, read
 * results by walking Recordsets, and search and edit through ContactOracle.
 */
#include "ContactOracle.h"
#include "ErrorDialogFixture.h"
#include "NamesInListOrder.h"
#include "PgTestServer.h"
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "errors/Guard.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/ContactColumns.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"
#include "text/ListOrder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lets FieldValues, the list of (field number, text) pairs given to AddContact, be carried in a
// QVariant.
Q_DECLARE_METATYPE(FieldValues)

namespace {

// Collects the column from the current row until EOF. The recordset is left at its end, so a
// caller that needs the rows again must fetch them anew.
QStringList walk(Recordset& rs, const QString& column = QStringLiteral("Name"))
{
    QStringList values;
    while (!rs.EOF()) {
        values << rs.Fields(column).toString();
        rs.MoveNext();
    }
    return values;
}

// Every field-definition column of the first row, by name.
QMap<QString, QString> definitions(Recordset& rs)
{
    QMap<QString, QString> values;
    // Field numbers run from 1 through Schema::FieldCount, with name, alignment and active flag
    // for each.
    for (int n = 1; n <= Schema::FieldCount; ++n) {
        for (const Schema::Identifier& column : {Schema::FieldName(n), Schema::FieldAlign(n)})
            values.insert(column, rs.Fields(column).toString());
        // A yes/no value reads as a number from a file and as a truth value from a server.
        values.insert(Schema::FieldActive(n), QString::number(rs.Fields(Schema::FieldActive(n)).toBool()));
    }
    return values;
}

} // namespace

// Every case runs on both engines: a phone-book file, and a phone book shared
// on the tests' PostgreSQL server (a new database for each case).
enum class BookKind { File, Server };

class TstClsDataBase : public QObject
{
    Q_OBJECT
public:
    explicit TstClsDataBase(BookKind kind) : server_(kind == BookKind::Server) {}

private slots:
    void initTestCase() { qInfo("Engine: %s", server_ ? "PostgreSQL server" : "SQLite file"); }
    void init()
    {
        // Each case gets a fresh folder and book. The file engine opens the copy of the shipped
        // book in that folder, and the server engine a new database from PgTestServer, so no case
        // sees another's rows.
        folder_ = std::make_unique<TestFolder>();
        if (server_) {
            db_ = std::make_shared<Connection>();
            db_->Open(PgTestServer::NewPhoneBook());
        } else {
            db_ = folder_->OpenShippedDatabase();
        }
        dialog_.Start();
    }
    // No test may leave a failure it did not expect.
    void cleanup()
    {
        // The connection is closed before the folder holding its file is removed, and the check
        // for unexpected reports runs after the fixture has ended.
        dialog_.End();
        db_.reset();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    void addsOnlyTheGivenFields()
    {
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), *db_);
        // Fields go in as (number, text) pairs. Field 7 is given as an empty string, which must be
        // stored as empty text rather than as no value.
        data_.AddContact(family, QStringLiteral("رضا"), QStringLiteral("دوست قديمي"),
                         {{2, QStringLiteral("09121234567")}, {5, QStringLiteral("021-5555")}, {7, QString()}}, *db_);
        Recordset rs;
        data_.GetNameInfo(idOf(QStringLiteral("رضا")), rs, *db_);
        QCOMPARE(rs.Fields(QStringLiteral("Name")).toString(), QStringLiteral("رضا"));
        QCOMPARE(rs.Fields(QStringLiteral("Description")).toString(), QStringLiteral("دوست قديمي"));
        QCOMPARE(rs.Fields(QStringLiteral("CatID")).toLongLong(), family);
        QCOMPARE(rs.Fields(QStringLiteral("Field2")).toString(), QStringLiteral("09121234567"));
        QCOMPARE(rs.Fields(QStringLiteral("Field5")).toString(), QStringLiteral("021-5555"));
        // A shown field left empty is stored as empty text; fields not shown stay without value.
        QVERIFY(!rs.Fields(QStringLiteral("Field7")).isNull());
        QCOMPARE(rs.Fields(QStringLiteral("Field7")).toString(), QString());
        // Fields 1, 3, 4, 6, 8 and 20 were not given and must be null; the field number is printed
        // on failure.
        for (int n : {1, 3, 4, 6, 8, 20})
            QVERIFY2(rs.Fields(QStringLiteral("Field%1").arg(n)).isNull(), qPrintable(QString::number(n)));

        // With no fields and an empty description, the description reads as empty text while
        // Field1 stays null. GetNameInfo refills the same Recordset.
        data_.AddContact(family, QStringLiteral("بي فيلد"), QString(), {}, *db_);
        data_.GetNameInfo(idOf(QStringLiteral("بي فيلد")), rs, *db_);
        QCOMPARE(rs.Fields(QStringLiteral("Description")).toString(), QString());
        QVERIFY(rs.Fields(QStringLiteral("Field1")).isNull());
    }

    // A contact reads as it is stored, a column without value apart from an
    // empty text: saved as it was shown, it is found unchanged; a value that
    // another desk changed, even from none to empty, is not overwritten.
    void readsTheContactAsStored()
    {
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), *db_);
        data_.AddContact(family, QStringLiteral("رضا"), QString(), {{2, QStringLiteral("0912")}, {7, QString()}}, *db_);
        const qint64 id = idOf(QStringLiteral("رضا"));
        const auto read = [&] {
            Recordset rs;
            data_.GetNameInfo(id, rs, *db_);
            return ContactColumns(rs).At(rs);
        };
        // shown is the contact as a form would display it. Fields is indexed from 0, so Fields[1]
        // is Field2 and Fields[6] is Field7.
        const Contact shown = read();
        QCOMPARE(shown.ID, id);
        QCOMPARE(shown.CatID, family);
        QCOMPARE(shown.Name, QStringLiteral("رضا"));
        QCOMPARE(shown.Fields[1], QStringLiteral("0912"));
        QVERIFY(!shown.Fields[6].isNull() && shown.Fields[6].isEmpty());
        QVERIFY(shown.Fields[0].isNull() && shown.Fields[19].isNull());
        // Nothing changed the row since shown was read, so the edit of Field2 is expected to save.
        QCOMPARE(data_.EditShownContact(QStringLiteral("رضا"), id, {}, {{2, QStringLiteral("0913")}}, shown, *db_),
                 EditResult::Saved);

        const Contact again = read();
        QCOMPARE(again.Fields[1], QStringLiteral("0913"));
        // Another writer turns Field1 from null to empty text. EditShownContact, given the older
        // contact and no field edits, must answer ChangedElsewhere instead of saving.
        db_->Execute(Sql("Update tblPhones SET Field1 = ? where ID=?"), {QStringLiteral(""), id});
        QCOMPARE(data_.EditShownContact(QStringLiteral("رضا"), id, {}, {}, again, *db_), EditResult::ChangedElsewhere);
    }

    void storesAnyTextUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searchable");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's") << true;
        QTest::newRow("quotes") << QStringLiteral("\"Ali\" 'Reza' `x`") << true;
        QTest::newRow("SQL") << QStringLiteral("x'); DROP TABLE tblPhones; --") << true;
        QTest::newRow("wildcards") << QStringLiteral("50%_off [a]") << true;
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\r\nd\x01\x1f") << true;
        QTest::newRow("empty") << QString(u""_qs) << true;
        QTest::newRow("Persian and Latin") << QStringLiteral("علي Ali ۰۹۱۲ تهران - Tehran") << true;
        // Longer than the engine accepts as a search pattern: refused clearly.
        QTest::newRow("100,000 characters") << QString(100000, QChar(0x0645)) << false;
    }
    void storesAnyTextUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(bool, searchable);
        // The server has no limit of its own on a pattern's length.
        searchable = searchable || server_;
        // The same text goes in as name, description and fields 1 and 20 of category 1, so each of
        // these columns must keep it unchanged.
        data_.AddContact(1, text, text, {{1, text}, {20, text}}, *db_);
        Recordset found;
        // CheckFoundName matches whole names, not patterns (see findsTakenNames), so even the
        // wildcard and SQL rows find exactly their own contact.
        QVERIFY(data_.CheckFoundName(text, found, *db_));
        const qint64 id = found.Fields(QStringLiteral("ID")).toLongLong();
        QVERIFY(id > 0);
        Recordset rs;
        data_.GetNameInfo(id, rs, *db_);
        for (const char* column : {"Name", "Description", "Field1", "Field20"})
            QVERIFY2(rs.Fields(QLatin1String(column)).toString() == text, column);
        QCOMPARE(rs.RecordCount(), 1);

        Recordset hits;
        if (searchable) {
            QVERIFY(ContactOracle::SearchName(text, hits, *db_));
            QVERIFY(walk(hits).contains(text));
        } else {
            // On a file, the 100,000-character pattern is refused: SearchName returns false and
            // reports once under SearchName(Function). The report is taken so cleanup finds none
            // left.
            QVERIFY(!ContactOracle::SearchName(text, hits, *db_));
            QCOMPARE(dialog_->Reports.size(), 1);
            QCOMPARE(dialog_->Reports.takeFirst().Procedure, QStringLiteral("SearchName(Function)"));
        }
    }

    void findsTakenNames()
    {
        data_.AddContact(1, QStringLiteral("Ali Rezaei"), QString(), {}, *db_);
        data_.AddContact(1, QStringLiteral("مريم"), QString(), {}, *db_);
        const qint64 ali = idOf(QStringLiteral("Ali Rezaei"));
        const qint64 maryam = idOf(QStringLiteral("مريم"));
        Recordset rs;
        // Name checks ignore case but need the whole name: a prefix or a pattern does not match,
        // and a failed check leaves rs at EOF.
        QVERIFY(data_.CheckFoundName(QStringLiteral("Ali Rezaei"), rs, *db_));
        QCOMPARE(rs.Fields(QStringLiteral("ID")).toLongLong(), ali);
        QVERIFY(data_.CheckFoundName(QStringLiteral("ALI REZAEI"), rs, *db_));
        QVERIFY(data_.CheckFoundName(QStringLiteral("مريم"), rs, *db_));
        QVERIFY(!data_.CheckFoundName(QStringLiteral("Ali"), rs, *db_));
        QVERIFY(rs.EOF());
        QVERIFY(!data_.CheckFoundName(QStringLiteral("Ali%"), rs, *db_));

        // CheckFoundContactForEdit is true only when another contact already holds the name,
        // ignoring case. A contact's own name, or a name no one holds, is free.
        QVERIFY(!data_.CheckFoundContactForEdit(QStringLiteral("Ali Rezaei"), ali, *db_));
        QVERIFY(!data_.CheckFoundContactForEdit(QStringLiteral("ali rezaei"), ali, *db_));
        QVERIFY(data_.CheckFoundContactForEdit(QStringLiteral("ali rezaei"), maryam, *db_));
        QVERIFY(data_.CheckFoundContactForEdit(QStringLiteral("مريم"), ali, *db_));
        QVERIFY(!data_.CheckFoundContactForEdit(QStringLiteral("Someone"), ali, *db_));
    }

    void editsNameDescriptionAndGivenFieldsOnly()
    {
        const qint64 friends = data_.GetCatID(QStringLiteral("دوستان"), *db_);
        data_.AddContact(friends, QStringLiteral("Old"), QStringLiteral("d"),
                         {{1, QStringLiteral("one")}, {2, QStringLiteral("two")}}, *db_);
        data_.AddContact(friends, QStringLiteral("Other"), QStringLiteral("o"), {{1, QStringLiteral("keep")}}, *db_);
        const qint64 id = idOf(QStringLiteral("Old"));
        // Two contacts share a category; editing one by ID must leave the other, and its Field1,
        // as they were.
        ContactOracle::EditContact(QStringLiteral("New"), id, QStringLiteral("d2"),
                                   {{2, QStringLiteral("2")}, {9, QStringLiteral("nine")}}, *db_);
        Recordset rs;
        data_.GetNameInfo(id, rs, *db_);
        QCOMPARE(rs.Fields(QStringLiteral("Name")).toString(), QStringLiteral("New"));
        QCOMPARE(rs.Fields(QStringLiteral("Description")).toString(), QStringLiteral("d2"));
        // Field1 was not in the edit and keeps its old value; only fields 2 and 9 change, and the
        // category stays.
        QCOMPARE(rs.Fields(QStringLiteral("Field1")).toString(), QStringLiteral("one"));
        QCOMPARE(rs.Fields(QStringLiteral("Field2")).toString(), QStringLiteral("2"));
        QCOMPARE(rs.Fields(QStringLiteral("Field9")).toString(), QStringLiteral("nine"));
        QCOMPARE(rs.Fields(QStringLiteral("CatID")).toLongLong(), friends);

        data_.GetNameInfo(idOf(QStringLiteral("Other")), rs, *db_);
        QCOMPARE(rs.Fields(QStringLiteral("Name")).toString(), QStringLiteral("Other"));
        QCOMPARE(rs.Fields(QStringLiteral("Field1")).toString(), QStringLiteral("keep"));

        // An identifier no row holds changes nothing and reports nothing.
        ContactOracle::EditContact(QStringLiteral("Ghost"), 99999, QString(), {}, *db_);
        // The edit of an unknown ID created no row named Ghost.
        QVERIFY(!data_.CheckFoundName(QStringLiteral("Ghost"), rs, *db_));
    }

    void deletesOneContact()
    {
        data_.AddContact(1, QStringLiteral("a"), QString(), {}, *db_);
        data_.AddContact(1, QStringLiteral("b"), QString(), {}, *db_);
        data_.DeletePhone(idOf(QStringLiteral("a")), *db_);
        // Deleting an ID that no row holds removes nothing and raises no report, which cleanup
        // would otherwise flag.
        data_.DeletePhone(99999, *db_);
        Recordset rs;
        data_.GetAllPhones(rs, *db_);
        QCOMPARE(walk(rs), QStringList{QStringLiteral("b")});
    }

    // Every contact in Persian alphabetical order, Latin names after the
    // Persian ones; a category's contacts in the order stored.
    void listsAllSortedByNameOrOneCategory()
    {
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), *db_);
        const qint64 friends = data_.GetCatID(QStringLiteral("دوستان"), *db_);
        data_.AddContact(friends, QStringLiteral("sara"), QString(), {}, *db_);
        data_.AddContact(family, QStringLiteral("Babak"), QString(), {}, *db_);
        data_.AddContact(friends, QStringLiteral("بهرام"), QString(), {}, *db_);
        data_.AddContact(family, QStringLiteral("amir"), QString(), {}, *db_);
        data_.AddContact(friends, QStringLiteral("آرش"), QString(), {}, *db_);
        Recordset rs;
        data_.GetAllPhones(rs, *db_);
        QCOMPARE(rs.RecordCount(), 5);
        // Persian names come first in alphabetical order, then Latin names ignoring case: amir,
        // Babak, sara.
        QCOMPARE(walk(rs), (QStringList{"آرش", "بهرام", "amir", "Babak", "sara"}));
        data_.GetAllPhonesByCat(rs, family, *db_);
        QStringList inFamily = walk(rs);
        // A category's contacts come in stored order, so they are sorted before comparing.
        // QStringList::sort is case-sensitive, which puts Babak before amir.
        inFamily.sort();
        QCOMPARE(inFamily, (QStringList{"Babak", "amir"}));
        // An unknown category gives an empty list, not a failure.
        data_.GetAllPhonesByCat(rs, 99999, *db_);
        QVERIFY(rs.EOF());
    }

    // Every contact in the list's order, names that sort together by ID on a
    // phone-book file; a server orders those by their bytes (ListOrderSql),
    // so the export and the printed list sort them themselves.
    void listsAllInTheListsOrder()
    {
        StoreNamesInListOrder(*db_, data_.GetCatID(QStringLiteral("خانواده"), *db_));
        Recordset rs;
        data_.GetAllPhones(rs, *db_);
        QList<qint64> ids;
        std::vector<std::string> keys;
        for (; !rs.EOF(); rs.MoveNext()) {
            ids << rs.Fields(QStringLiteral("ID")).toLongLong();
            const QVariant name = rs.Fields(QStringLiteral("Name"));
            // The UTF-8 copy lives until the end of this iteration, so the string_view handed to
            // ListOrder::Key stays valid through the call. A null name passes std::nullopt instead
            // of empty text.
            const std::string utf8 = name.toString().toStdString();
            keys.push_back(ListOrder::Key(name.isNull() ? std::nullopt : std::optional<std::string_view>(utf8)));
        }
        // On both engines the list must already be in key order.
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        // On a server only the ID order is an expected failure, because names with equal keys may
        // come back in byte order.
        if (server_)
            QEXPECT_FAIL("", "a server orders names that sort together by their bytes", Continue);
        QCOMPARE(ids, IdsInListOrder());
    }

    void searchesEveryColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("Name") << "Name";
        // One row per field column, Field1 to Field20, between the Name and Description rows.
        for (int n = 1; n <= 20; ++n)
            QTest::newRow(qPrintable(QStringLiteral("Field%1").arg(n))) << QStringLiteral("Field%1").arg(n);
        QTest::newRow("Description") << "Description";
    }
    void searchesEveryColumn()
    {
        QFETCH(QString, column);
        FieldValues fields;
        // Every field gets filler first. The first contact, Zed, holds text in every column but no
        // hit.
        for (int n = 1; n <= 20; ++n)
            fields << QPair<int, QString>(n, QStringLiteral("filler"));
        data_.AddContact(1, QStringLiteral("Zed"), QStringLiteral("filler"), fields, *db_);
        // Only the column under test receives the search text in the second contact; its name and
        // description carry it only on their own rows.
        for (auto& field : fields)
            if (QStringLiteral("Field%1").arg(field.first) == column)
                field.second = QStringLiteral("ab تهران123 cd");
        const QString name = column == QLatin1String("Name") ? QStringLiteral("ab تهران123 cd") : QStringLiteral("Hit");
        const QString desc = column == QLatin1String("Description") ? QStringLiteral("ab تهران123 cd") : QStringLiteral("filler");
        data_.AddContact(1, name, desc, fields, *db_);
        // A third contact whose name holds the fragment directly, so every row expects two hits.
        data_.AddContact(1, QStringLiteral("zz ران1"), QString(), {}, *db_);

        Recordset rs;
        // The fragment must match inside a longer mix of Persian letters and digits. The second
        // contact's name, Hit or the full text, is expected before zz ران1.
        QVERIFY(ContactOracle::SearchName(QStringLiteral("ران1"), rs, *db_));
        QCOMPARE(walk(rs), (QStringList{name, "zz ران1"}));
    }

    void searchKeepsWildcardsAndCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hits");
        // Four contacts, the last with no name and no text. It appears as empty text in the lists
        // that include it.
        const QStringList everyone{"", "بابک", "ali", "Mina"};
        QTest::newRow("percent") << "%" << everyone;
        // _ needs exactly one character, so the contact with nothing in it drops out, while % and
        // the empty text match all four.
        QTest::newRow("underscore") << "_" << QStringList{"بابک", "ali", "Mina"};
        QTest::newRow("empty") << "" << everyone;
        QTest::newRow("other case") << "ALI" << QStringList{"ali"};
        // Unlike CheckFoundName, search text keeps its wildcards: M_na finds Mina.
        QTest::newRow("one-character wildcard") << "M_na" << QStringList{"Mina"};
        QTest::newRow("digits in a field") << "0912" << QStringList{"Mina"};
        QTest::newRow("Persian in the description") << "دوست" << QStringList{"ali"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void searchKeepsWildcardsAndCase()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, hits);
        data_.AddContact(1, QStringLiteral("بابک"), QString(), {}, *db_);
        data_.AddContact(1, QStringLiteral("Mina"), QString(), {{3, QStringLiteral("0912 111")}}, *db_);
        data_.AddContact(2, QStringLiteral("ali"), QStringLiteral("دوست"), {}, *db_);
        data_.AddContact(2, QString(), QString(), {}, *db_);
        Recordset rs;
        // SearchName returns true exactly when there are hits, and RecordCount must agree with the
        // rows walked.
        QCOMPARE(ContactOracle::SearchName(text, rs, *db_), !hits.isEmpty());
        QCOMPARE(rs.RecordCount(), hits.size());
        QCOMPARE(walk(rs), hits);
    }

    void managesCategories()
    {
        Recordset rs;
        data_.GetAllCats(rs, *db_);
        // The shipped book has at least three categories, and not the name that
        // categoryIdOfAMissingNameFails looks up.
        const QStringList seeded = walk(rs, QStringLiteral("CatName"));
        QVERIFY(seeded.size() >= 3);
        QVERIFY(!seeded.contains(QStringLiteral("همه")));

        // A category name with an apostrophe; lookups of it then ignore case and need the whole
        // name.
        data_.AddCategory(QStringLiteral("Bob's shop"), *db_);
        QVERIFY(data_.CheckFoundCategory(QStringLiteral("BOB'S SHOP"), rs, *db_));
        QVERIFY(!data_.CheckFoundCategory(QStringLiteral("Bob"), rs, *db_));
        const qint64 shop = data_.GetCatID(QStringLiteral("bob's shop"), *db_);
        QVERIFY(shop > 0);
        // CheckCatEmpty answers false while the new category holds no contact, and true once it
        // holds one.
        QVERIFY(!data_.CheckCatEmpty(shop, *db_));

        data_.AddContact(shop, QStringLiteral("Bob"), QString(), {}, *db_);
        QVERIFY(data_.CheckCatEmpty(shop, *db_));
        // EditCategory takes the new name first and the old name second. The ID stays, and its
        // contacts stay with it.
        data_.EditCategory(QStringLiteral("فروشگاه"), QStringLiteral("Bob's shop"), *db_);
        QCOMPARE(data_.GetCatID(QStringLiteral("فروشگاه"), *db_), shop);
        QVERIFY(!data_.CheckFoundCategory(QStringLiteral("Bob's shop"), rs, *db_));
        data_.GetAllPhonesByCat(rs, shop, *db_);
        QCOMPARE(walk(rs), QStringList{QStringLiteral("Bob")});

        // Renaming an unknown category and deleting an unknown category ID change nothing and
        // report nothing.
        data_.EditCategory(QStringLiteral("x"), QStringLiteral("No such category"), *db_);
        data_.DeleteCategory(99999, *db_);
        // The contact is deleted before its category, and the category list then reads as it did
        // at the start.
        data_.DeletePhone(idOf(QStringLiteral("Bob")), *db_);
        data_.DeleteCategory(shop, *db_);
        data_.GetAllCats(rs, *db_);
        QCOMPARE(walk(rs, QStringLiteral("CatName")), seeded);
    }

    void categoryIdOfAMissingNameFails_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("skip") << ActionCode::Skip;
        QTest::newRow("leave") << ScriptedErrorDialog::Leave;
    }
    void categoryIdOfAMissingNameFails()
    {
        QFETCH(int, answer);
        // Afterwards is the dialog's answer to the report raised below. Both answers must give the
        // same 0 and the same single report.
        dialog_->Afterwards = answer;
        QCOMPARE(data_.GetCatID(QStringLiteral("همه"), *db_), 0);
        QCOMPARE(dialog_->Reports.size(), 1);
        const ReportedFailure report = dialog_->Reports.takeFirst();
        QCOMPARE(report.Number, DataErrors::NoCurrentRow);
        QCOMPARE(report.Module, QStringLiteral("ClsDataBase"));
        QCOMPARE(report.Procedure, QStringLiteral("GetCatID(Function)"));
        QCOMPARE(report.Line, 10);
        QVERIFY(report.Description.contains(QLatin1String("tblCategory")));
    }

    void readsAndSavesFieldDefinitions()
    {
        Recordset rs;
        data_.GetAllFields(rs, *db_);
        // The field definitions are one row. The shipped row has a non-empty name for every field,
        // fields 1 to 5 active, and alignment 1 throughout.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(QStringLiteral("Field1Name")).toString(), QStringLiteral("تلفن"));
        for (int n = 1; n <= 20; ++n) {
            QVERIFY(!rs.Fields(QStringLiteral("Field%1Name").arg(n)).toString().isEmpty());
            QCOMPARE(rs.Fields(QStringLiteral("Field%1Active").arg(n)).toBool(), n <= 5);
            QCOMPARE(rs.Fields(QStringLiteral("Field%1Align").arg(n)).toInt(), 1);
        }
        // Snapshot of all 60 definition columns, to show that the later edits touch field 12 only.
        QMap<QString, QString> expected = definitions(rs);

        // EditFields takes the name, field number, alignment and active flag; the apostrophe in
        // the name must be stored as is.
        data_.EditFields(QStringLiteral("Ali's تلفن"), 12, 2, true, *db_);
        data_.GetAllFields(rs, *db_);
        QCOMPARE(rs.Fields(QStringLiteral("Field12Name")).toString(), QStringLiteral("Ali's تلفن"));
        QCOMPARE(rs.Fields(QStringLiteral("Field12Align")).toInt(), 2);
        QCOMPARE(rs.Fields(QStringLiteral("Field12Active")).toBool(), true);

        // Setting field 12 inactive with alignment 0 must give the snapshot with only field 12's
        // three columns changed, read as text as definitions() builds them.
        data_.EditFields(QStringLiteral("دوازده"), 12, 0, false, *db_);
        data_.GetAllFields(rs, *db_);
        expected[QStringLiteral("Field12Name")] = QStringLiteral("دوازده");
        expected[QStringLiteral("Field12Align")] = QStringLiteral("0");
        expected[QStringLiteral("Field12Active")] = QStringLiteral("0");
        QCOMPARE(definitions(rs), expected);
    }

    void engineFailuresReachTheGuard_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<std::function<void(ClsDataBase&, Connection&)>>("call");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("line");
        // ID 1 and an empty ShownContact are enough to reach the statement that fails.
        const auto editShown = [](ClsDataBase& d, Connection& c) {
            d.EditShownContact("x", 1, "", {}, ShownContact{}, c);
        };
        // Each row names the table to drop, the call that needs it, and the procedure and line the
        // guard must report.
        QTest::newRow("fields") << "tblFieldName"
                                << std::function([](ClsDataBase& d, Connection& c) { Recordset rs; d.GetAllFields(rs, c); })
                                << "GetAllFields(Function)" << 9;
        QTest::newRow("categories") << "tblCategory"
                                    << std::function([](ClsDataBase& d, Connection& c) { d.AddCategory("x", c); })
                                    << "AddCategory(Function)" << 9;
        QTest::newRow("contacts") << "tblPhones"
                                  << std::function([](ClsDataBase& d, Connection& c) { d.AddContact(1, "x", "", {{1, "y"}}, c); })
                                  << "AddContact(Function)" << 11;
        QTest::newRow("edit") << "tblPhones" << std::function(editShown) << "EditShownContact(Function)" << 10;
        QTest::newRow("empty check") << "tblPhones"
                                     << std::function([](ClsDataBase& d, Connection& c) { d.CheckCatEmpty(1, c); })
                                     << "CheckCatEmpty(Function)" << 9;
    }
    void engineFailuresReachTheGuard()
    {
        QFETCH(QString, table);
        QFETCH(std::function<void(ClsDataBase&, Connection&)>, call);
        QFETCH(QString, procedure);
        QFETCH(int, line);
        // The table's name comes from the test's data, so the statement is the test's own.
        QVERIFY(QSqlQuery(db_->Database()).exec(QStringLiteral("DROP TABLE ") + table + (server_ ? " CASCADE" : "")));
        // The call must not let the engine's failure out; exactly one report carries it.
        call(data_, *db_);
        QCOMPARE(dialog_->Reports.size(), 1);
        const ReportedFailure report = dialog_->Reports.takeFirst();
        QCOMPARE(report.Module, QStringLiteral("ClsDataBase"));
        QCOMPARE(report.Procedure, procedure);
        QCOMPARE(report.Line, line);
        // The server reports the relation's name in lower case. The file engine's report carries
        // number 1 and the text "no such table".
        if (server_) {
            QVERIFY2(report.Description.contains(QStringLiteral("relation \"%1\" does not exist").arg(table.toLower())),
                     qPrintable(report.Description));
        } else {
            QCOMPARE(report.Number, 1);
            QCOMPARE(report.Description, QStringLiteral("no such table: ") + table);
        }
    }

    void failedSearchLeavesRecordsAsTheyWere()
    {
        // With tblPhones gone, CheckFoundName fails. rs still holds the categories, and its
        // current row must be unchanged, so a failed search leaves the Recordset it was given as
        // it was.
        QVERIFY(QSqlQuery(db_->Database()).exec(QStringLiteral("DROP TABLE tblPhones")));
        Recordset rs;
        data_.GetAllCats(rs, *db_);
        const QString first = rs.Fields(QStringLiteral("CatName")).toString();
        QVERIFY(!data_.CheckFoundName(QStringLiteral("a"), rs, *db_));
        QCOMPARE(dialog_->Reports.size(), 1);
        QCOMPARE(dialog_->Reports.takeFirst().Line, 9);
        QCOMPARE(rs.Fields(QStringLiteral("CatName")).toString(), first);
    }

    // A book that may be read but not changed (a write-protected file, a
    // server role granted only SELECT) opens read-only and says why; every
    // write fails as that known condition, in Persian, and changes nothing.
    void readOnlyBookKeepsReading()
    {
        data_.AddContact(data_.GetCatID(QStringLiteral("دوستان"), *db_), QStringLiteral("Kept"), QString(), {}, *db_);
        // The book's file inside the case folder. On a server a reader-only connection text for
        // the same database is used instead.
        const QString path = folder_->File(QStringLiteral("DataBase/DataB.db"));
        QString text = DefaultConnectionText();
        if (server_) {
            text = PgTestServer::ReaderOf(db_->ConnectionText());
        } else {
            // The file loses write permission for owner, group and others alike.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // SHA-256 of the file before any write attempt, compared at the end to show its bytes are
        // untouched; empty and unused on a server.
        const QByteArray before = server_ ? QByteArray() : hashOf(path);
        // A new Connection opens the book again under its reduced rights.
        db_ = std::make_shared<Connection>();
        db_->Open(text);
        QVERIFY(db_->ReadOnly());
        // The reason begins with a fixed Persian sentence, and every write report below must begin
        // with the same reason.
        QVERIFY2(db_->ReadOnlyReason().startsWith(QStringLiteral("اين دفترچه تلفن فقط خواندني است")),
                 qPrintable(db_->ReadOnlyReason()));

        // Three writes, three reports: adding a contact, editing one, adding a category.
        data_.AddContact(data_.GetCatID(QStringLiteral("دوستان"), *db_), QStringLiteral("Lost"), QString(), {}, *db_);
        ContactOracle::EditContact(QStringLiteral("Changed"), idOf(QStringLiteral("Kept")), QString(), {}, *db_);
        data_.AddCategory(QStringLiteral("New"), *db_);
        QCOMPARE(dialog_->Reports.size(), 3);
        // std::exchange empties Reports while the loop runs over the taken list, so cleanup finds
        // none left.
        for (const ReportedFailure& report : std::exchange(dialog_->Reports, {})) {
            QCOMPARE(report.Number, DataErrors::ReadOnlyBook);
            QVERIFY2(report.Description.startsWith(db_->ReadOnlyReason()), qPrintable(report.Description));
            // On a file the report also keeps the engine's own text, which contains "readonly".
            if (!server_)
                QVERIFY2(report.Description.contains(QLatin1String("readonly")), qPrintable(report.Description));
        }

        Recordset rs;
        data_.GetAllPhones(rs, *db_);
        // Only the contact added before the reopen is in the book.
        QCOMPARE(walk(rs), QStringList{QStringLiteral("Kept")});
        if (!server_)
            QCOMPARE(hashOf(path), before);
    }

    // A book this user may change opens for writing.
    void writableBookIsNotReadOnly() { QVERIFY(!db_->ReadOnly()); }

    // Beyond 32 bits, so neither a 16-bit nor a 32-bit id would do.
    void identifiersBeyondThirtyTwoBits()
    {
        constexpr qint64 Far = 5'000'000'000;
        static_assert(Far > (qint64(1) << 32));
        // Moves the ID counters of both tables past Far. A server restarts its identity columns at
        // Far + 1; a file rewrites sqlite_sequence so the next AUTOINCREMENT ID is Far + 1.
        if (server_) {
            // A server does not prepare such statements: they run as they stand.
            for (const char* table : {"tblPhones", "tblCategory"})
                QVERIFY(QSqlQuery(db_->Database())
                            .exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID RESTART WITH %2").arg(table).arg(Far + 1)));
        } else {
            // Cleared first so that each table keeps a single sequence row.
            db_->Execute("DELETE FROM sqlite_sequence");
            db_->Execute("INSERT INTO sqlite_sequence VALUES ('tblPhones', ?), ('tblCategory', ?)", {Far, Far});
        }
        data_.AddCategory(QStringLiteral("بزرگ"), *db_);
        const qint64 cat = data_.GetCatID(QStringLiteral("بزرگ"), *db_);
        // The new ID is one past the counter: 5,000,000,001.
        QCOMPARE(cat, Far + 1);
        data_.AddContact(cat, QStringLiteral("Far"), QString(), {}, *db_);
        const qint64 id = idOf(QStringLiteral("Far"));
        QCOMPARE(id, Far + 1);
        // Each call that takes an ID must carry the full 64-bit value. CheckCatEmpty is true while
        // the contact is in the category and false after it is deleted.
        QVERIFY(data_.CheckCatEmpty(cat, *db_));
        QVERIFY(!data_.CheckFoundContactForEdit(QStringLiteral("Far"), id, *db_));
        ContactOracle::EditContact(QStringLiteral("Farther"), id, QString(), {}, *db_);
        Recordset rs;
        data_.GetAllPhonesByCat(rs, cat, *db_);
        QCOMPARE(walk(rs), QStringList{QStringLiteral("Farther")});
        data_.DeletePhone(id, *db_);
        QVERIFY(!data_.CheckCatEmpty(cat, *db_));
    }

private:
    // ID of the contact whose name matches, ignoring case, or 0 when none does.
    qint64 idOf(const QString& name)
    {
        Recordset rs;
        if (!data_.CheckFoundName(name, rs, *db_))
            return 0;
        return rs.Fields(QStringLiteral("ID")).toLongLong();
    }

    static QByteArray hashOf(const QString& path)
    {
        QFile file(path);
        // Returns an empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    }

    // Fixed for the object's life; main builds one object per engine.
    const bool server_;
    ClsDataBase data_;
    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    ErrorDialogFixture dialog_;
};

// Builds one QCoreApplication and then runs every case once per engine.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (BookKind kind : {BookKind::File, BookKind::Server}) {
        TstClsDataBase test(kind);
        // qExec returns the number of failed cases, summed over both runs into the exit code.
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}
#include "tst_ClsDataBase.moc"
