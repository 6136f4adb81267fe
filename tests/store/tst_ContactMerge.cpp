/*
 * Tests ContactMerge. Proposals turns several contacts into rows of distinct values to choose
 * from: name, category, each field and description. WithOthers folds the values not chosen into
 * the description. Merge writes the kept contact and sends the rest to the trash as one undo step.
 * addThree adds contacts through ClsDataBase and reads them back, so each test starts from stored
 * values. Statements run through Elsewhere stand for another program, and any such change since
 * the read must make Merge refuse without writing.
 */
#include "ChangeLogBook.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "store/book/ClsDataBase.h"
#include "store/book/ContactMerge.h"
#include "store/book/Trash.h"
#include "store/book/UndoList.h"
#include "store/engine/DataErrors.h"

#include <QFile>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString Ali = QStringLiteral("علي رضايي");
const QString AliKaf = QStringLiteral("علی رضایی");
const QString Reza = QStringLiteral("رضا احمدي");

// Compares what tests read of contacts: every value, the ID and the category
// included.
bool same(const std::optional<Contact>& left, const Contact& right)
{
    // An empty optional never matches, so a contact expected to exist but gone fails the check.
    return left && left->ID == right.ID && left->CatID == right.CatID && left->Name == right.Name
        && left->Fields == right.Fields && left->Description == right.Description;
}

} // namespace

class TstContactMerge : public ChangeLogCase
{
    Q_OBJECT
public:
    using ChangeLogCase::ChangeLogCase;

private slots:

    // Each row offers the distinct values once, trimmed, in the order of
    // the contacts; empty values and a category that is gone offer nothing.
    void proposalsOfferEachValueOnce()
    {
        // first's name has a leading space and second's number a trailing one. Trimming makes the
        // numbers one value and first's name equal to third's.
        Contact first;
        first.Name = QStringLiteral(" ") + Ali;
        first.CatID = 1;
        first.Fields[1] = QStringLiteral("0912 345 6789");
        first.Description = QStringLiteral("همکار");
        Contact second;
        second.Name = AliKaf;
        // No category with ID 99 is among those passed to Proposals, so second offers no category.
        second.CatID = 99;
        second.Fields[1] = QStringLiteral("0912 345 6789 ");
        second.Fields[2] = QStringLiteral("  ");
        Contact third;
        third.Name = Ali;
        third.CatID = 2;
        third.Fields[1] = QStringLiteral("021 8888");
        // Field titles are tuples led by the field number. Field 2's title is trimmed, and field
        // 3's empty title is replaced by one ending in its number.
        const QList<ContactMerge::Row> rows = ContactMerge::Proposals(
            {first, second, third}, {{2, QStringLiteral(" همراه "), 0, true}, {3, QString(), 0, false}},
            {{1, QStringLiteral("دوستان")}, {2, QStringLiteral("همکاران")}});

        // One row for each field, plus the name, category and description rows.
        QCOMPARE(rows.size(), Schema::FieldCount + 3);
        // Values keep the order of the contacts, and third's name adds nothing once trimmed.
        QCOMPARE(rows[ContactMerge::NameRow].Values, (QStringList{Ali, AliKaf}));
        QCOMPARE(rows[ContactMerge::CategoryRow].Values,
                 (QStringList{QStringLiteral("دوستان"), QStringLiteral("همکاران")}));
        QCOMPARE(rows[ContactMerge::FieldRow(2)].Title, QStringLiteral("همراه"));
        QCOMPARE(rows[ContactMerge::FieldRow(2)].Values,
                 (QStringList{QStringLiteral("0912 345 6789"), QStringLiteral("021 8888")}));
        QCOMPARE(rows[ContactMerge::FieldRow(3)].Title, QStringLiteral("فيلد 3"));
        // second's field 3 is only spaces, which trims to empty and offers nothing.
        QVERIFY(rows[ContactMerge::FieldRow(3)].Values.isEmpty());
        QCOMPARE(rows[ContactMerge::DescriptionRow].Values, QStringList{QStringLiteral("همکار")});
    }

