// The merge window alone, over a small phone book: the contacts side by
// side, a merge as chosen and its undo, and the merges it refuses.
#include "Child.h"
#include "ErrorDialogFixture.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"

#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/ContactColumns.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/PhoneBook.h"
#include "store/book/Recordset.h"
#include "store/book/UndoList.h"
#include "ui/merge/FrmMerge.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString Ali = QStringLiteral("علي رضايي");
const QString AliKaf = QStringLiteral("علی رضایی");
const QString AliJoined = QStringLiteral("علی‌رضایی");
// Mobile is held by the first two contacts and OtherMobile only by the third, so the field-2 row
// must offer Mobile once and OtherMobile once; Office is held only by the first contact.
const QString Mobile = QStringLiteral("0912 345 6789");
const QString OtherMobile = QStringLiteral("0935 000 1122");
const QString Office = QStringLiteral("021 8888 1234");

// Finds the combo box for a row by its object name, "CboChoice" followed by the row number that
// ContactMerge gives for that row.
QComboBox* choice(const FrmMerge& merge, int row)
{
    return child<QComboBox>(merge, QStringLiteral("CboChoice%1").arg(row));
}

// Collects each item's data rather than its shown text, so tests compare against the stored values
// themselves.
QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int item = 0; item < box->count(); ++item)
        texts << box->itemData(item).toString();
    return texts;
}

} // namespace

