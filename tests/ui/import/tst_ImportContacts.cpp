// The import link of the main window: one file dialog for export files,
// Access phone books of the old program and vCard files.
#include "AccessBookWriter.h"
#include "MainWindowFixture.h"
#include "ScriptedErrorDialog.h"
#include "ScriptedMsgBox.h"

#include "data/ContactExport.h"
#include "ui/common/FileDialog.h"
#include "ui/import/ImportContacts.h"
#include "ui/vcard/FrmVCardImport.h"
#include "ui/vcard/VCardContacts.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

class TstImportContacts : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    QTemporaryDir files_;

    QString accessBook()
    {
        using namespace AccessBookWriter;
        Book book;
        book.Categories = {{3, QStringLiteral("باشگاه")}};
        book.Fields = SeedFields();
        book.Contacts = {{1, QStringLiteral("سارا نيکي"), {}, QString(), 3},
                         {2, QStringLiteral("علي"), {}, QString(), 3}, // the book holds this name
                         {3, QStringLiteral("کاوه"), {}, QString(), 3}};
        const QString path = files_.filePath(QStringLiteral("Old.MDB"));
        WriteFile(path, book);
        return path;
    }

    QString exportFile()
    {
        TestFolder other;
        const std::shared_ptr<Connection> source = other.OpenShippedDatabase();
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *source), QStringLiteral("سارا نيکي"), QString(), {},
                        *source);
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *source), QStringLiteral("علي"), QString(), {},
                        *source);
        const QString path = files_.filePath(QStringLiteral("export.csv"));
        LstExport(path, ContactExport::AllCategories, *source);
        return path;
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = files_.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->AddContact(QStringLiteral("علي"));
    }
    void cleanup()
    {
        FileDialog::SetResponder({});
        VCardContacts::SetDialogAnswer({});
        f.reset();
    }

    void linkSitsWithTheOthers()
    {
        f->Load();
        auto* link = f->Child<QLabel>(QStringLiteral("LblImport"));
        QCOMPARE(link->text(), QStringLiteral("وارد کردن"));
        QVERIFY(!link->accessibleName().isEmpty());
        // On the line of the export, vCard and print links, overlapping none.
        const QRect own = link->geometry();
        for (const char* other : {"Label1", "LblVCard", "LblPrint"}) {
            const QRect theirs = f->Child<QLabel>(QString::fromLatin1(other))->geometry();
            QCOMPARE(theirs.top(), own.top());
            QVERIFY2(!theirs.intersects(own), other);
        }
    }

    // The chosen file's contacts are added, a name the book holds refused,
    // and the box tells both; the list and the categories are read again.
    void importAddsTheFilesContacts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("category"); // a category the import brings
        const QString one = QStringLiteral("1 مخاطب به دفترچه تلفن اضافه شد.");
        const QString refused =
            QStringLiteral("\n1 مخاطب اضافه نشد: نام آن تکراري بود، نام نداشت يا قابل خواندن نبود.");
        QTest::newRow("Access book") << "mdb"
                                     << QStringList{QStringLiteral("2 مخاطب به دفترچه تلفن اضافه شد.") + refused}
                                     << QStringList{"سارا نيکي", "علي", "کاوه"} << "باشگاه";
        QTest::newRow("export file") << "csv" << QStringList{one + refused} << QStringList{"سارا نيکي", "علي"} << "";
        QTest::newRow("vCard") << "vcf" << QStringList{one} << QStringList{"علي", "مينا"} << "";
        QTest::newRow("neither") << "txt" << QStringList{QStringLiteral("فايل انتخاب شده قابل خواندن نيست.")}
                                 << QStringList{"علي"} << "";
        QTest::newRow("cancelled") << "" << QStringList{} << QStringList{"علي"} << "";
    }
    void importAddsTheFilesContacts()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, listed);
        QFETCH(QString, category);
        QString path;
        if (kind == u"mdb")
            path = accessBook();
        else if (kind == u"csv")
            path = exportFile();
        else if (kind == u"vcf")
            path =
                file(QStringLiteral("phone.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مينا\r\nTEL:0912\r\nEND:VCARD\r\n");
        else if (kind == u"txt")
            path = file(QStringLiteral("notes.txt"), "nothing to import here\r\n");
        FileDialog::SetResponder([&](const FileDialog::Request&) { return FileDialog::Choice{path}; });
        bool mapped = false;
        VCardContacts::SetDialogAnswer([&](FrmVCardImport*) { return mapped = true; });
        f->Load();
        f->Shown();
        f->ChooseCategory(QStringLiteral("دوستان"));
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;

        auto* link = f->Child<QLabel>(QStringLiteral("LblImport"));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());

        QVERIFY(errors.Reports.isEmpty());
        QCOMPARE(boxes.Texts(), texts);
        QCOMPARE(mapped, kind == u"vcf");
        f->ChooseCategory(QStringLiteral("همه"));
        QStringList names = f->Listed();
        names.sort();
        QCOMPARE(names, listed);
        if (!category.isEmpty())
            QVERIFY(f->CboCategory()->findText(category) >= 0);
    }

    // An Access file that is not a phone book of the old program, or is
    // damaged, is refused in Persian words that say so, not with the error
    // dialog, and nothing is added.
    void accessFileOfTheWrongKindIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        using namespace AccessBookWriter;
        Book book;
        book.Fields = SeedFields();
        book.Categories = {{3, QStringLiteral("باشگاه")}};
        book.Contacts = {{1, QStringLiteral("سارا نيکي"), {}, QString(), 3}};
        const QByteArray noPhones = Write(book).replace("tblPhones", "tblOthers");
        QTest::newRow("no tblPhones")
            << noPhones << QStringLiteral("اين فايل بانک اطلاعات Access است، ولي دفترچه تلفن نسخه قبلي برنامه نيست:");
        QTest::newRow("damaged") << WriteDeclaringColumns(book, 65535)
                                 << QStringLiteral("اين فايل آسيب ديده است و دفترچه تلفن از آن خوانده نمي شود:");
    }
    void accessFileOfTheWrongKindIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        const QString path = file(QStringLiteral("Other.mdb"), bytes);
        FileDialog::SetResponder([&](const FileDialog::Request&) { return FileDialog::Choice{path}; });
        f->Load();
        f->Shown();
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;

        auto* link = f->Child<QLabel>(QStringLiteral("LblImport"));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());

        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Reports.value(0).Description));
        QCOMPARE(boxes.Texts(), QStringList{says + QStringLiteral("\r\n") + path});
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("علي")});
    }
};

QTEST_MAIN(TstImportContacts)
#include "tst_ImportContacts.moc"
