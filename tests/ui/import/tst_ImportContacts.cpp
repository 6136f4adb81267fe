// The import link of the main window: one file dialog for export files,
// Access phone books of the old program and vCard files, told apart as the
// command line tells them, and a report of the contacts it did not add.
#include "AccessBookWriter.h"
#include "MainWindowFixture.h"
#include "RunWithoutDisplay.h"
#include "ScriptedErrorDialog.h"
#include "ScriptedMsgBox.h"

#include "backup/BookBackups.h"
#include "formats/csv/ContactExport.h"
#include "store/engine/ConnectionParts.h"
#include "ui/common/FileDialog.h"
#include "ui/export/FrmExportProgress.h"
#include "ui/import/ImportContacts.h"
#include "ui/vcard/FrmVCardImport.h"
#include "ui/vcard/VCardContacts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

// The question at a contact whose name the book holds, Name, written as
// Existing in the book.
QString duplicateQuestion(const QString& name, const QString& existing)
{
    return (name == existing ? QStringLiteral("نام «%1» در ليست وجود دارد.").arg(name)
                             : QStringLiteral("نام «%1» به صورت «%2» در ليست وجود دارد.").arg(name, existing))
        + QStringLiteral("\nشماره ها و اطلاعاتي که مخاطب ليست ندارد به آن اضافه شود؟\n"
                         "«بله»: به مخاطب ليست اضافه مي شود؛ «خير»: اين مخاطب وارد نمي شود.");
}

// Keeps the links the desktop was asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

