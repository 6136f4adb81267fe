#include "ErrorDialogFixture.h"
#include "KeeperRole.h"
#include "NamesInListOrder.h"
#include "PgTestServer.h"
#include "ResultSetExport.h"
#include "TestFolder.h"

#include "formats/csv/ContactExport.h"
#include "formats/csv/ExportJob.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/Recordset.h"
#include "store/engine/ConnectionParts.h"
#include "store/postgres/ServerPasswords.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <exception>
#include <thread>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the job on a thread of its own, as the export link does, and gives
// back its failure here.
ContactExport::Runner onAnotherThread(bool cancelFirst, bool& written)
{
    return [cancelFirst, &written](ExportJob& job) {
        std::exception_ptr failure;
        if (cancelFirst)
            job.Cancel();
        std::thread thread([&] {
            try {
                written = job.Run();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        thread.join();
        if (failure)
            std::rethrow_exception(failure);
    };
}

} // namespace

// The export of a phone book shared on a server, run off the window thread
// over a connection of its own that logs in with the password the program
// was given.
class TstExportJob : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KeeperRole::Make();
        book_ = PgTestServer::NewPhoneBook(QStringLiteral("keeper"));
        ServerPasswords::Remember(ParseConnectionText(book_).ServerAccount(), KeeperRole::Password);
    }
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        dialog_.Start();
        db_ = std::make_unique<Connection>();
        db_->Open(book_);
    }
    void cleanup()
    {
        dialog_.End();
        db_.reset();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    // Every contact by name and a category in the database's order, as the
    // program's result sets give them; a cancelled export keeps the old file.
    void writesWhatTheResultSetsGave()
    {
        ClsDataBase data;
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *db_);
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("ياسر"), QStringLiteral("خط\r\nدوم"),
                        {{1, QStringLiteral("021,88")}, {2, QStringLiteral("say \"hi\"")}}, *db_);
        data.AddContact(family, QStringLiteral("گلناز"), QString(), {}, *db_);
        data.AddContact(friends, QStringLiteral("كاظم"), QString(), {{20, QStringLiteral("x")}}, *db_);
        data.AddContact(family, QStringLiteral("پرويز"), QString(), {}, *db_);
        data.AddContact(friends, QStringLiteral("Adam"), QString(), {}, *db_);

        const QString path = folder_->File(QStringLiteral("Export.txt"));
        for (const QString& category : {ContactExport::AllCategories, QStringLiteral("دوستان")}) {
            bool written = false;
            LstExport(path, category, *db_, onAnotherThread(false, written));
            QVERIFY(written);
            CompareExportLines(readAll(path), WrittenThroughResultSets(category, *db_));
        }
        const QByteArray last = readAll(path);
        bool written = true;
        LstExport(path, ContactExport::AllCategories, *db_, onAnotherThread(true, written));
        QVERIFY(!written);
        QCOMPARE(readAll(path), last);
        QCOMPARE(QDir(folder_->Path()).entryList(QDir::Files), QStringList{QStringLiteral("Export.txt")});
    }

    // A contact without a name comes first, as in the list and in the export
    // of a phone-book file, not last as the server sorts no value by itself.
    void namelessContactsComeFirst()
    {
        ClsDataBase data;
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *db_);
        data.AddContact(family, QStringLiteral("آرش"), QString(), {}, *db_);
        db_->Execute("insert into tblPhones (Name, Field1, CatID) values (NULL, ?, ?)", {QStringLiteral("021-77"), family});
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        bool written = false;
        LstExport(path, ContactExport::AllCategories, *db_, onAnotherThread(false, written));
        QVERIFY(written);
        const QList<QByteArray> lines = readAll(path).split('\n');
        QVERIFY2(lines.size() > 2 && lines[1].contains("021-77"), readAll(path).constData());
        Recordset rows;
        data.GetAllPhones(rows, *db_);
        QVERIFY(rows.Fields(QStringLiteral("Name")).isNull());
    }

    // Every contact in the list's order, as a phone-book file's export gives
    // it: names that sort together go by ID, not by the bytes the server
    // orders them by.
    void contactsComeInTheListsOrder()
    {
        StoreNamesInListOrder(*db_, ClsDataBase().GetCatID(QStringLiteral("خانواده"), *db_));
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        bool written = false;
        LstExport(path, ContactExport::AllCategories, *db_, onAnotherThread(false, written));
        QVERIFY(written);
        QCOMPARE(IdsOfExport(readAll(path)), IdsInListOrder());
    }

private:
    QString book_;
    std::unique_ptr<TestFolder> folder_;
    ErrorDialogFixture dialog_;
    std::unique_ptr<Connection> db_;
};

QTEST_GUILESS_MAIN(TstExportJob)
#include "tst_ExportJob.moc"
