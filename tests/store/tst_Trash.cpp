/*
 * Tests the trash of deleted contacts on a book supplied by ChangeLogCase. Each test adds a
 * contact in the category "دوستان" through the add helper, deletes it with ClsDataBase, and then
 * lists, restores, purges or empties it with Trash. Reopen stands for a program restart and
 * Elsewhere runs SQL as another program would, so the trash is checked as data kept in the book
 * itself.
 */
#include "ChangeLogBook.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Trash.h"
#include "store/book/UndoList.h"
#include "store/engine/DataErrors.h"

#include <QTest>

#include <memory>
#include <optional>

class TstTrash : public ChangeLogCase
{
    Q_OBJECT
public:
    using ChangeLogCase::ChangeLogCase;

private slots:

    // Deleted, the program closed and started again, the contact is listed
    // and restored with its ID, its fields and its category.
    void deletedContactRestoredAfterRestart()
    {
        const qint64 id = add(QStringLiteral("سارا"));
        data_.DeletePhone(id, book_->Desk());
        // After reopening, the item can come only from what the book stored.
        book_->Reopen();
        const QList<Trash::Item> items = Trash::List(book_->Desk());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].ID, id);
        QCOMPARE(items[0].Name, QStringLiteral("سارا"));
        QCOMPARE(items[0].CatName, QStringLiteral("دوستان"));
        // The deletion time is in UTC and must fall within ten minutes of now.
        QVERIFY(qAbs(items[0].DeletedAt.secsTo(QDateTime::currentDateTimeUtc())) < 600);

        Trash::Restore(book_->Desk(), id);
        const std::optional<Contact> back = book_->ContactOf(id);
        QVERIFY(back);
        // add stores field number 3, which lands in Fields[2] because field numbers start at 1.
        QCOMPARE(back->Fields[2], QStringLiteral("۰۲۱-۸۸"));
        QCOMPARE(back->Description, QStringLiteral("همسايه"));
        QCOMPARE(back->CatID, catID(QStringLiteral("دوستان")));
        QVERIFY(Trash::List(book_->Desk()).isEmpty());
        // The restore is a step of its own.
        QVERIFY(UndoList::Undo(book_->Desk()));
        // Undoing the restore removes the contact again.
        QVERIFY(!book_->ContactOf(id));
    }

    // Undoing a delete takes the contact out of the trash too; a delete by
    // another program lands in it.
    void trashFollowsUndoAndOtherPrograms()
    {
        const qint64 id = add(QStringLiteral("سارا"));
        data_.DeletePhone(id, book_->Desk());
        QVERIFY(UndoList::Undo(book_->Desk()));
        // Undoing a delete removes the trash entry as well as bringing the contact back.
        QVERIFY(Trash::List(book_->Desk()).isEmpty());
        book_->Elsewhere(QStringLiteral("delete from tblPhones where ID = %1").arg(id));
        // value(0) yields a default Item on an empty list, so a missing entry fails the comparison
        // instead of indexing out of range.
        QCOMPARE(Trash::List(book_->Desk()).value(0).ID, id);
    }

    void restoreOfATakenNameIsRefused()
    {
        const qint64 id = add(QStringLiteral("سارا"));
        data_.DeletePhone(id, book_->Desk());
        // The second contact takes the name of the one in the trash.
        add(QStringLiteral("سارا"));
        try {
            Trash::Restore(book_->Desk(), id);
            QFAIL("a contact came back under a name taken meanwhile");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::NameTaken);
        }
        // A refused restore keeps the item in the trash and writes no contact.
        QCOMPARE(Trash::List(book_->Desk()).size(), 1);
        QVERIFY(!book_->ContactOf(id));
    }

    void restoreWithoutItsGoneCategory()
    {
        const qint64 id = add(QStringLiteral("سارا"));
        data_.DeletePhone(id, book_->Desk());
        // The category is removed while its contact sits in the trash; the restore then succeeds
        // with no category.
        data_.DeleteCategory(*catID(QStringLiteral("دوستان")), book_->Desk());
        Trash::Restore(book_->Desk(), id);
        QCOMPARE(book_->ContactOf(id)->CatID, std::nullopt);
    }

    void emptiedAndPurged()
    {
        const qint64 old = add(QStringLiteral("قديمي"));
        const qint64 recent = add(QStringLiteral("تازه"));
        data_.DeletePhone(old, book_->Desk());
        data_.DeletePhone(recent, book_->Desk());
        // The old item is backdated 31 days, so a 30-day purge removes it and keeps the recent
        // one.
        book_->Elsewhere(QStringLiteral("update tblTrash set DeletedAt = '%1' where ContactID = %2")
                             .arg(QDateTime::currentDateTimeUtc().addDays(-31).toString(Qt::ISODateWithMs))
                             .arg(old));
        Trash::Purge(book_->Desk(), 30);
        const QList<Trash::Item> items = Trash::List(book_->Desk());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].ID, recent);
        Trash::Empty(book_->Desk());
        QVERIFY(Trash::List(book_->Desk()).isEmpty());
        // Once the trash is emptied, restoring fails with a Failure.
        QVERIFY_THROWS_EXCEPTION(Failure, Trash::Restore(book_->Desk(), recent));
    }

private:
    // Callers dereference the result, so the category must exist in the test book.
    std::optional<qint64> catID(const QString& name) { return data_.GetCatID(name, book_->Desk()); }

    qint64 add(const QString& name)
    {
        data_.AddContact(*catID(QStringLiteral("دوستان")), name, QStringLiteral("همسايه"),
                         {{3, QStringLiteral("۰۲۱-۸۸")}}, book_->Desk());
        // LastInsertID on the same connection gives the ID of the contact just added.
        return book_->Desk().LastInsertID();
    }

    ClsDataBase data_;
};

CHANGELOG_TEST_MAIN(TstTrash)
#include "tst_Trash.moc"
