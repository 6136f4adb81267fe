#include "bench_store.h"

#include "ContactOracle.h"
#include "bench_support.h"

#include "backup/BookBackups.h"
#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/UndoList.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <optional>

namespace {

// Walks the rows to their end reading what the contact list shows.
qint64 walkList(Recordset& rs)
{
    qint64 rows = 0;
    while (!rs.EOF()) {
        benchmark::DoNotOptimize(rs.Fields(QStringLiteral("ID")));
        benchmark::DoNotOptimize(rs.Fields(QStringLiteral("Name")));
        rs.MoveNext();
        ++rows;
    }
    return rows;
}

// Times opening a list and walking it to its end, and counts its rows.
template <class OpenList>
void timeList(benchmark::State& state, OpenList open)
{
    qint64 rows = 0;
    for (auto _ : state) {
        Recordset rs;
        open(rs);
        rows = walkList(rs);
    }
    state.counters["rows"] = double(rows);
}

void getAllPhones(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    timeList(state, [&](Recordset& rs) { ClsDataBase().GetAllPhones(rs, connection); });
}

void getAllPhonesByCat(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    const qint64 category = ClsDataBase().GetCatID(QStringLiteral("دوستان"), connection);
    timeList(state, [&](Recordset& rs) { ClsDataBase().GetAllPhonesByCat(rs, category, connection); });
}

const FieldValues BenchFields = {{1, QStringLiteral("021-88776655")},
                                 {2, QStringLiteral("09121234567")},
                                 {3, QStringLiteral("تهران، خيابان آزادي، پلاک ۱۲")},
                                 {4, QStringLiteral("bench@example.com")},
                                 {5, QStringLiteral("021-88776656")}};

// Contacts the save benchmarks added, edited by the edit and removed by the
// delete benchmark.
std::map<int, QList<qint64>> SavedContacts;

// The times of one kind of change: its statements alone, and with the list
// reload that follows.
struct ChangeTimes
{
    std::vector<double> statements;
    std::vector<double> withReload;

    // Counted as statements_mean_ms, statements_p95_ms, mean_ms and p95_ms.
    void count(benchmark::State& state) const
    {
        countSamples(state, "statements_", statements);
        countSamples(state, "", withReload);
    }
};

// Times one change as the main window saves: its statements (the duplicate
// check, the statement), then the list of every contact reloaded (its first
// screenful on screen), which is the iteration's time.
template <class Statements>
void timeChange(benchmark::State& state, ContactSearch& engine, ChangeTimes& times, Statements&& statements)
{
    QElapsedTimer timer;
    timer.start();
    statements();
    times.statements.push_back(elapsedMs(timer));
    waitFor(engine, engine.ShowAll(), false, timer);
    times.withReload.push_back(elapsedMs(timer));
    state.SetIterationTime(times.withReload.back() / 1000);
}

void saveNew(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ClsDataBase data;
    const qint64 category = data.GetCatID(QStringLiteral("دوستان"), connection);
    ChangeTimes times;
    // The book is kept between runs, with the contacts an earlier run saved
    // (and brought back by its undo): each save takes a name no one bears.
    qint64 number = 0;
    const auto freeName = [&] {
        Recordset found;
        QString name;
        do
            name = QStringLiteral("ذخيره آزمايشي %1").arg(++number);
        while (data.CheckFoundName(name, found, connection));
        return name;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = freeName();
        state.ResumeTiming();
        timeChange(state, engine, times, [&] {
            // The name is looked for first, as the editor's save does.
            Recordset found;
            data.CheckFoundName(name, found, connection);
            data.AddContact(category, name, QStringLiteral("توضيح"), BenchFields, connection);
            SavedContacts[contacts] << connection.LastInsertID();
        });
    }
    times.count(state);
}

void saveEdited(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ClsDataBase data;
    qsizetype next = 0;
    ChangeTimes times;
    for (auto _ : state) {
        const QList<qint64>& saved = SavedContacts[contacts];
        if (saved.isEmpty()) {
            state.SkipWithError("no contact to edit");
            break;
        }
        const qint64 id = saved.at(next++ % saved.size());
        timeChange(state, engine, times, [&] {
            const QString name = QStringLiteral("ويرايش آزمايشي %1").arg(next);
            if (!data.CheckFoundContactForEdit(name, id, connection))
                ContactOracle::EditContact(name, id, QStringLiteral("توضيح"), BenchFields, connection);
        });
    }
    times.count(state);
}

void deleteSaved(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ChangeTimes times;
    for (auto _ : state) {
        QList<qint64>& saved = SavedContacts[contacts];
        if (saved.isEmpty()) {
            state.SkipWithError("no contact to delete");
            break;
        }
        timeChange(state, engine, times, [&] { ClsDataBase().DeletePhone(saved.takeLast(), connection); });
    }
    times.count(state);
}

// The deletes of the delete benchmark undone one by one, each until the
// contact is back in the list.
void undoDelete(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ChangeTimes times;
    for (auto _ : state) {
        const std::optional<UndoList::Step> next = UndoList::NextUndo(connection);
        if (!next || next->Kind != QLatin1String("delete")) {
            state.SkipWithError("no delete to undo");
            break;
        }
        timeChange(state, engine, times, [&] { UndoList::Undo(connection); });
    }
    times.count(state);
}

// One contact added per statement on a copy of the 10,000-contact phone book,
// in the journal mode the phone book uses (the engine's default, every change
// synced) or in write-ahead logging with normal syncing.
void addInJournalMode(benchmark::State& state, bool writeAhead)
{
    phoneBook(10000);
    const QString copy = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/journal-mode-copy.db");
    for (const QString& file : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
        QFile::remove(file);
    QFile::copy(phoneBookPath(10000), copy);
    {
        Connection connection;
        connection.Open(ConnectionTextFor(copy));
        if (writeAhead) {
            connection.Execute("PRAGMA journal_mode = WAL");
            connection.Execute("PRAGMA synchronous = NORMAL");
        }
        ClsDataBase data;
        std::vector<double> times;
        int added = 0;
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            data.AddContact(1, QStringLiteral("bench-add %1").arg(++added), QStringLiteral("توضيح"), BenchFields,
                            connection);
            times.push_back(elapsedMs(timer));
        }
        countSamples(state, "", times);
    }
    for (const QString& file : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
        QFile::remove(file);
}

QString exportPath(const char* who, int contacts)
{
    return QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/export-%1-%2.txt").arg(QLatin1String(who)).arg(contacts);
}

// Every contact written to a text file, as the export link does.
void exportContacts(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    const QString path = exportPath("phonebook", contacts);
    std::vector<double> times;
    double cpuMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        const double cpuBefore = processCpuMs();
        timer.start();
        LstExport(path, ContactExport::AllCategories, connection);
        times.push_back(elapsedMs(timer));
        cpuMs += processCpuMs() - cpuBefore;
        state.SetIterationTime(times.back() / 1000);
    }
    countSamples(state, "", times);
    // The CPU of every thread of the export, which the machine's other work
    // does not stretch as it does the time.
    state.counters["cpu_ms"] = cpuMs / double(times.size());
    state.counters["file_mb"] = double(QFileInfo(path).size()) / (1024 * 1024);
    QFile::remove(path);
}

// The same rows written by sqlite3 in its CSV mode, in the engine's own order
// of names (sqlite3 has no Persian collation).
void exportInSqlite3(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    QStringList columns;
    for (const Schema::Identifier& column : ContactExport::Columns)
        columns << column;
    const QString path = exportPath("sqlite3", contacts);
    const QByteArray script = ".timer on\n.headers on\n.mode csv\n.once " + QFile::encodeName(path) + "\nselect "
        + columns.join(QLatin1Char(',')).toUtf8() + " from tblPhones order by name asc;\n";
    timeInSqlite3(state, contacts, script);
    QFile::remove(path);
}

// A checked backup of the phone book, as the program makes one before an
// import, into a folder beside it.
void backupContacts(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    const QString folder = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/backups");
    QDir().mkpath(folder);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString copy = BookBackups(phoneBookPath(contacts)).Into(folder);
        times.push_back(elapsedMs(timer));
        state.SetIterationTime(times.back() / 1000);
        QFile::remove(copy);
    }
    countSamples(state, "", times);
}

