/*
 * Runs DuplicateJob over generated phone books, stored in an SQLite copy of the shipped database
 * and on a server from PgTestServer, and checks its groups against what the generator seeded. The
 * generator reports seeded duplicate pairs with their reasons, offices whose contacts share one
 * key, and near misses that must join nothing. checkFound writes the book, runs the job, and
 * compares all three lists and the progress counts with the job's result. A job cancelled before
 * it runs, and an empty book, both give no groups.
 */
#include "DuplicateBookGenerator.h"
#include "PgTestServer.h"
#include "TestFolder.h"

#include "duplicates/DuplicateJob.h"
#include "store/book/Connection.h"

#include <QTest>

#include <algorithm>

namespace {

using Reason = DuplicateGroup::Reason;

// binary_search relies on each group's IDs being sorted ascending.
bool holds(const std::vector<qint64>& ids, qint64 id)
{
    return std::binary_search(ids.begin(), ids.end(), id);
}

// Runs the job over a book of ConnectionText holding Made, having it read
// every contact: every seeded pair stands in a strong group with its reason,
// nothing else is strong, each office is one weak group, and no near miss is
// grouped.
void checkFound(const DuplicateBookGenerator::Book& Made, const QString& ConnectionText)
{
    Connection db;
    db.Open(ConnectionText);
    DuplicateBookGenerator::Write(Made, db);
    // The job opens its own connection from the reader connection text instead of using db.
    DuplicateJob job(db.ReaderConnectionText());
    QVERIFY(job.Run());
    // After a full run Done equals the number of contacts written, and Total equals Done.
    QCOMPARE(job.Done(), qint64(Made.Contacts.size()));
    QCOMPARE(job.Total(), job.Done());
    const std::vector<DuplicateGroup>& Groups = job.Groups();
    // Each kind must be present, or the loops below would pass without checking anything.
    QVERIFY(!Made.Seeded.empty() && !Made.Offices.empty() && !Made.NearMisses.empty());
    const auto strong = std::count_if(Groups.begin(), Groups.end(), [](const auto& g) { return !g.Weak; });
    // Strong groups match the seeded pairs one for one, with none extra.
    QCOMPARE(std::size_t(strong), Made.Seeded.size());
    for (const auto& [why, pair] : Made.Seeded) {
        // A group is found by the pair's first ID and must hold exactly both IDs, with a single
        // share of the seeded reason.
        const auto group = std::find_if(Groups.begin(), Groups.end(),
                                        [&](const DuplicateGroup& g) { return holds(g.IDs, pair.first); });
        QVERIFY2(group != Groups.end(), qPrintable(QStringLiteral("contact %1 not found").arg(pair.first)));
        QVERIFY(!group->Weak);
        QCOMPARE(group->IDs, (std::vector<qint64>{pair.first, pair.second}));
        QCOMPARE(group->Shares.size(), 1u);
        QCOMPARE(int(group->Shares[0].Why), int(why));
    }
    for (const std::vector<qint64>& office : Made.Offices) {
        const auto group = std::find_if(Groups.begin(), Groups.end(),
                                        [&](const DuplicateGroup& g) { return holds(g.IDs, office.front()); });
        QVERIFY(group != Groups.end());
        QVERIFY(group->Weak);
        QCOMPARE(group->IDs, office);
    }
    for (const qint64 near : Made.NearMisses)
        for (const DuplicateGroup& group : Groups)
            QVERIFY2(!holds(group.IDs, near), qPrintable(QStringLiteral("near miss %1 grouped").arg(near)));
    // Every strong group comes before every weak one.
    QVERIFY(std::is_partitioned(Groups.begin(), Groups.end(), [](const auto& g) { return !g.Weak; }));
}

} // namespace

class tst_DuplicateJob : public QObject
{
    Q_OBJECT

private slots:
    void findsTheSeededDuplicatesOfAFile();
    void findsTheSeededDuplicatesOnAServer();
    void aCancelledJobFindsNothing();
    void anEmptyBookHasNoGroups();
};

void tst_DuplicateJob::findsTheSeededDuplicatesOfAFile()
{
    // More contacts than a batch in each half.
    const TestFolder folder;
    const DuplicateBookGenerator::Book made = DuplicateBookGenerator::Make(5000, 7);
    const QString text = QStringLiteral("Provider=SQLite;Data Source=") + folder.CopyShippedDatabase();
    checkFound(made, text);
}

void tst_DuplicateJob::findsTheSeededDuplicatesOnAServer()
{
    const DuplicateBookGenerator::Book made = DuplicateBookGenerator::Make(400, 11);
    checkFound(made, PgTestServer::NewPhoneBook());
}

void tst_DuplicateJob::aCancelledJobFindsNothing()
{
    const TestFolder folder;
    Connection db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + folder.CopyShippedDatabase());
    DuplicateBookGenerator::Write(DuplicateBookGenerator::Make(100, 3), db);
    DuplicateJob job(db.ReaderConnectionText());
    // Cancelling before Run makes Run return false, with no groups and nothing counted as done.
    job.Cancel();
    QVERIFY(!job.Run());
    QVERIFY(job.Groups().empty());
    QCOMPARE(job.Done(), 0);
}

void tst_DuplicateJob::anEmptyBookHasNoGroups()
{
    const TestFolder folder;
    Connection db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + folder.CopyShippedDatabase());
    DuplicateJob job(db.ReaderConnectionText());
    QVERIFY(job.Run());
    QVERIFY(job.Groups().empty());
    // An empty book still completes: Run succeeds and Total is zero.
    QCOMPARE(job.Total(), 0);
}

QTEST_GUILESS_MAIN(tst_DuplicateJob)
#include "tst_DuplicateJob.moc"