class TstFrmMerge : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> folder_;
    // Shared with book_, so cleanup resets book_ before this and both before the folder they live
    // in.
    std::shared_ptr<Connection> database_;
    std::unique_ptr<PhoneBook> book_;
    QList<qint64> ids_;
    ErrorDialogFixture dialog_;

    // Adds a contact to the "دوستان" category, with fields given as field-number and value pairs,
    // and returns the ID the insert produced.
    qint64 add(const QString& name, const FieldValues& fields, const QString& description)
    {
        ClsDataBase db;
        db.AddContact(db.GetCatID(QStringLiteral("دوستان"), *database_), name, description, fields, *database_);
        return database_->LastInsertID();
    }

    // Gives nullopt when no row has the ID, so tests can check that a contact is gone or still
    // stored.
    std::optional<Contact> stored(qint64 id) const
    {
        Recordset rs;
        ClsDataBase().GetNameInfo(id, rs, *database_);
        return rs.EOF() ? std::nullopt : std::optional<Contact>(ContactColumns(rs).At(rs));
    }

    // Field numbers start at 1 and the definitions list at 0; value() gives an empty title for a
    // number with no definition.
    QString fieldTitle(int number) const { return FieldDefinitions::Read(*database_).value(number - 1).Title; }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    // One person written three ways, each with numbers of its own.
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        WriteNewINI();
        database_ = folder_->OpenShippedDatabase();
        book_ = std::make_unique<PhoneBook>(database_);
        // The order of ids_ matters to every test: [0] has Office, Mobile and a description, [1]
        // has only Mobile, and [2] has OtherMobile and another description.
        ids_ = {add(Ali, {{1, Office}, {2, Mobile}}, QStringLiteral("همکار")), add(AliKaf, {{2, Mobile}}, {}),
                add(AliJoined, {{2, OtherMobile}}, QStringLiteral("همسايه"))};
        dialog_.Start();
    }

    void cleanup()
    {
        // The error dialog watch ends before the teardown, and the check runs last, once
        // everything is released.
        dialog_.End();
        book_.reset();
        database_.reset();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    // A row per field that holds a value, each offering every value once,
    // the first chosen; every control has an accessible name.
    void showsTheContactsSideBySide()
    {
        FrmMerge merge(*book_, ids_);
        QCOMPARE(merge.windowTitle(), QStringLiteral("ادغام مخاطبين"));
        QCOMPARE(child<QCheckBox>(merge, QStringLiteral("ChkKeepOthers"))->text(),
                 QStringLiteral("نگه داشتن بقيه در توضيحات"));
        // All contacts share one category, so that row has a single item; AliKaf has no
        // description, so the description row offers only the other two.
        QCOMPARE(items(choice(merge, ContactMerge::NameRow)), (QStringList{Ali, AliKaf, AliJoined}));
        QCOMPARE(items(choice(merge, ContactMerge::CategoryRow)), QStringList{QStringLiteral("دوستان")});
        QCOMPARE(items(choice(merge, ContactMerge::FieldRow(1))), QStringList{Office});
        QComboBox* mobile = choice(merge, ContactMerge::FieldRow(2));
        QCOMPARE(items(mobile), (QStringList{Mobile, OtherMobile}));
        QCOMPARE(mobile->currentData().toString(), Mobile);
        QVERIFY2(mobile->accessibleName().contains(fieldTitle(2)), qPrintable(mobile->accessibleName()));
        // No contact holds field 3, so no row is built for it.
        QVERIFY(!merge.findChild<QComboBox*>(QStringLiteral("CboChoice%1").arg(ContactMerge::FieldRow(3))));
        QCOMPARE(items(choice(merge, ContactMerge::DescriptionRow)),
                 (QStringList{QStringLiteral("همکار"), QStringLiteral("همسايه")}));
        // The contacts that hold the chosen number show it in bold.
        const auto bold = [&](const QString& number) {
            QList<bool> shown;
            for (const QLabel* label : merge.findChildren<QLabel*>())
                if (label->text().contains(number))
                    shown << label->font().bold();
            return shown;
        };
        QCOMPARE(bold(Mobile), (QList<bool>{true, true}));
        QCOMPARE(bold(OtherMobile), QList<bool>{false});
        // Index 1 of the field-2 row is OtherMobile; choosing it moves the bold from both Mobile
        // labels to the OtherMobile label.
        mobile->setCurrentIndex(1);
        QCOMPARE(bold(Mobile), (QList<bool>{false, false}));
        QCOMPARE(bold(OtherMobile), QList<bool>{true});
        // Only these widget kinds must carry an accessible name; any other child widget is not
        // checked.
        for (const QWidget* control : merge.findChildren<QWidget*>())
            if (qobject_cast<const QLabel*>(control) || qobject_cast<const QComboBox*>(control)
                || qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QScrollArea*>(control))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        QVERIFY(child<QPushButton>(merge, QStringLiteral("CmdMerge"))->isEnabled());
    }

    // The contact that bore the chosen name is kept with the values chosen,
    // the others are gone; one undo brings all three back as they were.
    void mergesAsChosenAndUndoesAsOne_data()
    {
        QTest::addColumn<bool>("keepOthers");
        QTest::newRow("others kept in the description") << true;
        QTest::newRow("others dropped") << false;
    }
    void mergesAsChosenAndUndoesAsOne()
    {
        QFETCH(bool, keepOthers);
        // The three contacts are read before the merge so that the undo can be compared against
        // them field by field.
        QList<Contact> before;
        for (const qint64 id : ids_)
            before << *stored(id);
        FrmMerge merge(*book_, ids_);
        // Index 1 of the name row is AliKaf, so ids_[1] is the contact kept; field 1 keeps Office
        // because that row has no other choice.
        choice(merge, ContactMerge::NameRow)->setCurrentIndex(1);
        choice(merge, ContactMerge::FieldRow(2))->setCurrentIndex(1);
        child<QCheckBox>(merge, QStringLiteral("ChkKeepOthers"))->setChecked(keepOthers);
        child<QPushButton>(merge, QStringLiteral("CmdMerge"))->click();
        QVERIFY(merge.Merged());
        QCOMPARE(merge.result(), int(QDialog::Accepted));

        const std::optional<Contact> kept = stored(ids_[1]);
        QVERIFY(kept);
        QCOMPARE(kept->Name, AliKaf);
        QCOMPARE(kept->Fields[0], Office);
        QCOMPARE(kept->Fields[1], OtherMobile);
        QVERIFY(!stored(ids_[0]));
        QVERIFY(!stored(ids_[2]));
        // The description row's first item, "همکار", is kept. The values not chosen follow, one
        // per line: the two other names, Mobile under its trimmed field title, and the other
        // description.
        const QString others = QStringLiteral("همکار\nنام: %1\nنام: %2\n%3: %4\nتوضيحات: همسايه")
                                   .arg(Ali, AliJoined, fieldTitle(2).trimmed(), Mobile);
        QCOMPARE(kept->Description, keepOthers ? others : QStringLiteral("همکار"));

        // A single Undo call must restore all three contacts with the same name, fields,
        // description and category.
        QVERIFY(UndoList::Undo(*database_));
        for (const Contact& contact : before) {
            const std::optional<Contact> back = stored(contact.ID);
            QVERIFY2(back && back->Name == contact.Name && back->Fields == contact.Fields
                         && back->Description == contact.Description && back->CatID == contact.CatID,
                     qPrintable(contact.Name));
        }
    }

    void cancelMergesNothing()
    {
        FrmMerge merge(*book_, ids_);
        child<QPushButton>(merge, QStringLiteral("CmdCancel"))->click();
        QVERIFY(!merge.Merged());
        QCOMPARE(merge.result(), int(QDialog::Rejected));
        for (const qint64 id : ids_)
            QVERIFY(stored(id));
        // Cancel adds no step, so the next undo is still the last add made in init.
        QCOMPARE(UndoList::NextUndo(*database_)->Kind, QStringLiteral("add"));
    }

    // Changed after the window read it, a contact refuses the merge with
    // its name and the window closes: it no longer shows the book. A
    // category gone meanwhile leaves the window open for another choice.
    void changedMeanwhileIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("closes");
        // The contact whose row is changed is named in the message between guillemets, and the
        // window closes. When the category is deleted, the message names the category and the
        // window stays open.
        QTest::newRow("a contact changed")
            << QStringLiteral("update tblPhones set Field3 = 'تازه' where Name = '%1'").arg(AliJoined)
            << QStringLiteral("«%1»").arg(AliJoined) << true;
        QTest::newRow("the chosen category deleted")
            << QStringLiteral("delete from tblCategory where CatName = 'دوستان'") << QStringLiteral("دسته بندي")
            << false;
    }
    void changedMeanwhileIsRefused()
    {
        QFETCH(QString, statement);
        QFETCH(QString, named);
        QFETCH(bool, closes);
        ScriptedMsgBox boxes;
        FrmMerge merge(*book_, ids_);
        merge.show();
        // The statement runs through the same connection after the window has read the contacts,
        // as a change made elsewhere.
        QSqlQuery elsewhere(database_->Database());
        QVERIFY2(elsewhere.exec(statement), qPrintable(elsewhere.lastError().text()));
        child<QPushButton>(merge, QStringLiteral("CmdMerge"))->click();
        QVERIFY(!merge.Merged());
        QCOMPARE(merge.isVisible(), !closes);
        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(boxes.Asked.first().icon, MsgBox::Icon::Error);
        QVERIFY2(boxes.Asked.first().text.contains(named), qPrintable(boxes.Asked.first().text));
        for (const qint64 id : ids_)
            QVERIFY(stored(id));
    }

    // Nothing can be merged: the contacts are only shown, and the button
    // does nothing.
    void mergeNotOffered_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("a book that cannot be changed") << "read-only";
        QTest::newRow("one contact left of those asked") << "gone";
    }
    void mergeNotOffered()
    {
        QFETCH(QString, cause);
        // The window is always asked for all three IDs, even in the row where two of them have
        // been deleted.
        QList<qint64> asked = ids_;
        if (cause == "read-only") {
            const QString path = database_->FilePath();
            // The book and the connection are released first so the file can be reopened once its
            // permissions have been made read-only.
            book_.reset();
            database_.reset();
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            database_ = std::make_shared<Connection>();
            database_->Open(DefaultConnectionText());
            // Checks that the connection reports the file as read-only before the window is built
            // over it.
            QVERIFY(database_->ReadOnly());
            book_ = std::make_unique<PhoneBook>(database_);
        } else {
            ClsDataBase().DeletePhone(ids_[1], *database_);
            ClsDataBase().DeletePhone(ids_[2], *database_);
        }
        FrmMerge merge(*book_, asked);
        QPushButton* button = child<QPushButton>(merge, QStringLiteral("CmdMerge"));
        QVERIFY(!button->isEnabled());
        // Emits clicked directly on the disabled button, so the handler must refuse the merge
        // itself and not rely on the button being disabled.
        QMetaObject::invokeMethod(button, "clicked", Q_ARG(bool, false));
        QVERIFY(!merge.Merged());
        QVERIFY(stored(ids_[0]));
        // With only ids_[0] left, the label must say there are fewer than two contacts.
        if (cause == "gone")
            QVERIFY2(child<QLabel>(merge, QStringLiteral("LblMerge"))->text().contains(QStringLiteral("کمتر از دو")),
                     qPrintable(child<QLabel>(merge, QStringLiteral("LblMerge"))->text()));
    }
};

QTEST_MAIN(TstFrmMerge)
#include "tst_FrmMerge.moc"
