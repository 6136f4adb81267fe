/*
 * Tests the undo list kept in the book by ChangeLogCase's fixture. Each test makes changes through
 * ClsDataBase or ImportJob, then drives UndoList::Undo, Redo and NextUndo and compares text
 * snapshots from state() taken before and after. Other cases run SQL through Elsewhere as another
 * program would, checking that its changes are logged by ChangeLog and that an undo over them is
 * refused with DataErrors::ChangedElsewhere. Imports must form one step, and a failed import must
 * form none.
 */
#include "ChangeLogBook.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "store/book/ChangeLog.h"
#include "store/book/ClsDataBase.h"
#include "store/book/ImportJob.h"
#include "store/book/UndoList.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"

#include <QSqlRecord>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Sample contact name used by addAli and looked for in failure descriptions.
const QString Ali = QStringLiteral("علي رضايي");

} // namespace

class TstUndoList : public ChangeLogCase
{
    Q_OBJECT
public:
    using ChangeLogCase::ChangeLogCase;

private slots:

    // The program is closed between the delete and its undo: the list and
    // the deleted row are in the book, not in the program.
    void deleteUndoneAfterRestartComesBackWhole()
    {
        const qint64 id = addAli();
        data_.DeletePhone(id, book_->Desk());
        // Reopening shows the undo list and the deleted row are read back from the book.
        book_->Reopen();
        QCOMPARE(UndoList::NextUndo(book_->Desk())->Kind, QStringLiteral("delete"));
        QVERIFY(UndoList::Undo(book_->Desk()));
        const std::optional<Contact> back = book_->ContactOf(id);
        QVERIFY(back);
        QCOMPARE(back->Name, Ali);
        QCOMPARE(back->Fields[0], QStringLiteral("09121234567"));
        QCOMPARE(back->Fields[19], QStringLiteral("آخر"));
        // A field never set comes back null, not as empty text.
        QVERIFY(back->Fields[5].isNull());
        QCOMPARE(back->CatID, std::optional<qint64>(catID()));

        // Redo deletes the contact again and a second undo restores it, so a step can be cycled.
        QVERIFY(UndoList::Redo(book_->Desk()));
        QVERIFY(!book_->ContactOf(id));
        QVERIFY(UndoList::Undo(book_->Desk()));
        QVERIFY(book_->ContactOf(id));
    }