Q_DECLARE_METATYPE(MsgBox::Answer)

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

    QString exportFile(const QString& name = QStringLiteral("export.csv"))
    {
        TestFolder other;
        const std::shared_ptr<Connection> source = other.OpenShippedDatabase();
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *source), QStringLiteral("سارا نيکي"), QString(), {},
                        *source);
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *source), QStringLiteral("علي"), QString(), {},
                        *source);
        const QString path = files_.filePath(name);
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

    // Chooses Path in the link's file dialog and clicks the link of a
    // window loaded now.
    void importThroughTheLink(const QString& path)
    {
        FileDialog::SetResponder([path](const FileDialog::Request&) { return FileDialog::Choice{path}; });
        f->Load();
        f->Shown();
        auto* link = f->Child<QLabel>(QStringLiteral("LblImport"));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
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
        const auto refused = [this](const QString& report) {
            return QStringLiteral("\n1 مخاطب اضافه نشد.\nنام هر مخاطب و دليل آن در اين گزارش آمده است:\n")
                + files_.filePath(report);
        };
        // The book's «علي» in the file is asked about, and skipped.
        const QString asked = duplicateQuestion(QStringLiteral("علي"), QStringLiteral("علي"));
        QTest::newRow("Access book") << "mdb"
                                     << QStringList{asked,
                                                    QStringLiteral("2 مخاطب به دفترچه تلفن اضافه شد.")
                                                        + refused(QStringLiteral("Old-import.txt"))}
                                     << QStringList{"سارا نيکي", "علي", "کاوه"} << "باشگاه";
        QTest::newRow("export file") << "csv" << QStringList{asked, one + refused(QStringLiteral("export-import.txt"))}
                                     << QStringList{"سارا نيکي", "علي"} << "";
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

    // At a contact whose name the book holds, written with other letters
    // too, the person is asked on the window's thread: Yes adds its numbers
    // to the book's contact, and the answer may go for all the others; No
    // skips it; «انصراف» cancels the import, which leaves the book as it was.
    void duplicatesAreAskedAbout_data()
    {
        QTest::addColumn<QList<MsgBox::Answer>>("answers");
        QTest::addColumn<QStringList>("asked");  // the names of the questions
        QTest::addColumn<QStringList>("phones"); // of the book's «علي»
        QTest::addColumn<QString>("told");
        using A = MsgBox::Answer;
        const QStringList both{QStringLiteral("علی > علي"), QStringLiteral("علي > علي (براي همه)")};
        QTest::newRow("merge, for all") << QList<A>{A::Yes, A::Yes} << both << QStringList{"0912 111", "0935 222"}
                                        << "1 مخاطب به دفترچه تلفن اضافه شد.\n"
                                           "2 مخاطب به مخاطب هم نام خود در ليست افزوده شد.";
        QTest::newRow("merge, then skip")
            << QList<A>{A::Yes, A::No, A::No} << both + QStringList{QStringLiteral("علي > علي")}
            << QStringList{"0912 111", ""}
            << "1 مخاطب به دفترچه تلفن اضافه شد.\n"
               "1 مخاطب به مخاطب هم نام خود در ليست افزوده شد.\n1 مخاطب اضافه نشد.";
        QTest::newRow("cancel") << QList<A>{A::Action} << QStringList{QStringLiteral("علی > علي")}
                                << QStringList{"", ""} << "";
    }
    void duplicatesAreAskedAbout()
    {
        QFETCH(QList<MsgBox::Answer>, answers);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, phones);
        QFETCH(QString, told);
        const auto line = [](int id, const QString& name, const QString& phone, const QString& mobile) {
            return QStringLiteral("%1,%2,%3,%4").arg(id).arg(name, phone, mobile) + QString(20, QLatin1Char(','))
                + QStringLiteral("1\r\n");
        };
        const QString path = file(QStringLiteral("twice.csv"),
                                  (ContactExport::Header + QStringLiteral("\r\n")
                                   + line(1, QStringLiteral("علی"), QStringLiteral("0912 111"), QString())
                                   + line(2, QStringLiteral("سارا نيکي"), QString(), QString())
                                   + line(3, QStringLiteral("علي"), QString(), QStringLiteral("0935 222")))
                                      .toUtf8());
        QStringList questions;
        QStringList results;
        bool onWindowThread = true;
        bool cancelOffered = true;
        MsgBox::SetResponder([&](const MsgBox::Request& request) {
            onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
            if (request.buttons == MsgBox::Buttons::Ok) {
                results << request.text.section(QStringLiteral("\nنام هر مخاطب"), 0, 0);
                return MsgBox::Answer::Ok;
            }
            const QString text = request.text;
            const QString name = text.section(QStringLiteral("«"), 1, 1).section(QStringLiteral("»"), 0, 0);
            const QString existing = text.contains(QStringLiteral("به صورت"))
                ? text.section(QStringLiteral("«"), 2, 2).section(QStringLiteral("»"), 0, 0)
                : name;
            questions << name + QStringLiteral(" > ") + existing
                    + (text.contains(QStringLiteral("(براي همه)")) ? QStringLiteral(" (براي همه)") : QString());
            const MsgBox::Answer answer = answers.isEmpty() ? MsgBox::Answer::No : answers.takeFirst();
            cancelOffered = cancelOffered && (answer != MsgBox::Answer::Action || request.action == u"انصراف");
            return answer;
        });
        ScriptedErrorDialog errors;
        importThroughTheLink(path);
        MsgBox::SetResponder({});

        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Unexpected()));
        QVERIFY(onWindowThread);
        QVERIFY(cancelOffered);
        QCOMPARE(questions, asked);
        QCOMPARE(results, told.isEmpty() ? QStringList() : QStringList{told});
        Recordset ali = f->Stored(QStringLiteral("علي"));
        QCOMPARE((QStringList{ali.Fields(QStringLiteral("Field1")).toString(),
                              ali.Fields(QStringLiteral("Field2")).toString()}),
                 phones);
        QCOMPARE(f->Stored(QStringLiteral("سارا نيکي")).EOF(), told.isEmpty());
    }

    // A contact refused is named in the report beside the file, which the
    // box's button opens on the desktop; with every contact added the box
    // has no such button and no report is written.
    void reportButtonOpensTheReport_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("name");
        QTest::newRow("a name the book holds") << true << "refused";
        QTest::newRow("every contact added") << false << "added";
    }
    void reportButtonOpensTheReport()
    {
        QFETCH(bool, refused);
        QFETCH(QString, name);
        if (!refused)
            f->Database->Execute("DELETE FROM tblPhones");
        QList<MsgBox::Request> asked;
        // The question about the book's «علي» is answered No: skip it.
        MsgBox::SetResponder([&](const MsgBox::Request& request) {
            asked << request;
            if (request.buttons == MsgBox::Buttons::YesNo)
                return MsgBox::Answer::No;
            return request.action.isEmpty() ? MsgBox::Answer::Ok : MsgBox::Answer::Action;
        });
        UrlCatcher opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
        ScriptedErrorDialog errors;

        importThroughTheLink(exportFile(name + QStringLiteral(".csv")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        MsgBox::SetResponder({});

        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Unexpected()));
        QCOMPARE(asked.size(), refused ? 2 : 1);
        const QString report = files_.filePath(name + QStringLiteral("-import.txt"));
        if (!refused) {
            QCOMPARE(asked[0].action, QString());
            QVERIFY(!QFile::exists(report));
            QVERIFY(opened.Urls.isEmpty());
            return;
        }
        QCOMPARE(asked[1].action, QStringLiteral("نمايش گزارش"));
        QCOMPARE(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(report)});
        QFile file(report);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(report));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("(علي): اين نام در ليست وجود دارد.")));
    }

    // The link takes a file as the command line takes it: by its content,
    // whatever its name, and a vCard file by its name when it holds no card.
    void sameFilesAsTheCommandLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("added");
        const QByteArray card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مينا\r\nEND:VCARD\r\n").toUtf8();
        QTest::newRow("vCard named .VCARD") << "PHONE.VCARD" << card << true;
        QTest::newRow("vCard named .txt") << "phone.txt" << card << true;
        QTest::newRow("export file named .vcf")
            << "contacts.vcf"
            << (ContactExport::Header + QStringLiteral("\r\n1,مينا,,,,,,,,,,,,,,,,,,,,,,1\r\n")).toUtf8() << true;
        QTest::newRow("empty .vcf") << "empty.vcf" << QByteArray() << false;
        QTest::newRow("notes") << "notes.csv" << QByteArray("nothing to import here\r\n") << false;
    }
    void sameFilesAsTheCommandLine()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, added);
        const QString path = file(name, bytes);
        VCardContacts::SetDialogAnswer([](FrmVCardImport*) { return true; });
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;
        importThroughTheLink(path);
        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Unexpected()));
        QCOMPARE(!f->Stored(QStringLiteral("مينا")).EOF(), added);

        TestFolder other;
        const QString book = other.CopyShippedDatabase();
        const ProgramOutcome run =
            RunWithoutDisplay({QStringLiteral("--import"), path, QStringLiteral("--into"), book});
        QVERIFY2(run.status == (added ? 0 : 1), qPrintable(run.out + run.err));
        Connection db;
        db.Open(ConnectionTextFor(book));
        Recordset rows;
        QCOMPARE(ClsDataBase().CheckFoundName(QStringLiteral("مينا"), rows, db), added);
    }

    // The import runs off the window's thread: while it is held the window's
    // event loop keeps turning and, after half a second, the progress window
    // shows with the import's texts; its Cancel leaves the book as it was
    // (the file's new category too) and no box claims success.
    // The book is copied into its Backups folder before the import writes,
    // for an export file and a vCard file alike; a copy that cannot be made
    // (a file stands where the folder goes) stops the import, saying why.
    void importCopiesTheBookFirst_data()
    {
        QTest::addColumn<bool>("vcard");
        QTest::addColumn<bool>("copied");
        QTest::newRow("export file") << false << true;
        QTest::newRow("vCard") << true << true;
        QTest::newRow("no folder for the copy") << false << false;
    }
    void importCopiesTheBookFirst()
    {
        QFETCH(bool, vcard);
        QFETCH(bool, copied);
        const QString path = vcard
            ? file(QStringLiteral("phone.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مينا\r\nEND:VCARD\r\n")
            : exportFile();
        const QString backups = BookBackups::Of(f->Database->ConnectionText())->Folder();
        QFile blocking(backups);
        // Opening the book copied it before bringing it up to date: the
        // folder is taken away, a file put in its place.
        if (!copied) {
            QVERIFY(QDir(backups).removeRecursively());
            QVERIFY(blocking.open(QIODevice::WriteOnly));
        }
        VCardContacts::SetDialogAnswer([](FrmVCardImport*) { return true; });
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;
        importThroughTheLink(path);
        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Unexpected()));
        QCOMPARE(QDir(backups).entryList({QStringLiteral("before-import-*.db")}, QDir::Files).size(), copied ? 1 : 0);
        if (!copied) {
            QCOMPARE(boxes.Texts().size(), 1);
            QVERIFY2(boxes.Texts()[0].endsWith(QStringLiteral("\nهيچ مخاطبي وارد نشد.")), qPrintable(boxes.Texts()[0]));
            QCOMPARE(f->Listed(), QStringList{QStringLiteral("علي")});
        }
    }

    void cancelledImportLeavesTheBookAsItWas()
    {
        const QString path = accessBook();
        FileDialog::SetResponder([&](const FileDialog::Request&) { return FileDialog::Choice{path}; });
        f->Load();
        f->Shown();
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;
        QSemaphore gate;
        FrmExportProgress::SetJobStarting([&gate] { gate.tryAcquire(1, 30000); });
        int ticks = 0;
        QTimer heartbeat;
        connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
        heartbeat.start(20);
        QString title;
        FrmExportProgress::SetWatcher([&](FrmExportProgress* progress) {
            QTimer::singleShot(0, progress, [&, progress] {
                title = progress->windowTitle();
                progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
                gate.release();
            });
        });

        auto* link = f->Child<QLabel>(QStringLiteral("LblImport"));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        FrmExportProgress::SetJobStarting({});
        FrmExportProgress::SetWatcher({});

        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(title, QStringLiteral("وارد کردن مخاطبين"));
        QVERIFY(errors.Reports.isEmpty());
        QVERIFY(boxes.Texts().isEmpty());
        f->ChooseCategory(QStringLiteral("همه"));
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("علي")});
        Recordset category;
        QVERIFY(!ClsDataBase().CheckFoundCategory(QStringLiteral("باشگاه"), category, *f->Database));
    }

    // A long category listed: the import commits on a connection of its own,
    // and the list is read again after it.
    void importCommitsWhileALongCategoryIsListed()
    {
        const QString path = exportFile();
        {
            ClsDataBase data;
            const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *f->Database);
            f->Database->Execute("BEGIN");
            for (int i = 0; i < 2000; ++i)
                data.AddContact(friends, QStringLiteral("دوست %1").arg(i), QString(), {}, *f->Database);
            f->Database->Execute("COMMIT");
        }
        FileDialog::SetResponder([&](const FileDialog::Request&) { return FileDialog::Choice{path}; });
        f->Load();
        f->Shown();
        f->ChooseCategory(QStringLiteral("دوستان"));
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;
        QTest::qWait(50);
        QVERIFY(f->LstNames()->model()->rowCount() > 2000);

        auto* link = f->Child<QLabel>(QStringLiteral("LblImport"));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());

        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Unexpected()));
        // The question about the book's «علي», then the result.
        QCOMPARE(boxes.Texts().size(), 2);
        QVERIFY2(boxes.Texts().constLast().startsWith(QStringLiteral("1 مخاطب به دفترچه تلفن اضافه شد.")),
                 qPrintable(boxes.Texts().constLast()));
        Recordset added;
        QVERIFY(ClsDataBase().CheckFoundName(QStringLiteral("سارا نيکي"), added, *f->Database));
        QVERIFY(f->Listed().contains(QStringLiteral("سارا نيکي")));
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
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;

        importThroughTheLink(path);

        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Reports.value(0).Description));
        QCOMPARE(boxes.Texts(), QStringList{says + QStringLiteral("\r\n") + path});
        QCOMPARE(f->Listed(), QStringList{QStringLiteral("علي")});
    }
};

QTEST_MAIN(TstImportContacts)
#include "tst_ImportContacts.moc"
