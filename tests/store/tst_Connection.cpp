/*
 * Qt Test cases for the phone-book Connection and the connection texts it reads. The tests check
 * that texts are parsed and built, and that a file or server is opened or refused. Further cases
 * cover write protection, immediate commits, change stamps seen across connections, and use after
 * close. Tests that touch disk work in a fresh TestFolder, opening or copying the shipped book
 * there. They compare file hashes and directory listings to prove that nothing on disk changed.
 * Three helpers in the anonymous namespace build an unquoted SQLite text, hash a file and count a
 * table's rows through a Recordset.
 */
#include "TestFolder.h"

#include "base/Failure.h"
#include "settings/ModrwINI.h"
#include "store/book/Connection.h"
#include "store/book/Engines.h"
#include "store/book/Recordset.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <functional>
#include <latch>
#include <optional>
#include <thread>

namespace {

// Joins the path in as it stands, with no quoting, unlike ConnectionTextFor. It is used for paths
// with no ';' or quote, and for templates whose "%1" is replaced with the folder path later.
QString connectionText(const QString& file)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + file + QStringLiteral(";Persist Security Info=False");
}

// Returns an empty array when the file cannot be opened, for example a link to nowhere. Two such
// hashes then compare equal, so a before/after check still holds. SHA-256 over the whole content
// catches a change to any byte.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Counts by opening a select over the whole table, so the table must exist and the connection must
// be open, or the Recordset call is what fails.
qint64 rowCount(const Connection& connection, const Schema::Identifier& table)
{
    Recordset rs;
    rs.Open("select * from " + Sql(table), connection);
    return rs.RecordCount();
}

} // namespace

