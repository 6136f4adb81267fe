/*
 * Keeps one generated database file per phone-book size, opened as a PhoneBook, and one
 * ContactSearch loaded over it. Both are made on first request and kept in file-scope maps until
 * closePhoneBooks clears the searches and then the books. The timing helpers run a nested Qt event
 * loop until the search answers a given ticket, or run a script through the sqlite3 program and
 * read the run time it reports. The statistics turn each list of samples into a mean and a
 * nearest-rank percentile, stored as benchmark counters.
 */
#include "bench_support.h"

#include "PhoneBookGenerator.h"

#include "search/ContactCache.h"
#include "store/engine/ConnectionParts.h"

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

// Each label becomes the last part of a benchmark name through key(), so the labels must stay
// distinct.
const QList<SearchText> SearchTexts = {
    {"fa-1", QStringLiteral("ر")},       {"digits-1", QStringLiteral("5")},
    {"fa-2", QStringLiteral("رض")},      {"digits-2", QStringLiteral("09")},
    {"fa-3", QStringLiteral("علي")},     {"digits-3", QStringLiteral("123")},
    {"fa-5", QStringLiteral("رضايي")},   {"digits-5", QStringLiteral("12345")},
    {"fa-typed-3", QStringLiteral("علی")}, {"fa-digits-4", QStringLiteral("۰۹۱۲")},
    {"no-match-5", QStringLiteral("ژژژژژ")},
    {"number-spaced", QStringLiteral("0912 3")}, {"number-fa-dashed", QStringLiteral("۰۲۱-۸۸")},
    {"number-country-code", QStringLiteral("+98 912")}, {"number-whole", QStringLiteral("09123456789")},
};

// A null text; the window benchmarks read it as Backspace after a first letter.
const SearchText EmptiedText = {"backspace-to-empty", QString()};

QString phoneBookPath(int contacts)
{
    // The data-directory macro is a string literal joined at compile time, so 10000 contacts gives
    // ".../phonebook-10000.db".
    return QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/phonebook-%1.db").arg(contacts);
}

// Keyed by contact count; the searches in Searches are made over these books, which is why
// closePhoneBooks clears Searches first.
std::map<int, std::unique_ptr<PhoneBook>> OpenPhoneBooks;
std::map<int, SearchLoad> SearchLoads;

namespace {
std::map<int, std::unique_ptr<ContactSearch>> Searches;
}

Connection& phoneBook(int contacts)
{
    // operator[] inserts an empty pointer on first use, and the null check below fills it.
    auto& book = OpenPhoneBooks[contacts];
    if (!book) {
        const QString path = phoneBookPath(contacts);
        const QFileInfo shipped(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE));
        // A file that is missing or older than the shipped database is generated again, so
        // changing the shipped database rebuilds each size on its next use.
        if (!QFileInfo(path).exists() || QFileInfo(path).lastModified() < shipped.lastModified()) {
            std::fprintf(stderr, "Generating a phone book of %d contacts...\n", contacts);
            QDir().mkpath(QStringLiteral(PHONEBOOK_BENCH_DATA_DIR));
            GeneratePhoneBook(shipped.filePath(), path, contacts);
        }
        book = std::make_unique<PhoneBook>();
        book->Open(ConnectionTextFor(path));
    }
    return book->Xcon();
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed apart for user plus system time; 1 s and 250000 µs give
    // 1250 ms.
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

qint64 realtimeNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Delivery waitFor(ContactSearch& search, quint64 ticket, bool complete, const QElapsedTimer& timer)
{
    Delivery delivery;
    QEventLoop loop;
    const auto connection = QObject::connect(&search, &ContactSearch::Found, &loop,
                                             [&](quint64 found, const ContactHits& hits, bool whole) {
                                                 // Answers to other tickets, from earlier requests
                                                 // still delivering, are ignored.
                                                 if (found != ticket)
                                                     return;
                                                 const double now = double(timer.nsecsElapsed()) / 1e6;
                                                 if (delivery.FirstMs < 0)
                                                     delivery.FirstMs = now;
                                                 if (whole) {
                                                     delivery.WholeMs = now;
                                                     delivery.Rows = hits.Count();
                                                 }
                                                 // Without Complete the first delivery ends the wait.
                                                 // On timeout the fields keep their -1.
                                                 if (whole || !complete)
                                                     loop.quit();
                                             });
    // A timer of its own, gone with the wait: a single-shot timer would live
    // on for its minute after every wait and count as the program's memory.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(60000);
    loop.exec();
    // The lambda holds locals by reference, so it is cut off before they go out of scope.
    QObject::disconnect(connection);
    return delivery;
}