    // Each row gives the description chosen, the value chosen for each row in row order, and the
    // description WithOthers should return.
    void othersKeptInTheDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("expected");
        // With each row's first value chosen, the chosen description leads, and every value not
        // chosen follows on its own line as its row's title, a colon and the value.
        QTest::newRow("first values chosen")
            << QStringLiteral("همکار") << QStringList{Ali, QStringLiteral("0912"), QStringLiteral("همکار")}
            << QStringLiteral("همکار\nنام: %1\nهمراه: 021\nتوضيحات: همسايه").arg(AliKaf);
        // With no description chosen, the others stand alone; both descriptions go unchosen, so
        // both appear as others.
        QTest::newRow("no description chosen, others kept alone")
            << QString() << QStringList{AliKaf, QStringLiteral("021"), QString()}
            << QStringLiteral("نام: %1\nهمراه: 0912\nتوضيحات: همکار\nتوضيحات: همسايه").arg(Ali);
    }
    void othersKeptInTheDescription()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, chosen);
        QFETCH(QString, expected);
        // Rows here carry only a title and values; chosen is matched to them by index.
        const QList<ContactMerge::Row> rows{
            {QStringLiteral("نام"), {Ali, AliKaf}},
            {QStringLiteral("همراه"), {QStringLiteral("0912"), QStringLiteral("021")}},
            {QStringLiteral("توضيحات"), {QStringLiteral("همکار"), QStringLiteral("همسايه")}}};
        QCOMPARE(ContactMerge::WithOthers(description, rows, chosen), expected);
    }

    // Three contacts merged into the second, which takes the first's name
    // and the third's category: one step of the undo list brings all three
    // back with their IDs, fields and categories, and out of the trash;
    // redone, the merge is made again.
    void mergeIsOneStepUndoneAndRedone()
    {
        const QList<Contact> read = addThree();
        // kept is the second contact, with the first's name and the third's category and number.
        Contact kept = read[1];
        kept.Name = Ali;
        kept.CatID = read[2].CatID;
        kept.Fields[1] = read[2].Fields[1];
        kept.Fields[4] = QStringLiteral("ali@mail.example");
        kept.Description = QStringLiteral("همکار\nهمراه: 0935 000 1122");
        // Merge is given the contacts as read, so it can tell whether any changed since.
        ContactMerge::Merge(book_->Desk(), read, kept);

        QVERIFY(same(book_->ContactOf(kept.ID), kept));
        QVERIFY(!book_->ContactOf(read[0].ID));
        QVERIFY(!book_->ContactOf(read[2].ID));
        // The two contacts merged away are in the trash, not removed for good.
        QCOMPARE(Trash::List(book_->Desk()).size(), 2);
        QCOMPARE(UndoList::NextUndo(book_->Desk())->Kind, QStringLiteral("merge"));

        // The undo runs after the book is reopened, so the merge step is read from the book
        // itself.
        book_->Reopen();
        QVERIFY(UndoList::Undo(book_->Desk()));
        // Undo brings each contact back with its ID, category, fields and description as first
        // read.
        for (const Contact& contact : read)
            QVERIFY2(same(book_->ContactOf(contact.ID), contact), qPrintable(contact.Name));
        QVERIFY(Trash::List(book_->Desk()).isEmpty());
        // After the undo, the next step to undo, if there is one, is no longer the merge.
        QVERIFY(!UndoList::NextUndo(book_->Desk()) || UndoList::NextUndo(book_->Desk())->Kind != "merge");

        QVERIFY(UndoList::Redo(book_->Desk()));
        QVERIFY(same(book_->ContactOf(kept.ID), kept));
        QVERIFY(!book_->ContactOf(read[0].ID));
        QVERIFY(!book_->ContactOf(read[2].ID));
    }

    // A merge refused changes nothing and leaves no step to undo.
    void refusedMergeChangesNothing_data()
    {
        // cause picks the change made before the merge; number is the failure number expected.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<qint32>("number");
        QTest::newRow("a merged contact changed elsewhere") << "changed" << DataErrors::ChangedElsewhere;
        QTest::newRow("the kept contact changed elsewhere") << "kept changed" << DataErrors::ChangedElsewhere;
        QTest::newRow("a merged contact's category changed elsewhere") << "category" << DataErrors::ChangedElsewhere;
        QTest::newRow("a merged contact deleted elsewhere") << "deleted" << DataErrors::ChangedElsewhere;
        QTest::newRow("the name taken outside the merge") << "name" << DataErrors::NameTaken;
        QTest::newRow("the chosen category deleted") << "category gone" << DataErrors::CategoryGone;
    }
    void refusedMergeChangesNothing()
    {
        QFETCH(QString, cause);
        QFETCH(qint32, number);
        const QList<Contact> read = addThree();
        // kept is the first contact with the second's number, a merge that would be accepted if
        // nothing else had changed.
        Contact kept = read[0];
        kept.Fields[1] = read[1].Fields[1];
        // now is what the book should hold after the refusal; each case changes it as it changes
        // the book.
        QList<Contact> now = read;
        const auto elsewhere = [&](const QString& statement) { book_->Elsewhere(statement); };
        if (cause == "changed") {
            elsewhere(QStringLiteral("update tblPhones set Field3 = 'تازه' where ID = %1").arg(read[2].ID));
            now[2].Fields[2] = QStringLiteral("تازه");
        } else if (cause == "kept changed") {
            elsewhere(QStringLiteral("update tblPhones set Description = 'تازه' where ID = %1").arg(read[0].ID));
            now[0].Description = QStringLiteral("تازه");
        } else if (cause == "category") {
            elsewhere(QStringLiteral("update tblPhones set CatID = null where ID = %1").arg(read[1].ID));
            now[1].CatID.reset();
        } else if (cause == "deleted") {
            elsewhere(QStringLiteral("delete from tblPhones where ID = %1").arg(read[2].ID));
            // The deleted contact is the last one read, so it is dropped from what is expected.
            now.removeLast();
        } else if (cause == "name") {
            // A contact outside the merge, in the same category, takes the name kept is given.
            data_.AddContact(*read[0].CatID, QStringLiteral("سارا"), {}, {}, book_->Desk());
            kept.Name = QStringLiteral("سارا");
        } else {
            // A category added and deleted at once, so its ID is one known to be gone.
            const qint64 gone = addCategory(QStringLiteral("رفته"));
            data_.DeleteCategory(gone, book_->Desk());
            kept.CatID = gone;
        }
        // The step to undo before the attempt must still be next afterwards, so a refused merge
        // leaves no step of its own.
        const std::optional<UndoList::Step> before = UndoList::NextUndo(book_->Desk());
        try {
            ContactMerge::Merge(book_->Desk(), read, kept);
            QFAIL("the merge was made");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), number);
            QVERIFY2(!failure.Description().isEmpty(), qPrintable(cause));
            // Only ChangedElsewhere descriptions are checked for the « mark.
            if (number == DataErrors::ChangedElsewhere)
                QVERIFY2(failure.Description().contains(QStringLiteral("«")), qPrintable(failure.Description()));
        }
        for (const Contact& contact : now)
            QVERIFY2(same(book_->ContactOf(contact.ID), contact), qPrintable(contact.Name));
        QCOMPARE(UndoList::NextUndo(book_->Desk())->ID, before->ID);
    }

    // A book that cannot be changed is refused before anything is tried.
    void readOnlyBookIsRefused()
    {
        const QList<Contact> read = addThree();
        Connection reader;
        // A server book is read through its reader text. A file book is reopened, made unwritable
        // for everyone, then opened by a second connection.
        if (book_->Server()) {
            reader.Open(PgTestServer::ReaderOf(book_->Text()));
        } else {
            const QString path = ParseConnectionText(book_->Text()).DataSource;
            book_->Reopen();
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            reader.Open(book_->Text());
        }
        QVERIFY(reader.ReadOnly());
        try {
            // kept is an unchanged contact, so only the read-only book can cause the refusal.
            ContactMerge::Merge(reader, read, read[0]);
            QFAIL("a read-only book was merged");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::ReadOnlyBook);
            // The failure carries the connection's own read-only reason word for word.
            QCOMPARE(failure.Description(), reader.ReadOnlyReason());
        }
        for (const Contact& contact : read)
            QVERIFY(same(book_->ContactOf(contact.ID), contact));
    }

