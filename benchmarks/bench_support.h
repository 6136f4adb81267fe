#pragma once

// What the search, the window and the store benchmarks share: the generated
// phone books and their searches, waiting for a search's answer, the sqlite3
// program, the figures' statistics and the way each benchmark records them as
// counters for the closing table (scripts/bench_table.py).
#include "search/ContactSearch.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SearchText
{
    const char* label;
    QString text;
};

// The texts searched for and typed, and the Backspace that empties the search
// box (every contact listed again).
extern const QList<SearchText> SearchTexts;
extern const SearchText EmptiedText;

QString phoneBookPath(int contacts);

// The open phone books and their searches, closed before the application object goes.
extern std::map<int, std::unique_ptr<PhoneBook>> OpenPhoneBooks;
// The phone book of that size, generated the first time and kept for later runs.
Connection& phoneBook(int contacts);
// The search of that phone book, with every contact's texts in memory.
ContactSearch& searchOf(int contacts);
// What searchOf timed when it made a phone book's search: the first
// screenful of the full list answered from the database and the reading of
// every contact into memory, in ms.
struct SearchLoad
{
    double FirstScreenfulMs = -1;
    double ReadMs = -1;
};
extern std::map<int, SearchLoad> SearchLoads;
// Makes the search of the phone book and times its load into Load: the full
// list's first screenful from the database, every contact read into memory.
std::unique_ptr<ContactSearch> loadSearch(PhoneBook& book, SearchLoad& load);
void closePhoneBooks();

// Milliseconds since the timer started.
double elapsedMs(const QElapsedTimer& timer);
// The CPU time of every thread of the process so far, in ms.
double processCpuMs();
// The wall clock in ns, the same in every process of the machine.
qint64 realtimeNs();

// What the search delivered for one request, timed from Timer's start.
struct Delivery
{
    double FirstMs = -1; // first screenful (or the whole result when it came as fast)
    double WholeMs = -1;
    qsizetype Rows = -1;
};
// Runs the event loop until the search delivers for the ticket its first
// screenful, or with Complete its whole result; gives up after a minute.
Delivery waitFor(ContactSearch& search, quint64 ticket, bool complete, const QElapsedTimer& timer);
// Each iteration times Text from its arrival at the search to its first
// screenful (up to 256 rows in list order, or the whole result when smaller);
// the whole result's time and its rows in the counters whole_ms and rows.
void timeSearch(benchmark::State& state, ContactSearch& search, const QString& text);

// Each iteration runs the script in the sqlite3 program on the phone book and
// records the program's own "Run Time" of the statement it timed.
void timeInSqlite3(benchmark::State& state, int contacts, const QByteArray& script);

double percentile(std::vector<double> values, double share);
double mean(const std::vector<double>& values);
// The 95th percentile, as a statistic of a benchmark's repetitions.
double p95(const std::vector<double>& values);

// "<what>/<contacts>[/<label>]", the name of a benchmark.
std::string key(const char* what, int contacts, const char* label = nullptr);

// Records the samples' mean and 95th percentile as the counters
// "<prefix>mean_ms" and "<prefix>p95_ms"; nothing when there are none.
void countSamples(benchmark::State& state, const std::string& prefix, const std::vector<double>& samples);

// Sets manual timing in ms with a fixed number of iterations.
benchmark::internal::Benchmark* manual(benchmark::internal::Benchmark* b, int iterations);
// Runs the benchmark Times times one iteration each (manual timing in ms), so
// each repetition is one sample in the JSON output; the console shows only
// the statistics, the 95th percentile among them.
benchmark::internal::Benchmark* sampled(benchmark::internal::Benchmark* b, int times);