std::unique_ptr<ContactSearch> loadSearch(PhoneBook& book, SearchLoad& load)
{
    QElapsedTimer timer;
    timer.start();
    auto search = std::make_unique<ContactSearch>(book);
    QEventLoop loop;
    QObject::connect(search.get(), &ContactSearch::Loaded, &loop, &QEventLoop::quit);
    // Loaded is connected before ShowAll so that no emission is missed.
    const quint64 ticket = search->ShowAll();
    load.FirstScreenfulMs = waitFor(*search, ticket, false, timer).FirstMs;
    // A Loaded that arrives during waitFor's loop cannot end this loop before it starts, so
    // InMemory is checked instead.
    if (!search->InMemory())
        loop.exec();
    // Counted from before the search was made, so ReadMs includes the first screenful.
    load.ReadMs = elapsedMs(timer);
    return search;
}

ContactSearch& searchOf(int contacts)
{
    auto& search = Searches[contacts];
    if (!search) {
        // Makes sure the file and the book exist before OpenPhoneBooks is read below.
        phoneBook(contacts);
        // The texts are read from the database, as at a first start (the
        // SearchReady rows time the start with the search's cache file); the
        // cache the search then writes is left to finish before the next
        // benchmark, which it would slow down.
        const QString cache = ContactCache::PathFor(phoneBookPath(contacts));
        // Without the cache file, the texts are read from the database.
        QFile::remove(cache);
        search = loadSearch(*OpenPhoneBooks[contacts], SearchLoads[contacts]);
        QEventLoop loop;
        QObject::connect(search.get(), &ContactSearch::CacheSaved, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // If the cache is already written, CacheSaved has already fired and waiting would only run
        // out the minute.
        if (!QFile::exists(cache))
            loop.exec();
    }
    return *search;
}

void closePhoneBooks()
{
    Searches.clear();
    OpenPhoneBooks.clear();
}

namespace {
// The sqlite3 program's own run time of the statement it timed, in
// milliseconds, or -1.
double runInSqlite3(int contacts, const QByteArray& script)
{
    // The script must turn sqlite3's timer on; only the first "Run Time" line is read. "Run Time:
    // real 0.042" gives 42 ms.
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    QProcess sqlite3;
    // -bail stops at the first error, so a failing script prints no run time and the call returns
    // -1.
    sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-bail"), phoneBookPath(contacts)});
    sqlite3.write(script);
    sqlite3.closeWriteChannel();
    const QRegularExpressionMatch match = sqlite3.waitForFinished(300000)
        ? runTime.match(QString::fromUtf8(sqlite3.readAllStandardOutput()))
        : QRegularExpressionMatch();
    // On timeout or no match, the process is killed and waited for, so no sqlite3 outlives the
    // call.
    if (!match.hasMatch()) {
        sqlite3.kill();
        sqlite3.waitForFinished();
        return -1;
    }
    return match.captured(1).toDouble() * 1000;
}
} // namespace

void timeInSqlite3(benchmark::State& state, int contacts, const QByteArray& script)
{
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = runInSqlite3(contacts, script);
        // The first failure stops the iterations; the times already gathered are still counted
        // below.
        if (ms < 0) {
            state.SkipWithError("sqlite3 gave no run time");
            break;
        }
        times.push_back(ms);
        // Manual time is in seconds, hence the division.
        state.SetIterationTime(ms / 1000);
    }
    countSamples(state, "", times);
}

// The same rule as scripts/bench_table.py's: the value at the nearest rank.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: for 20 values at 0.95, 0.95*19+0.5 = 18.55 gives index 18. min keeps a share
    // above 1 in range. The values are a copy, so sorting leaves the caller's order alone.
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size() - 1) + 0.5));
    return values[at];
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    // Empty input gives 0 instead of dividing by zero.
    return values.empty() ? 0 : sum / double(values.size());
}

double p95(const std::vector<double>& values)
{
    return percentile(values, 0.95);
}

std::string key(const char* what, int contacts, const char* label)
{
    std::string text = std::string(what) + '/' + std::to_string(contacts);
    // key("Save", 1000, "fa-1") gives "Save/1000/fa-1".
    return label ? text + '/' + label : text;
}

void countSamples(benchmark::State& state, const std::string& prefix, const std::vector<double>& samples)
{
    if (samples.empty())
        return;
    state.counters[prefix + "mean_ms"] = mean(samples);
    state.counters[prefix + "p95_ms"] = p95(samples);
}

benchmark::internal::Benchmark* manual(benchmark::internal::Benchmark* b, int iterations)
{
    // With manual time, only SetIterationTime counts toward the reported time.
    return b->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
}

benchmark::internal::Benchmark* sampled(benchmark::internal::Benchmark* b, int times)
{
    // Each repetition is one iteration, so p95 is taken over single samples.
    return manual(b, 1)->Repetitions(times)->DisplayAggregatesOnly()->ComputeStatistics("p95", p95);
}

void timeSearch(benchmark::State& state, ContactSearch& search, const QString& text)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Delivery delivery = waitFor(search, search.Search(text), true, timer);
        // The iteration's time is the first screenful; the counters are overwritten each
        // iteration, so they hold the last one.
        state.SetIterationTime(delivery.FirstMs / 1000);
        state.counters["whole_ms"] = delivery.WholeMs;
        state.counters["rows"] = double(delivery.Rows);
    }
    state.SetLabel(text.toStdString());
}