class TstConnection : public QObject
{
    Q_OBJECT
private slots:
    // Rows pin down the parser's rules. Keys match in any case and blanks around keys and values
    // are dropped. The provider comes back as written ("sqlite"). Items without '=' and empty
    // items are skipped, and only the first '=' splits, giving "/a=b/x.db". Single or double
    // quotes around a value are removed, and inside double quotes "" stands for one quote. A quote
    // that does not open the value is kept as is.
    void parsesConnectionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("source");
        QTest::newRow("default") << "Provider=SQLite;Data Source=/a/DataBase/DataB.db;Persist Security Info=False"
                                 << "SQLite" << "/a/DataBase/DataB.db";
        QTest::newRow("keys in any case, blanks") << " data source = /b c/x.db ; PROVIDER = sqlite "
                                                  << "sqlite" << "/b c/x.db";
        QTest::newRow("no data source") << "Provider=SQLite" << "SQLite" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("without ;Persist") << "Provider=SQLite;Data Source=/a/DataB.db" << "SQLite" << "/a/DataB.db";
        QTest::newRow("quoted ;") << "Provider=SQLite;Data Source=\"/a;b/x.db\";Persist Security Info=False"
                                  << "SQLite" << "/a;b/x.db";
        QTest::newRow("doubled quote") << "Data Source=\"/a;\"\"b\"\"/x.db\" ;Provider=SQLite"
                                       << "SQLite" << "/a;\"b\"/x.db";
        QTest::newRow("single quotes") << "Data Source='/a;b/x.db';Provider=SQLite" << "SQLite" << "/a;b/x.db";
        QTest::newRow("quote inside") << "Provider=SQLite;Data Source=/a\"b/x.db" << "SQLite" << "/a\"b/x.db";
        QTest::newRow("item without =") << "junk;Provider=SQLite;;Data Source=/a=b/x.db" << "SQLite" << "/a=b/x.db";
    }

    // A plain path gives the text settings files have always held; any path
    // comes back out of its text unchanged.
    void connectionTextOfAPathReadsBack_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "/a/DataBase/DataB.db"
                               << "Provider=SQLite;Data Source=/a/DataBase/DataB.db;Persist Security Info=False";
        QTest::newRow("semicolon") << "/home/ali/a;b/DataB.db"
                                   << "Provider=SQLite;Data Source=\"/home/ali/a;b/DataB.db\";Persist Security Info=False";
        QTest::newRow("semicolon and quote") << "/x;\"y\"/DataB.db"
                                             << "Provider=SQLite;Data Source=\"/x;\"\"y\"\"/DataB.db\";Persist Security Info=False";
        QTest::newRow("leading quote") << "'q/DataB.db" << "Provider=SQLite;Data Source=\"'q/DataB.db\";Persist Security Info=False";
        QTest::newRow("trailing blank") << "/a/DataB.db " << "Provider=SQLite;Data Source=\"/a/DataB.db \";Persist Security Info=False";
    }
    // Round trip. A path with ';', a leading quote or a trailing blank is wrapped in double quotes
    // with inner quotes doubled, so /x;"y"/DataB.db becomes "/x;""y""/DataB.db". The parser must
    // undo exactly that.
    void connectionTextOfAPathReadsBack()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(ConnectionTextFor(path), text);
        QCOMPARE(ParseConnectionText(text).DataSource, path);
        QCOMPARE(ParseConnectionText(text).Provider, QStringLiteral("SQLite"));
    }
    void parsesConnectionText()
    {
        QFETCH(QString, text);
        QFETCH(QString, provider);
        QFETCH(QString, source);
        const ConnectionParts parts = ParseConnectionText(text);
        QCOMPARE(parts.Provider, provider);
        QCOMPARE(parts.DataSource, source);
    }

    // The shipped book must carry the three tables, one tblFieldName row, at least three
    // categories and no phones.
    void opensTheShippedPhoneBook()
    {
        TestFolder folder;
        const auto connection = folder.OpenShippedDatabase();
        QVERIFY(connection->IsOpen());
        const QStringList tables = connection->Database().tables();
        for (const char* table : {"tblPhones", "tblCategory", "tblFieldName"})
            QVERIFY2(tables.contains(QLatin1String(table)), table);
        QCOMPARE(rowCount(*connection, Schema::tblFieldName), 1);
        QVERIFY(rowCount(*connection, Schema::tblCategory) >= 3);
        QCOMPARE(rowCount(*connection, Schema::tblPhones), 0);
    }

    // A new file book holds what the shipped one holds; a file of the name,
    // even a link to nowhere, is never replaced.
    void makesAFileBookOnlyWhereNoneIs()
    {
        TestFolder folder;
        const QString made = folder.File(QStringLiteral("new.db"));
        // Create is expected to return a message or path that names the file it made.
        QVERIFY(Engines::Create(ConnectionTextFor(made)).contains(made));
        Connection connection;
        connection.Open(ConnectionTextFor(made));
        const auto shipped = folder.OpenShippedDatabase();
        for (const Schema::Identifier& table : {Schema::tblFieldName, Schema::tblCategory, Schema::tblPhones})
            QCOMPARE(rowCount(connection, table), rowCount(*shipped, table));

        const QString dangling = folder.File(QStringLiteral("dangling.db"));
        // QFile::link makes a link whose target does not exist. The name is taken even though the
        // file is not there to read, and Create must still refuse it.
        QVERIFY(QFile::link(folder.File(QStringLiteral("nowhere.db")), dangling));
        for (const QString& taken : {made, dangling}) {
            const QByteArray before = fileHash(taken);
            try {
                Engines::Create(ConnectionTextFor(taken));
                QFAIL(qPrintable(taken + QStringLiteral(" was made again")));
            } catch (const Failure& failure) {
                QVERIFY2(failure.Description().contains(QLatin1String("exists already")),
                         qPrintable(failure.Description()));
            }
            // Checked after each refusal, so Create must not have followed the link and made its
            // target.
            QVERIFY(!QFileInfo::exists(folder.File(QStringLiteral("nowhere.db"))));
            QCOMPARE(fileHash(taken), before);
        }
    }

    void opensAPathWithSpecialCharacters()
    {
        TestFolder folder;
        // The folder name mixes Persian letters, a blank, '#', '%', '?', '=', ';' and double
        // quotes. These force ConnectionTextFor to quote and must reach the file system unchanged.
        const QString odd = folder.File(QStringLiteral("دفترچه تلفن #1 50% ?x=y; \"z\""));
        QVERIFY(QDir().mkpath(odd));
        QVERIFY(QFile::copy(folder.CopyShippedDatabase(), odd + QStringLiteral("/DataB.db")));
        Connection connection;
        connection.Open(ConnectionTextFor(odd + QStringLiteral("/DataB.db")));
        QVERIFY(rowCount(connection, Schema::tblFieldName) == 1);
    }

    void refusesWhatIsNotAPhoneBook_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named"); // the provider or file the message must name
        // Each text and expected name holds "%1", which is swapped for the folder path when the
        // row runs. The message must then name the exact provider, key or file that was wrong.
        QTest::newRow("old Jet provider")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1/DataBase/DataB.mdb;Persist Security Info=False"
            << "Microsoft.Jet.OLEDB.4.0";
        QTest::newRow("no provider") << "Data Source=%1/DataBase/DataB.db" << "Provider=SQLite";
        QTest::newRow("missing file") << connectionText("%1/DataBase/Missing.db") << "%1/DataBase/Missing.db"
                                     ;
        QTest::newRow("missing folder") << connectionText("%1/Nowhere/DataB.db") << "%1/Nowhere/DataB.db";
        QTest::newRow("no data source") << "Provider=SQLite;Persist Security Info=False" << "Data Source";
        QTest::newRow("text file") << connectionText("%1/notes.txt") << "%1/notes.txt";
        QTest::newRow("folder") << connectionText("%1/DataBase") << "%1/DataBase";
    }
    void refusesWhatIsNotAPhoneBook()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        TestFolder folder;
        // Gives the "missing file", "folder" and "text file" rows something real: an empty
        // DataBase folder and a 200-line text file.
        QDir(folder.Path()).mkpath(QStringLiteral("DataBase"));
        QFile notes(folder.File(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray("Ali 0912 345 6789\n").repeated(200));
        notes.close();
        const QByteArray notesBefore = fileHash(notes.fileName());
        // Listings are taken before the open, so a refused open that leaves behind a new database
        // file, journal or folder shows up in the comparisons below.
        const QStringList before = QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList dataBefore = QDir(folder.File(QStringLiteral("DataBase"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        Connection connection;
        try {
            // QString::replace changes text in place; named is replaced separately on the check
            // below.
            connection.Open(text.replace(QStringLiteral("%1"), folder.Path()));
            QFAIL("the connection opened");
        } catch (const Failure& failure) {
            QVERIFY2(failure.Description().contains(named.replace(QStringLiteral("%1"), folder.Path())),
                     qPrintable(failure.Description()));
        }
        // A refused Open must leave the connection closed, not half open.
        QVERIFY(!connection.IsOpen());
        // Nothing was created or changed on disk.
        QCOMPARE(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(QDir(folder.File(QStringLiteral("DataBase"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), dataBefore);
        QCOMPARE(fileHash(notes.fileName()), notesBefore);
    }

    // The desk's connection and the search's own reader log in to a server
    // by one rule: a text neither can log in with is refused by both, in the
    // same words, before any server is asked.
    void deskAndSearchRefuseTheSameServerTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("number");
        // Host=/nowhere means no server can be reached. Each row is wrong in the text itself, so
        // the refusal must come before any connection attempt. "no database" expects a different
        // number from the others.
        const QString server = QStringLiteral("Provider=PostgreSQL;Host=/nowhere;User ID=reception;");
        QTest::newRow("unknown SSL mode")
            << server + "Database=phonebook;SSL Mode=always" << DataErrors::ServerNotReached;
        QTest::newRow("port out of range") << server + "Database=phonebook;Port=70000" << DataErrors::ServerNotReached;
        QTest::newRow("port not a number") << server + "Database=phonebook;Port=pg" << DataErrors::ServerNotReached;
        QTest::newRow("no database") << server << DataErrors::NoPhoneBook;
    }
    void deskAndSearchRefuseTheSameServerTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint32, number);
        // Returns the caught Failure. If the call returns normally, it returns a made-up Failure
        // numbered 0 with "no refusal", so the comparisons below still have something to check.
        const auto refusal = [](const std::function<void()>& login) {
            try {
                login();
            } catch (const Failure& failure) {
                return failure;
            }
            return Failure(0, QStringLiteral("no refusal"));
        };
        Connection desk;
        const Failure deskRefusal = refusal([&] { desk.Open(text); });
        // The reader that would be returned is thrown away; only the refusal matters.
        const Failure searchRefusal = refusal([&] { Engines::OpenContactReader(text); });
        QCOMPARE(deskRefusal.Number(), number);
        QCOMPARE(searchRefusal.Number(), number);
        QCOMPARE(searchRefusal.Description(), deskRefusal.Description());
    }

    void writeProtectedFileIsReadOnly()
    {
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        // Read-only for everyone. The later hash comparison proves the failed insert did not touch
        // the file.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = fileHash(path);
        Connection connection;
        // DefaultConnectionText is relied on to name the copy just protected; the row counts and
        // the hash check on path only mean something if it does.
        connection.Open(DefaultConnectionText());

        QVERIFY(rowCount(connection, Schema::tblCategory) >= 3);
        try {
            connection.Execute("INSERT INTO tblCategory (CatName) VALUES(?)", {QStringLiteral("x")});
            QFAIL("the write went through");
        } catch (const Failure& failure) {
            // The engine's refusal is expected to carry the word "readonly", and the rows must
            // still be readable afterwards.
            QVERIFY2(failure.Description().contains(QLatin1String("readonly")), qPrintable(failure.Description()));
        }
        QVERIFY(rowCount(connection, Schema::tblCategory) >= 3);
        QCOMPARE(fileHash(path), before);
    }

    void changesAreCommittedAtOnce()
    {
        // A change is in the file as soon as its statement returns, even while
        // a result of the same connection is still being walked.
        TestFolder folder;
        const auto writer = folder.OpenShippedDatabase();
        Recordset walking;
        // Leaves a result open with rows still to walk, so the insert below runs while the same
        // connection has a read in progress.
        walking.Open("select * from tblCategory", *writer);
        QVERIFY(!walking.EOF());
        writer->Execute("INSERT INTO tblCategory (CatName) VALUES(?)", {QStringLiteral("تازه")});

        Connection reader;
        // A separate connection, so seeing the row proves it reached the file and is not just
        // visible inside the writer.
        reader.Open(DefaultConnectionText());
        Recordset rs;
        rs.Open("select * from tblCategory where CatName = ?", reader, {QStringLiteral("تازه")});
        QVERIFY(!rs.EOF());
    }

    // The data version tells another connection's writes, never the
    // connection's own; while another connection writes it is not known, and
    // the connection's own statements wait for that write again afterwards.
    void dataVersionTellsOtherWriters()
    {
        TestFolder folder;
        const auto book = folder.OpenShippedDatabase();
        // ChangeStamp is empty when the stamp cannot be read; here it must be present.
        const std::optional<qint64> before = book->ChangeStamp();
        QVERIFY(before);
        book->Execute("INSERT INTO tblCategory (CatName) VALUES(?)", {QStringLiteral("خودي")});
        // The book's own insert leaves the stamp unchanged.
        QVERIFY(book->ChangeStamp() == before);

        Connection other;
        other.Open(connectionText(book->FilePath()));
        other.Execute("INSERT INTO tblCategory (CatName) VALUES(?)", {QStringLiteral("ديگري")});
        const std::optional<qint64> after = book->ChangeStamp();
        QVERIFY(after && after != before);

        // A writer of its own thread holds the file for a moment.
        std::latch holding(1);
        // The thread opens its own connection and takes an exclusive lock. It releases the latch
        // only once the lock is held, keeps it for 300 ms, then commits.
        std::thread writer([&] {
            Connection locking;
            locking.Open(connectionText(book->FilePath()));
            locking.Execute("BEGIN EXCLUSIVE");
            holding.count_down();
            QThread::msleep(300);
            locking.Execute("COMMIT");
        });
        // Waiting on the latch guarantees the lock is held before the stamp is read, so the empty
        // result is not a race.
        holding.wait();
        QVERIFY(!book->ChangeStamp());
        // Issued while the lock is still held. It must succeed, which means the statement waits
        // out the other writer's lock instead of failing at once.
        book->Execute("INSERT INTO tblCategory (CatName) VALUES(?)", {QStringLiteral("پس از آن")});
        // Joined only after the insert, so the insert really overlapped the lock.
        writer.join();
        Recordset rs;
        rs.Open("select * from tblCategory where CatName = ?", *book, {QStringLiteral("پس از آن")});
        QVERIFY(!rs.EOF());
    }

    void connectionsAreIndependent()
    {
        // Two folders give two separate copies, so emptying one book must leave the other's
        // categories in place.
        TestFolder first;
        const auto one = first.OpenShippedDatabase();
        TestFolder second;
        const auto two = second.OpenShippedDatabase();
        one->Execute("DELETE FROM tblCategory");
        QCOMPARE(rowCount(*one, Schema::tblCategory), 0);
        QVERIFY(rowCount(*two, Schema::tblCategory) >= 3);

        // Opening again lets go of the first database.
        one->Open(connectionText(second.File(QStringLiteral("DataBase/DataB.db"))));
        // Three or more categories again shows the first (now empty) file was let go and the
        // second's file is read.
        QVERIFY(rowCount(*one, Schema::tblCategory) >= 3);
    }

    void resultOutlivingItsConnectionFails()
    {
        TestFolder folder;
        auto connection = folder.OpenShippedDatabase();
        Recordset rs;
        rs.Open("select * from tblCategory", *connection);
        // Dropping the connection while a Recordset still uses it must log a warning containing
        // "still in use". QTest::ignoreMessage also makes the test fail if that warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("still in use")));
        connection.reset();
        // The orphaned Recordset must throw rather than read through a connection that is gone.
        QVERIFY_THROWS_EXCEPTION(Failure, rs.RecordCount());
    }

    void closedConnectionFails()
    {
        // A default-constructed Connection is closed. Database() still answers with no tables, but
        // Execute must throw.
        Connection connection;
        QVERIFY(!connection.IsOpen());
        QVERIFY(connection.Database().tables().isEmpty());
        QVERIFY_THROWS_EXCEPTION(Failure, connection.Execute("select 1"));
    }
};

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstConnection)
#include "tst_Connection.moc"
