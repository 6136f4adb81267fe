/*
 * Tests ContactHistory on a change-log book. The versions it lists for a contact come newest
 * first, including a save made by another program through Elsewhere. Restore writes an older
 * version as a new save that one undo takes back.
 */
#include "ChangeLogBook.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "store/book/ClsDataBase.h"
#include "store/book/ContactHistory.h"
#include "store/book/UndoList.h"

#include <QTest>

#include <memory>

class TstContactHistory : public ChangeLogCase
{
    Q_OBJECT
public:
    using ChangeLogCase::ChangeLogCase;

private slots:

    // Every save is a version, another program's too; restoring the first
    // is a new save, itself undone as one.
    void versionsListedAndOneRestored()
    {
        Connection& desk = book_->Desk();
        data_.AddContact(data_.GetCatID(QStringLiteral("خانواده"), desk), QStringLiteral("نسخه"), QStringLiteral("اول"),
                         {{1, QStringLiteral("111")}}, desk);
        const qint64 id = desk.LastInsertID();
        data_.EditShownContact(QStringLiteral("نسخه دوم"), id, QStringLiteral("دوم"), {{1, QString()}}, current(id),
                               desk);
        // Field5 in the table is Fields[4] of a Contact: table columns count from 1, the array
        // from 0.
        book_->Elsewhere(QStringLiteral("update tblPhones set Field5 = 'سوم' where ID = %1").arg(id));

        const QList<ContactHistory::Version> versions = ContactHistory::Of(desk, id);
        QCOMPARE(versions.size(), 3);
        QCOMPARE(versions[0].Saved.Fields[4], QStringLiteral("سوم"));
        QCOMPARE(versions[1].Saved.Name, QStringLiteral("نسخه دوم"));
        QVERIFY(versions[1].Saved.Fields[0].isEmpty());
        QCOMPARE(versions[2].Saved.Description, QStringLiteral("اول"));
        QVERIFY(versions[2].SavedAt <= versions[0].SavedAt);

        // Restoring the first save's Seq brings back its name and field 1, clears field 5, and
        // adds a fourth version instead of rewriting the list.
        QCOMPARE(ContactHistory::Restore(desk, id, versions[2].Seq), EditResult::Saved);
        Contact restored = current(id);
        QCOMPARE(restored.Name, QStringLiteral("نسخه"));
        QCOMPARE(restored.Fields[0], QStringLiteral("111"));
        QVERIFY(restored.Fields[4].isEmpty());
        QCOMPARE(ContactHistory::Of(desk, id).size(), 4);

        // One undo takes back the whole restore, so field 5 again holds the value written
        // elsewhere.
        QVERIFY(UndoList::Undo(desk));
        QCOMPARE(current(id).Fields[4], QStringLiteral("سوم"));
    }

    void versionOfAnotherContactIsRefused()
    {
        Connection& desk = book_->Desk();
        data_.AddContact(data_.GetCatID(QStringLiteral("خانواده"), desk), QStringLiteral("يک"), {}, {}, desk);
        const qint64 one = desk.LastInsertID();
        data_.AddContact(data_.GetCatID(QStringLiteral("خانواده"), desk), QStringLiteral("دو"), {}, {}, desk);
        const qint64 two = desk.LastInsertID();
        // The Seq comes from contact one's history, so Restore on contact two throws and two keeps
        // its name.
        QVERIFY_THROWS_EXCEPTION(Failure, ContactHistory::Restore(desk, two, ContactHistory::Of(desk, one)[0].Seq));
        QCOMPARE(current(two).Name, QStringLiteral("دو"));
    }

private:
    // A contact that is not there reads as a default Contact, so checks fail on its values rather
    // than on an empty optional.
    Contact current(qint64 id) { return book_->ContactOf(id).value_or(Contact{}); }

    ClsDataBase data_;
};

CHANGELOG_TEST_MAIN(TstContactHistory)
#include "tst_ContactHistory.moc"