    // Each kind of step, undone, leaves the book as before it; redone, as
    // after it.
    void eachStepUndoneAndRedone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("category added") << "category added";
        QTest::newRow("category renamed") << "category renamed";
        QTest::newRow("category deleted") << "category deleted";
        QTest::newRow("field title") << "field title";
    }
    void eachStepUndoneAndRedone()
    {
        QFETCH(QString, kind);
        const qint64 id = addAli();
        // The snapshot is taken after addAli, so only the chosen step separates before from after.
        const QString before = state();
        Connection& desk = book_->Desk();
        if (kind == QLatin1String("add")) {
            data_.AddContact(catID(), QStringLiteral("مريم"), {}, {{2, QStringLiteral("x")}}, desk);
        } else if (kind == QLatin1String("edit")) {
            data_.EditShownContact(QStringLiteral("علي"), id, QStringLiteral("توضيح"), {{1, QStringLiteral("0")}},
                                   *book_->ContactOf(id), desk);
        } else if (kind == QLatin1String("category added")) {
            data_.AddCategory(QStringLiteral("ورزش"), desk);
        } else if (kind == QLatin1String("category renamed")) {
            data_.EditCategory(QStringLiteral("فاميل"), QStringLiteral("خانواده"), desk);
        } else if (kind == QLatin1String("category deleted")) {
            data_.DeleteCategory(data_.GetCatID(QStringLiteral("خدمات"), desk), desk);
        } else {
            // state() reads the Field1 title columns, which is where this step shows.
            data_.EditFields(QStringLiteral("همراه"), 1, 2, false, desk);
        }
        const QString after = state();
        // Without a visible change, the undo and redo comparisons would pass on any result.
        QVERIFY(after != before);
        QVERIFY(UndoList::Undo(desk));
        QCOMPARE(state(), before);
        QVERIFY(UndoList::Redo(desk));
        QCOMPARE(state(), after);
    }

    void nothingToUndoOrRedo()
    {
        // A fresh book has no step to undo or redo, and both calls return false.
        QVERIFY(!UndoList::Undo(book_->Desk()));
        QVERIFY(!UndoList::Redo(book_->Desk()));
        addAli();
        QVERIFY(UndoList::Undo(book_->Desk()));
        // The only step is spent, so a second undo finds nothing.
        QVERIFY(!UndoList::Undo(book_->Desk()));
        // A new step forgets what was undone before it.
        data_.AddCategory(QStringLiteral("ورزش"), book_->Desk());
        // The new step clears the redo side, so the undone add cannot return.
        QVERIFY(!UndoList::Redo(book_->Desk()));
    }

    // Another program changed the contact after the step: the undo would
    // overwrite its change, and is refused with nothing written.
    void undoRefusedAfterAChangeElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        // %1 is filled with the contact's ID.
        QTest::newRow("edited") << "update tblPhones set Field2 = 'elsewhere' where ID = %1";
        QTest::newRow("deleted") << "delete from tblPhones where ID = %1";
    }
    void undoRefusedAfterAChangeElsewhere()
    {
        QFETCH(QString, change);
        const qint64 id = addAli();
        // The edit is the step whose undo the outside change must block.
        data_.EditShownContact(Ali, id, QStringLiteral("من"), {}, *book_->ContactOf(id), book_->Desk());
        book_->Elsewhere(change.arg(id));
        const QString before = state();
        try {
            UndoList::Undo(book_->Desk());
            QFAIL("an undo over another program's change was applied");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::ChangedElsewhere);
            // The description must name the contact; QVERIFY2 prints it if it does not.
            QVERIFY2(failure.Description().contains(Ali), qPrintable(failure.Description()));
        }
        // The refused undo writes nothing, and the edit stays next in line.
        QCOMPARE(state(), before);
        QCOMPARE(UndoList::NextUndo(book_->Desk())->Kind, QStringLiteral("edit"));
    }

    // The triggers log what another program does: it needs nothing of ours.
    void anotherProgramsChangeIsLogged()
    {
        book_->Elsewhere(QStringLiteral("insert into tblPhones (ID, Name, Field4) values (777, 'بيرون', 'x')"));
        book_->Elsewhere(QStringLiteral("update tblPhones set Field4 = 'y' where ID = 777"));
        // Entries come newest first, so the update is [0] and the insert [1].
        const QList<ChangeLog::Entry> entries = ChangeLog::OfContact(book_->Desk(), 777);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].Op, QStringLiteral("U"));
        // Old and New map lowercase column names to values.
        QCOMPARE(entries[0].Old.value(QStringLiteral("field4")).toString(), QStringLiteral("x"));
        QCOMPARE(entries[0].New.value(QStringLiteral("field4")).toString(), QStringLiteral("y"));
        QCOMPARE(entries[1].Op, QStringLiteral("I"));
        // An insert has no old values.
        QVERIFY(entries[1].Old.isEmpty());
        QCOMPARE(entries[1].New.value(QStringLiteral("name")).toString(), QStringLiteral("بيرون"));
        QVERIFY(qAbs(entries[0].At.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        // Our own changes name this desk; on a file another program's name
        // none, on a server its role.
        QVERIFY(entries[0].Desk != Connection::Desk());
        const qint64 id = addAli();
        // A change made through ClsDataBase is logged with this program's Desk.
        QCOMPARE(ChangeLog::OfContact(book_->Desk(), id).first().Desk, Connection::Desk());
    }

    void importUndoneAsOneStep()
    {
        const qint64 before = book_->Read(QStringLiteral("select count(*) from tblPhones")).toLongLong();
        const qint64 category = catID();
        // The job calls the lambda with its own connection and a progress reporter; the adds go
        // through that connection, so they fall within the job.
        ImportJob job(book_->Desk(), [&](Connection& book, const ImportJob::Progress& report) {
            for (int n = 0; n < 3; ++n) {
                data_.AddContact(category, QStringLiteral("وارد %1").arg(n), {}, {}, book);
                report(n + 1, 3);
            }
        });
        QVERIFY(job.Run());
        QCOMPARE(book_->Read(QStringLiteral("select count(*) from tblPhones")).toLongLong(), before + 3);
        // Three adds are recorded as a single import step.
        QCOMPARE(UndoList::NextUndo(book_->Desk())->Kind, QStringLiteral("import"));
        QVERIFY(UndoList::Undo(book_->Desk()));
        QCOMPARE(book_->Read(QStringLiteral("select count(*) from tblPhones")).toLongLong(), before);
        // Undoing the import leaves no step behind, since only the import was recorded.
        QVERIFY(!UndoList::NextUndo(book_->Desk()));
    }

    // A step that fails half way writes nothing and is no step.
    void cancelledImportLeavesNoStep()
    {
        const qint64 category = catID();
        // The contact is added before the throw, so the test sees whether a half-done job is
        // rolled back.
        ImportJob job(book_->Desk(), [&](Connection& book, const ImportJob::Progress&) {
            data_.AddContact(category, QStringLiteral("نيمه"), {}, {}, book);
            throw Failure(DataErrors::DamagedFile, QStringLiteral("the file ends half way"));
        });
        // Run passes the lambda's Failure on to the caller.
        QVERIFY_THROWS_EXCEPTION(Failure, job.Run());
        QVERIFY(!UndoList::NextUndo(book_->Desk()));
        // The row added before the failure is gone as well.
        QCOMPARE(book_->Read(QStringLiteral("select count(*) from tblPhones where Name = 'نيمه'")).toInt(), 0);
    }

private:
    // GetCatID here returns the ID directly, so the category must exist in the book.
    qint64 catID() { return data_.GetCatID(QStringLiteral("خانواده"), book_->Desk()); }

    qint64 addAli()
    {
        // Field numbers start at 1, so fields 1 and 20 show up as Fields[0] and Fields[19].
        FieldValues fields{{1, QStringLiteral("09121234567")}, {20, QStringLiteral("آخر")}};
        data_.AddContact(catID(), Ali, QStringLiteral("دوست"), fields, book_->Desk());
        return book_->Desk().LastInsertID();
    }

    // Every row of the three tables, as text.
    QString state()
    {
        // Rows are ordered by ID and columns joined with '|', so equal books give equal text.
        QStringList rows;
        for (const QString& table : {QStringLiteral("tblPhones"), QStringLiteral("tblCategory")}) {
            QSqlQuery query(book_->Desk().Database());
            query.exec(QStringLiteral("select * from %1 order by ID").arg(table));
            while (query.next()) {
                QStringList values;
                for (int column = 0; column < query.record().count(); ++column)
                    values << query.value(column).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
        QSqlQuery fields(book_->Desk().Database());
        // Only the Field1 title, alignment and active columns of tblFieldName are compared.
        fields.exec(QStringLiteral("select Field1Name, Field1Align, Field1Active from tblFieldName"));
        while (fields.next())
            rows << fields.value(0).toString() + fields.value(1).toString() + fields.value(2).toString();
        return rows.join(QLatin1Char('\n'));
    }

    ClsDataBase data_;
};

CHANGELOG_TEST_MAIN(TstUndoList)
#include "tst_UndoList.moc"
