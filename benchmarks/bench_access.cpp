// Converting an Access phone book of the old program (the 100,000-contact
// book written by the tests' Access writer, kept in build/benchmarks/phonebooks/)
// into a new phone book: reading through libmdb in its child process,
// writing the SQLite file and the report.

#include "AccessBookWriter.h"

#include "formats/access/AccessConversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Returns the cached Access book for this count, writing it only when absent.
QString accessBook(int contacts)
{
    const QString folder = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/access-%1.mdb").arg(contacts);
    if (QFile::exists(path))
        return path;
    AccessBookWriter::Book book;
    book.Categories = {{1, QStringLiteral("خانواده")}, {2, QStringLiteral("دوستان")}, {3, QStringLiteral("همکاران")}};
    book.Fields = AccessBookWriter::SeedFields();
    for (int i = 1; i <= contacts; ++i) {
        // Category 1 + i % 3 cycles over the three categories: i = 1 gives 2, i = 3 gives 1.
        AccessBookWriter::Contact contact{i, QStringLiteral("مخاطب %1 کريمي").arg(i), {}, {}, 1 + i % 3};
        // Numbers are zero-padded from i: i = 42 gives "021-00000042" and mobile "09120000042".
        contact.Fields[0] = QStringLiteral("021-%1").arg(i, 8, 10, QLatin1Char('0'));
        contact.Fields[1] = QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'));
        contact.Fields[2] = QStringLiteral("تهران، خيابان وليعصر، کوچه %1").arg(i % 97);
        // Every fifth contact gets a two-line description with CRLF line ends.
        if (i % 5 == 0)
            contact.Description = QStringLiteral("يادداشت\r\nدو سطري %1").arg(i);
        book.Contacts << contact;
    }
    // Written under a temporary name and then renamed, so an interrupted write never leaves a
    // partial file that the exists check would accept.
    AccessBookWriter::WriteFile(path + QStringLiteral(".new"), book);
    QFile::rename(path + QStringLiteral(".new"), path);
    return path;
}

void BM_ConvertAccessBook(benchmark::State& state)
{
    const QString mdb = accessBook(int(state.range(0)));
    for (auto _ : state) {
        // Only the creation of the fresh folder is kept out of the timing; each conversion writes
        // into an empty folder.
        state.PauseTiming();
        QTemporaryDir folder;
        state.ResumeTiming();
        const AccessConversion::Counts counts = AccessConversion::Convert(mdb, folder.filePath(QStringLiteral("DataB.db")));
        // A count differing from the book's size marks the run as failed.
        if (counts.Written != state.range(0))
            state.SkipWithError("contacts were lost");
    }
    // Contacts times iterations, divided by the elapsed time, gives contacts per second.
    state.counters["contacts/s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time includes the child process's reading, which this process's CPU time would miss.
BENCHMARK(BM_ConvertAccessBook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
