#include "ErrorDialogFixture.h"
#include "SearchResults.h"
#include "TestFolder.h"
#include "WatchedFifo.h"

#include "search/ContactCache.h"
#include "search/ContactSearch.h"
#include "store/book/ClsDataBase.h"
#include "store/book/PhoneBook.h"
#include "store/engine/ConnectionParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>
#include <functional>

namespace {

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Contacts enough for several blocks of the search's index, with names and
// fields of every Persian letter; a few without a name.
void fill(Connection& db, int contacts)
{
    const QString letters = text(u"ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی");
    db.Execute("BEGIN");
    for (int i = 0; i < contacts; ++i) {
        const QVariant name = i % 500 == 0
            ? QVariant(QMetaType(QMetaType::QString))
            : QVariant(QString(letters.at(i * 7 % letters.size())) + letters.at(i % letters.size()) + text(u"ي ")
                       + QString::number(i));
        db.Execute("INSERT INTO tblPhones (Name, Field1, Field3, CatID) VALUES (?, ?, ?, 1)",
                   {name, QStringLiteral("0912 %1").arg(i), letters.mid(i % 20, 5)});
    }
    db.Execute("COMMIT");
}

// A search made and left until every contact is in memory.
struct Loaded
{
    explicit Loaded(PhoneBook& book) : Search(book), saved_(&Search, &ContactSearch::CacheSaved)
    {
        QSignalSpy loaded(&Search, &ContactSearch::Loaded);
        Ok = loaded.wait(20000);
    }
    // Waits until the search has written its cache file, once more than before.
    bool Saved()
    {
        const bool written = seen_ < saved_.size() || saved_.wait(20000);
        seen_ = saved_.size();
        return written;
    }
    QList<qint64> Find(const QString& typed)
    {
        if (typed.isNull())
            Search.ShowAll();
        else
            Search.Search(typed);
        return ids(waitForResult(Search));
    }
    ContactSearch Search;
    bool Ok = false;

private:
    QSignalSpy saved_;
    qsizetype seen_ = 0;
};

// The last is found only among the numbers' digits (the fields hold "0912 1…").
const QStringList Typed = {
    QString(), text(u"ب"), text(u"کی"), QStringLiteral("0912"), text(u"ی 1"), QStringLiteral("09121")};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TstContactCache : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The user's own cache folder is never touched.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    }
    void cleanupTestCase()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    }

    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
        fill(*db_, 3000);
        cache_ = ContactCache::PathFor(db_->FilePath());
        dialog_.Start();
    }
    void cleanup()
    {
        dialog_.End();
        db_.reset();
        QFile::remove(cache_);
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    // The first search reads the database and writes the cache; the next
    // reads the cache and finds the same contacts in the same order, the
    // first screenful of the full list among them.
    void answersFromTheCacheAsFromTheDatabase()
    {
        PhoneBook book(db_);
        QList<QList<qint64>> fromDatabase;
        {
            Loaded first(book);
            QVERIFY(first.Ok);
            QVERIFY(!first.Search.FromCache());
            QVERIFY(first.Saved());
            for (const QString& typed : Typed)
                fromDatabase << first.Find(typed);
        }
        QVERIFY(QFile::exists(cache_));
        QCOMPARE(fromDatabase.first().size(), 3000);
        QCOMPARE(fromDatabase.last().size(), 1111);

        ContactSearch search(book);
        QSignalSpy found(&search, &ContactSearch::Found);
        search.ShowAll();
        const QList<qint64> all = ids(waitForResult(search));
        QCOMPARE(all, fromDatabase.first());
        QCOMPARE(ids(found.first().at(1).value<ContactHits>()), all.first(ContactSearch::Screenful));
        QTRY_VERIFY(search.InMemory());
        QVERIFY(search.FromCache());
        for (qsizetype n = 0; n < Typed.size(); ++n) {
            if (Typed[n].isNull())
                search.ShowAll();
            else
                search.Search(Typed[n]);
            QCOMPARE(ids(waitForResult(search)), fromDatabase[n]);
        }
    }

    // A change by another connection or another program makes the cache
    // stale: the database is read again, the change is found, and a new
    // cache holds it.
    void changedBookIsReadAgain_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("another connection") << false;
        QTest::newRow("the sqlite3 program") << true;
    }
    void changedBookIsReadAgain()
    {
        QFETCH(bool, program);
        PhoneBook book(db_);
        {
            Loaded first(book);
            QVERIFY(first.Ok);
            QVERIFY(first.Saved());
        }
        // The same number of contacts and a name of the same length.
        const QString statement = QStringLiteral("UPDATE tblPhones SET Name = 'Kourosh' WHERE ID = 7");
        if (program) {
            const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
            if (sqlite3.isEmpty())
                QSKIP("the sqlite3 program is not installed");
            QProcess run;
            run.start(sqlite3, {db_->FilePath(), statement});
            QVERIFY(run.waitForFinished(10000));
            QCOMPARE(run.exitCode(), 0);
        } else {
            Connection other;
            other.Open(ConnectionTextFor(db_->FilePath()));
            other.Execute("UPDATE tblPhones SET Name = 'Kourosh' WHERE ID = 7");
        }
        {
            Loaded second(book);
            QVERIFY(second.Ok);
            QVERIFY(!second.Search.FromCache());
            QCOMPARE(second.Find(QStringLiteral("kourosh")), QList<qint64>{7});
            QVERIFY(second.Saved());
        }
        Loaded third(book);
        QVERIFY(third.Ok);
        QVERIFY(third.Search.FromCache());
        QCOMPARE(third.Find(QStringLiteral("kourosh")), QList<qint64>{7});
    }

    // A damaged, short or foreign cache file is never trusted: the database
    // is read and a good cache takes its place.
    void damagedCacheIsReplaced_data()
    {
        QTest::addColumn<std::function<QByteArray(QByteArray)>>("damage");
        const auto flip = [](qsizetype at) {
            return std::function<QByteArray(QByteArray)>([at](QByteArray bytes) {
                const qsizetype place = at < 0 ? bytes.size() + at : at;
                bytes[place] = char(bytes[place] ^ 0x20);
                return bytes;
            });
        };
        QTest::newRow("empty") << std::function<QByteArray(QByteArray)>([](QByteArray) { return QByteArray(); });
        QTest::newRow("header only") << std::function<QByteArray(QByteArray)>([](QByteArray b) { return b.left(120); });
        QTest::newRow("cut in half") << std::function<QByteArray(QByteArray)>(
            [](QByteArray b) { return b.left(b.size() / 2); });
        QTest::newRow("last byte missing")
            << std::function<QByteArray(QByteArray)>([](QByteArray b) { return b.chopped(1); });
        QTest::newRow("a byte after the end")
            << std::function<QByteArray(QByteArray)>([](QByteArray b) { return b + '\0'; });
        QTest::newRow("header byte changed") << flip(40);
        QTest::newRow("first block's text changed") << flip(2000);
        QTest::newRow("last block's filter changed") << flip(-100);
        // Format version 99, with the header's checksum made right.
        QTest::newRow("another format version") << std::function<QByteArray(QByteArray)>([](QByteArray b) {
            const std::uint32_t version = 99;
            std::memcpy(b.data() + 12, &version, sizeof version);
            const std::uint64_t check = XXH3_64bits(b.constData(), 112);
            std::memcpy(b.data() + 112, &check, sizeof check);
            return b;
        });
    }
    void damagedCacheIsReplaced()
    {
        QFETCH(std::function<QByteArray(QByteArray)>, damage);
        PhoneBook book(db_);
        QList<QList<qint64>> fromDatabase;
        {
            Loaded first(book);
            QVERIFY(first.Ok);
            QVERIFY(first.Saved());
            for (const QString& typed : Typed)
                fromDatabase << first.Find(typed);
        }
        const QByteArray good = contents(cache_);
        overwrite(cache_, damage(good));
        {
            Loaded second(book);
            QVERIFY(second.Ok);
            QVERIFY(!second.Search.FromCache());
            for (qsizetype n = 0; n < Typed.size(); ++n)
                QCOMPARE(second.Find(Typed[n]), fromDatabase[n]);
            QVERIFY(second.Saved());
        }
        QCOMPARE(contents(cache_).size(), good.size());
        Loaded third(book);
        QVERIFY(third.Ok);
        QVERIFY(third.Search.FromCache());
    }

    // A FIFO in place of the cache, or of the phone book, is passed over at
    // once, and the search reads the book and writes its cache anew.
    void fifoIsNeverWaitedOn()
    {
        const QString bookFifo = folder_->File(QStringLiteral("book-fifo.db"));
        {
            const WatchedFifo fifo(bookFifo);
            QVERIFY(fifo.Made());
            QVERIFY(!ContactCache::StampOf(bookFifo).Valid);
            QVERIFY(!fifo.Unblocked());
        }
        PhoneBook book(db_);
        QList<qint64> all;
        {
            Loaded first(book);
            QVERIFY(first.Ok);
            QVERIFY(first.Saved());
            all = first.Find(QString());
        }
        QVERIFY(QFile::remove(cache_));
        const WatchedFifo fifo(cache_);
        QVERIFY(fifo.Made());
        ContactCache cache;
        QVERIFY(!cache.OpenToRead(cache_, ContactCache::StampOf(db_->FilePath())));
        {
            Loaded second(book);
            QVERIFY(second.Ok);
            QVERIFY(!second.Search.FromCache());
            QCOMPARE(second.Find(QString()), all);
            QVERIFY(second.Saved());
        }
        QVERIFY(!fifo.Unblocked());
        QVERIFY(QFileInfo(cache_).isFile());
    }

    // A phone book in a folder the user may not write to is searched and
    // cached all the same: the cache lives in the user's cache folder.
    void readOnlyBookIsCached()
    {
        const QString folder = folder_->File(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/DataB.db");
        QVERIFY(QFile::copy(db_->FilePath(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        const QString cache = ContactCache::PathFor(path);
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(cache);
        });
        PhoneBook book;
        book.Open(ConnectionTextFor(path));
        QList<qint64> fromDatabase;
        {
            Loaded first(book);
            QVERIFY(first.Ok);
            QVERIFY(first.Saved());
            fromDatabase = first.Find(text(u"کی"));
        }
        Loaded second(book);
        QVERIFY(second.Ok);
        QVERIFY(second.Search.FromCache());
        QCOMPARE(second.Find(text(u"کی")), fromDatabase);
        QVERIFY(!fromDatabase.isEmpty());
    }

    // A contact deleted through the program leaves the cache file at once and
    // is in no cache written after; one deleted by another program is found
    // gone at the next start, and its stale cache removed.
    void deletedContactLeavesTheCache()
    {
        const QString secret = text(u"ژاله پنهاني");
        const QByteArray stored = secret.toUtf8();
        ClsDataBase data;
        data.AddContact(1, secret, QString(), {{1, QStringLiteral("0912")}}, *db_);
        const qint64 id = db_->LastInsertID();
        data.AddContact(1, secret + QStringLiteral("2"), QString(), {{1, QStringLiteral("0913")}}, *db_);
        const qint64 other = db_->LastInsertID();
        PhoneBook book(db_);
        {
            Loaded search(book);
            QVERIFY(search.Ok);
            QVERIFY(search.Saved());
            QVERIFY(contents(cache_).contains(stored));
            data.DeletePhone(id, *db_);
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(cache_), 1000);
            QVERIFY(search.Saved());
            QCOMPARE(contents(cache_).count(stored), 1);
        }
        {
            Loaded search(book);
            QVERIFY(search.Ok);
            QVERIFY(search.Search.FromCache());
            QCOMPARE(search.Find(secret), QList<qint64>{other});
        }
        Connection another;
        another.Open(ConnectionTextFor(db_->FilePath()));
        another.Execute("DELETE FROM tblPhones WHERE ID = ?", {other});
        ContactSearch search(book);
        search.Search(secret);
        QCOMPARE(waitForResult(search).Count(), 0);
        QVERIFY(!contents(cache_).contains(stored));
    }

private:
    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    QString cache_;
    ErrorDialogFixture dialog_;
};

QTEST_GUILESS_MAIN(TstContactCache)

#include "tst_ContactCache.moc"