private:
    // Returns the new category's ID, looked up by its name after the add.
    qint64 addCategory(const QString& name)
    {
        data_.AddCategory(name, book_->Desk());
        return data_.GetCatID(name, book_->Desk());
    }

    // Three contacts of one person, as they were read: each with a number of
    // its own, the last in another category.
    QList<Contact> addThree()
    {
        const qint64 friends = data_.GetCatID(QStringLiteral("دوستان"), book_->Desk());
        const qint64 colleagues = addCategory(QStringLiteral("همکاران"));
        // Each tuple is name, category, field values by field number, and description.
        const QList<std::tuple<QString, qint64, FieldValues, QString>> added{
            {Ali, friends, {{1, QStringLiteral("021 8888 1234")}, {2, QStringLiteral("0912 345 6789")}}, {}},
            {AliKaf,
             friends,
             {{2, QStringLiteral("0912 345 6789")}, {20, QStringLiteral("آخر")}},
             QStringLiteral("همکار")},
            {Reza, colleagues, {{2, QStringLiteral("0935 000 1122")}}, QStringLiteral("همسايه")},
        };
        QList<Contact> read;
        for (const auto& [name, category, fields, description] : added) {
            data_.AddContact(category, name, description, fields, book_->Desk());
            // Each contact is read back right after its insert, while LastInsertID still names it.
            read << *book_->ContactOf(book_->Desk().LastInsertID());
        }
        return read;
    }

    ClsDataBase data_;
};

CHANGELOG_TEST_MAIN(TstContactMerge)
#include "tst_ContactMerge.moc"
