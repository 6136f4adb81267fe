/*
 * Checks, mostly while compiling, that an Sql statement can be built only from string literals,
 * Schema identifiers and numbers, never from text made at run time. The concepts probe which
 * argument types compile with Connection::Execute, Recordset::Open, operator+, Sql::Join and
 * Sql::Number, and the static_asserts turn each refused type into a build failure. The data-driven
 * test then compares Text() and Utf8() of assembled statements with their expected strings. A last
 * test fixes the order of Schema::SearchedColumns and of the CSV export header.
 */
#include "formats/csv/ContactExport.h"
#include "store/book/Connection.h"
#include "store/book/Recordset.h"
#include "store/engine/Schema.h"
#include "store/engine/Sql.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringList>
#include <QStringView>
#include <QTest>

#include <string>
#include <type_traits>

// Registering Sql as a metatype lets it be a QTest data column, read back with QFETCH.
Q_DECLARE_METATYPE(Sql)

// A value cannot be pasted into SQL: every way of giving a statement a text
// made at run time fails to compile. (A char array filled at run time is
// refused too: the literal constructor reads its text while compiling.)
static_assert(!std::is_constructible_v<Sql, QString>);
static_assert(!std::is_constructible_v<Sql, QStringView>);
static_assert(!std::is_constructible_v<Sql, QLatin1StringView>);
static_assert(!std::is_constructible_v<Sql, QByteArray>);
static_assert(!std::is_constructible_v<Sql, std::string>);
static_assert(!std::is_constructible_v<Sql, const char*>);
static_assert(!std::is_constructible_v<Schema::Identifier, QString>);
static_assert(!std::is_constructible_v<Schema::Identifier, const char*>);

// Each concept is true only if its call expression compiles for the given type, so a false result
// proves the call is refused at compile time rather than failing at run time.
template <class Text>
concept Executable = requires(Connection& connection, const Text& text) { connection.Execute(text); };
template <class Text>
concept Openable = requires(Recordset& rs, const Connection& connection, const Text& text) {
    rs.Open(text, connection);
};
template <class Text>
concept Appendable = requires(const Sql& sql, const Text& text) { sql + text; };
template <class Text>
concept Prependable = requires(const Sql& sql, const Text& text) { text + sql; };
template <class Text>
concept Joinable = requires(const QList<Text>& parts) { Sql::Join(parts, ","); };
template <class Number>
concept Writable = requires(const Number& number) { Sql::Number(number); };

// Only Sql reaches Execute and Open; every run-time text type is turned away.
static_assert(Executable<Sql> && Openable<Sql>);
static_assert(!Executable<QString> && !Executable<QByteArray> && !Executable<const char*>);
static_assert(!Openable<QString> && !Openable<QByteArray> && !Openable<const char*>);
// Identifiers join a statement on either side of +, while raw text cannot.
static_assert(Appendable<Schema::Identifier> && Prependable<Schema::Identifier>);
static_assert(!Appendable<QString> && !Prependable<QString>);
static_assert(!Appendable<const char*> && !Prependable<QLatin1StringView>);
static_assert(Joinable<Sql> && !Joinable<QString>);
// Number takes an integer such as qint64 and writes its digits, but never accepts text.
static_assert(Writable<qint64> && !Writable<QString>);

class TstSql : public QObject
{
    Q_OBJECT

private slots:
    void isMadeOfLiteralsNamesAndNumbers_data()
    {
        QTest::addColumn<Sql>("sql");
        QTest::addColumn<QString>("text");
        QTest::newRow("literal") << Sql("select * from tblPhones where Name = ?")
                                 << QStringLiteral("select * from tblPhones where Name = ?");
        // A default Sql gives a null QString, and its Utf8 an empty byte array.
        QTest::newRow("nothing") << Sql() << QString();
        QTest::newRow("name") << Sql(Schema::CatName) << QStringLiteral("CatName");
        QTest::newRow("field") << Sql(Schema::Field(12)) << QStringLiteral("Field12");
        // A string literal on the left of + combines with Sql, and FieldName(3) writes
        // "Field3Name".
        QTest::newRow("definition") << "Update tblFieldName SET " + Sql(Schema::FieldName(3)) + " = ?, "
                + Sql(Schema::FieldAlign(3)) + " = ?, " + Sql(Schema::FieldActive(3)) + " = ?"
                                    << QStringLiteral(
                                           "Update tblFieldName SET Field3Name = ?, Field3Align = ?, Field3Active = ?");
        QTest::newRow("number") << "LIMIT 1 OFFSET " + Sql::Number(1000) << QStringLiteral("LIMIT 1 OFFSET 1000");
        // Three "?" parts with separator "," give "?,?,?": Join puts the separator only between
        // parts, with none trailing.
        QTest::newRow("placeholders") << Sql::Join(QList<Sql>(3, "?"), ",") << QStringLiteral("?,?,?");
        // Join sets " = ?, " only between Name and Field2, so the last " = ?" is appended
        // separately.
        QTest::newRow("assignments") << Sql::Join({Schema::Name, Schema::Field(2)}, " = ?, ") + " = ?"
                                     << QStringLiteral("Name = ?, Field2 = ?");
        QTest::newRow("no parts") << Sql::Join({}, ",") << QString();
        // Non-ASCII text checks that Utf8 encodes what Text holds.
        QTest::newRow("persian literal") << Sql("select 'تهران'") << QStringLiteral("select 'تهران'");
    }
    void isMadeOfLiteralsNamesAndNumbers()
    {
        QFETCH(Sql, sql);
        QFETCH(QString, text);
        QCOMPARE(sql.Text(), text);
        QCOMPARE(sql.Utf8(), text.toUtf8());
    }

    void theSchemaListsTheSearchedAndExportedColumnsInOrder()
    {
        QStringList searched;
        for (const Schema::Identifier& column : Schema::SearchedColumns)
            searched << column;
        // The searched columns are Name, each of the FieldCount fields, then Description; with 20
        // fields, index 20 holds Field20.
        QCOMPARE(searched.size(), Schema::FieldCount + 2);
        QCOMPARE(searched.first(), QStringLiteral("Name"));
        QCOMPARE(searched[1], QStringLiteral("Field1"));
        QCOMPARE(searched[Schema::FieldCount], QStringLiteral("Field20"));
        QCOMPARE(searched.last(), QStringLiteral("Description"));
        // The export header wraps the searched columns with ID first and CatID last.
        QCOMPARE(ContactExport::Header,
                 QStringLiteral("ID,Name,Field1,Field2,Field3,Field4,Field5,Field6,Field7,Field8,Field9,Field10,"
                                "Field11,Field12,Field13,Field14,Field15,Field16,Field17,Field18,Field19,Field20,"
                                "Description,CatID"));
    }
};

QTEST_GUILESS_MAIN(TstSql)
#include "tst_Sql.moc"