// The same copy by sqlite3's own ".backup", the whole run of the program.
void backupInSqlite3(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    const QString copy = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/backup-sqlite3-%1.db").arg(contacts);
    std::vector<double> times;
    for (auto _ : state) {
        QProcess sqlite3;
        QElapsedTimer timer;
        timer.start();
        sqlite3.start(QStringLiteral(SQLITE3_PROGRAM),
                      {phoneBookPath(contacts), QStringLiteral(".backup '%1'").arg(copy)});
        if (!sqlite3.waitForFinished(300000) || sqlite3.exitCode() != 0) {
            state.SkipWithError("sqlite3 could not make the backup");
            break;
        }
        times.push_back(elapsedMs(timer));
        state.SetIterationTime(times.back() / 1000);
        QFile::remove(copy);
    }
    countSamples(state, "", times);
}

} // namespace

void registerStoreBenchmarks(int contacts)
{
    const bool million = contacts >= 1000000;
    manual(benchmark::RegisterBenchmark(key("SaveNew", contacts).c_str(), saveNew, contacts), 40);
    manual(benchmark::RegisterBenchmark(key("SaveEdited", contacts).c_str(), saveEdited, contacts), 40);
    manual(benchmark::RegisterBenchmark(key("Delete", contacts).c_str(), deleteSaved, contacts), 40);
    manual(benchmark::RegisterBenchmark(key("UndoDelete", contacts).c_str(), undoDelete, contacts), 40);
    benchmark::RegisterBenchmark(key("GetAllPhones", contacts).c_str(), getAllPhones, contacts)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(key("GetAllPhonesByCat", contacts).c_str(), getAllPhonesByCat, contacts)
        ->Unit(benchmark::kMillisecond);
    manual(benchmark::RegisterBenchmark(key("Export", contacts).c_str(), exportContacts, contacts), million ? 2 : 3);
    manual(benchmark::RegisterBenchmark(key("Export-sqlite3", contacts).c_str(), exportInSqlite3, contacts),
           million ? 2 : 3);
    manual(benchmark::RegisterBenchmark(key("Backup", contacts).c_str(), backupContacts, contacts), 3);
    manual(benchmark::RegisterBenchmark(key("Backup-sqlite3", contacts).c_str(), backupInSqlite3, contacts), 3);
}

void registerJournalModes()
{
    benchmark::RegisterBenchmark("AddContact/journal-delete-sync-full", addInJournalMode, false)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AddContact/journal-wal-sync-normal", addInJournalMode, true)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);
}
