#pragma once

#include "Child.h"
#include "TestFolder.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"
#include "ui/main/ContactListModel.h"
#include "ui/main/FrmMain.h"
#include "ui/main/FrmMnu.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>
#include <QUuid>

#include <memory>

// A main window over a fresh copy of the shipped phone book (four categories,
// fields 1 to 5 active) in a temporary program folder with default settings.
// Contacts added before Load() are listed when the window loads. Only for
// tests that link the windows.
class MainWindowFixture
{
    TestFolder folder_;

public:
    MainWindowFixture()
    {
        WriteNewINI();
        Database = folder_.OpenShippedDatabase();
        ownBook_ = std::make_unique<PhoneBook>(Database);
        book_ = ownBook_.get();
    }
    // Over a phone book opened elsewhere (the benchmark's large ones).
    explicit MainWindowFixture(PhoneBook& Book) : book_(&Book)
    {
        WriteNewINI();
        Database = Book.Shared();
    }
    ~MainWindowFixture()
    {
        Window.reset();
        Menus.reset();
        ownBook_.reset();
    }

    void Load()
    {
        Menus = std::make_unique<FrmMnu>();
        Window = std::make_unique<FrmMain>(*Menus, *book_);
        Menus->SetMainWindow(Window.get());
    }

    // Adds a contact straight to the phone book; its id.
    qint64 AddContact(const QString& name, const QString& category = QStringLiteral("دوستان"),
                      const FieldValues& fields = {}, const QString& description = {})
    {
        ClsDataBase db;
        db.AddContact(db.GetCatID(category, *Database), name, description, fields, *Database);
        Recordset rs;
        db.CheckFoundName(name, rs, *Database);
        return rs.Fields(QStringLiteral("ID")).toLongLong();
    }

    // The stored record of the contact of that name; EOF when there is none.
    Recordset Stored(const QString& name)
    {
        Recordset rs;
        ClsDataBase().CheckFoundName(name, rs, *Database);
        return rs;
    }

    // Another program runs Statement on the phone book's file.
    void Elsewhere(const QString& Statement) const
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(Database->FilePath());
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery query(other);
            QVERIFY2(query.exec(Statement), qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
    }

    template <class T>
    T* Child(const QString& name) const
    {
        return child<T>(Window.get(), name);
    }

    QLineEdit* TxtName() const { return Child<QLineEdit>(QStringLiteral("TxtName")); }
    QPlainTextEdit* TxtDesc() const { return Child<QPlainTextEdit>(QStringLiteral("TxtDesc")); }
    QLineEdit* TxtSearch() const { return Child<QLineEdit>(QStringLiteral("TxtSearch")); }
    QComboBox* CboCategory() const { return Child<QComboBox>(QStringLiteral("CboCategory")); }
    QTreeView* LstNames() const { return Child<QTreeView>(QStringLiteral("LstNames")); }
    QLineEdit* Field(int k) const { return Child<QLineEdit>(QStringLiteral("TxtField_%1").arg(k)); }

    // The names listed once the list's latest request is answered in full.
    QStringList Listed() const
    {
        if (!QTest::qWaitFor([this] { return Window->ListComplete(); }))
            qFatal("the contact list was not answered");
        QStringList names;
        const QAbstractItemModel* model = LstNames()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    // Clicks the listed contact of that name, as the user does.
    void Click(const QString& name) const
    {
        const int row = int(Listed().indexOf(name));
        if (row < 0)
            qFatal("%s is not listed", qPrintable(name));
        QTreeView* list = LstNames();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    // Chooses the category of that name from the box's open list, as the
    // user does; the one already shown can be chosen again.
    void ChooseCategory(const QString& name) const
    {
        QComboBox* box = CboCategory();
        const int row = box->findText(name);
        if (row < 0)
            qFatal("the category box has no %s", qPrintable(name));
        box->showPopup();
        QAbstractItemView* entries = box->view();
        entries->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(entries, Qt::Key_Return);
    }

    // Enabled state of the contact menu's entries: new, edit, delete.
    QList<bool> ContactEntries() const
    {
        QList<bool> enabled;
        for (const char* name : {"MnuNew", "MnuEdit", "MnuDelete"}) {
            const QAction* entry = ContactEntry(QLatin1String(name));
            enabled << (entry && entry->isEnabled());
        }
        return enabled;
    }

    // The contact menu's entry of that name ("MnuUndo"); null when there is none.
    QAction* ContactEntry(const QString& name) const
    {
        for (QAction* action : Menus->MnuContact()->actions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    void Shown()
    {
        Window->show();
        Window->activateWindow();
        if (!QTest::qWaitForWindowActive(Window.get()))
            qFatal("the main window did not become active");
    }

    // The phone book's connection; its phone book announces what is done
    // through it.
    std::shared_ptr<Connection> Database;
    std::unique_ptr<FrmMnu> Menus;
    std::unique_ptr<FrmMain> Window;

private:
    std::unique_ptr<PhoneBook> ownBook_;
    PhoneBook* book_ = nullptr;
};
