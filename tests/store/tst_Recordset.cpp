/*
 * Tests Recordset over a copy of the shipped database. It covers walking rows with EOF and
 * MoveNext, counting them, and reading columns by name in any case. It also checks the failure
 * numbers for reading past the end, for an unknown column, for an engine error and for use before
 * Open. init gives each test a fresh copy with three added contacts. cleanup drops the connection
 * before the folder that holds its file.
 */
#include "TestFolder.h"

#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/book/Recordset.h"
#include "store/engine/DataErrors.h"

#include <QTest>

namespace {

// Runs body and returns the failure it raised; fails the test when none.
template <class Body>
Failure failureOf(Body body)
{
    try {
        body();
    } catch (const Failure& failure) {
        return failure;
    }
    // When body throws nothing, a failure numbered 0 saying so is returned, for the comparison
    // that follows to catch.
    return Failure(0, QStringLiteral("no failure"));
}

} // namespace

class TstRecordset : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
        // The names differ in case to show the sort ignores it. Babak's Field1 is then made NULL
        // for the null check.
        for (const char* name : {"Cyrus", "amir", "Babak"})
            db_->Execute("INSERT INTO tblPhones (Name, Field1, CatID) VALUES(?, ?, 1)",
                         {QString::fromLatin1(name), QStringLiteral("x")});
        db_->Execute("UPDATE tblPhones SET Field1 = NULL WHERE Name = 'Babak'");
    }
    void cleanup()
    {
        db_.reset();
        folder_.reset();
    }

    void walksFromTheFirstRowToTheEnd()
    {
        Recordset rs;
        rs.Open("select * from tblPhones order by Name asc", *db_);
        QStringList names;
        while (!rs.EOF()) {
            names << rs.Fields(QStringLiteral("Name")).toString();
            rs.MoveNext();
        }
        // Names sort without regard to case.
        QCOMPARE(names, (QStringList{"amir", "Babak", "Cyrus"}));
        // The count stays 3 after the walk has reached the end, and one more MoveNext fails with
        // NoCurrentRow.
        QCOMPARE(rs.RecordCount(), 3);
        const Failure past = failureOf([&] { rs.MoveNext(); });
        QCOMPARE(past.Number(), DataErrors::NoCurrentRow);
    }

    void countsExactlyWithBoundValues()
    {
        Recordset rs;
        // The bound value leaves out amir, so two rows are counted.
        rs.Open("select * from tblPhones where Name <> ? order by Name", *db_, {QStringLiteral("amir")});
        QCOMPARE(rs.RecordCount(), 2);
        rs.MoveNext();
        QCOMPARE(rs.RecordCount(), 2); // the count does not depend on where the walk stands
        Recordset none;
        // An ID no row holds gives an empty result: EOF at once and a count of 0.
        none.Open("select * from tblPhones where ID = ?", *db_, {qint64(99999)});
        QVERIFY(none.EOF());
        QCOMPARE(none.RecordCount(), 0);
    }

    void readsColumnsByNameInAnyCase()
    {
        Recordset rs;
        rs.Open("select * from tblPhones where Name = ?", *db_, {QStringLiteral("Babak")});
        QCOMPARE(rs.Fields(QStringLiteral("NAME")).toString(), QStringLiteral("Babak"));
        QCOMPARE(rs.Fields(QStringLiteral("catid")).toLongLong(), 1);
        QVERIFY(rs.Fields(QStringLiteral("Field1")).isNull());
        QVERIFY(!rs.Fields(QStringLiteral("Field2")).isValid());
        const Failure unknown = failureOf([&] { rs.Fields(QStringLiteral("Telephone")); });
        QCOMPARE(unknown.Number(), DataErrors::ColumnNotFound);
        QVERIFY(unknown.Description().contains(QLatin1String("Telephone")));
    }

    void readingAnEmptyResultNamesTheQuery()
    {
        // With tblFieldName emptied, a column read has no current row, and the failure names the
        // query's table.
        db_->Execute("DELETE FROM tblFieldName");
        Recordset rs;
        rs.Open("select * from tblFieldName", *db_);
        QVERIFY(rs.EOF());
        const Failure failure = failureOf([&] { rs.Fields(QStringLiteral("Field1Name")); });
        QCOMPARE(failure.Number(), DataErrors::NoCurrentRow);
        QVERIFY2(failure.Description().contains(QLatin1String("tblFieldName")), qPrintable(failure.Description()));
    }

    void engineErrorsCarryTheEngineNumberAndText()
    {
        Recordset rs;
        const Failure failure = failureOf([&] { rs.Open("select * from tblMissing", *db_); });
        // Engine failures keep the engine's own number and message rather than a DataErrors
        // number.
        QCOMPARE(failure.Number(), 1); // SQLITE_ERROR
        QCOMPARE(failure.Description(), QStringLiteral("no such table: tblMissing"));
        // A failed Open leaves the recordset closed.
        QVERIFY(!rs.IsOpen());
    }

    void unopenedResultFails()
    {
        Recordset rs;
        // Each of the four uses fails with ObjectClosed on a recordset never opened.
        for (const auto& use : std::initializer_list<std::function<void()>>{
                 [&] { rs.EOF(); }, [&] { rs.MoveNext(); }, [&] { rs.RecordCount(); },
                 [&] { rs.Fields(QStringLiteral("ID")); }})
            QCOMPARE(failureOf(use).Number(), DataErrors::ObjectClosed);
    }

private:
    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
};

QTEST_GUILESS_MAIN(TstRecordset)
#include "tst_Recordset.moc"
