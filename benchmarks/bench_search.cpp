#include "bench_search.h"

#include "bench_support.h"

#include "store/engine/ConnectionParts.h"
#include "store/engine/Schema.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {

// The first screenful of the full list answered from the database, and every
// contact's texts read into memory, as the search is made.
void readIntoMemory(benchmark::State& state, int contacts)
{
    for (auto _ : state) {
        searchOf(contacts);
        state.SetIterationTime(SearchLoads[contacts].ReadMs / 1000);
    }
    state.counters["first_screenful_ms"] = SearchLoads[contacts].FirstScreenfulMs;
    state.counters["read_ms"] = SearchLoads[contacts].ReadMs;
}

// The search statement as a plain SQL text, the value written into it.
QString plainSearchQuery(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QStringList tests;
    for (const Schema::Identifier& column : Schema::SearchedColumns)
        tests << column.Text() + QStringLiteral(" Like '%") + quoted + QStringLiteral("%'");
    return QStringLiteral("Select * From tblPhones where ") + tests.join(QStringLiteral(" or "))
        + QStringLiteral(" Order By Name asc;");
}

// The search of the phone book of that size, timed (timeSearch).
void search(benchmark::State& state, int contacts, QString text)
{
    timeSearch(state, searchOf(contacts), text);
}

// The search statement in the sqlite3 program, timed by the program itself
// after a warm-up run in the same process, rows written to /dev/null.
void searchInSqlite3(benchmark::State& state, int contacts, QString text)
{
    phoneBook(contacts);
    const QByteArray query = plainSearchQuery(text).toUtf8() + '\n';
    const QByteArray script = ".once /dev/null\n" + query + ".timer on\n.once /dev/null\n" + query;
    timeInSqlite3(state, contacts, script);
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// The resident size of a program holding the search, measured in a process
// of its own (--resident), in MiB, with the phone book file's size; the
// growth from the first 1,000 searches to the last of 10,000 shows memory
// that a search leaves behind.
void residentSize(benchmark::State& state, int contacts)
{
    const int searches = 10000;
    for (auto _ : state) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--resident"), QString::number(contacts), QString::number(searches)});
        const QStringList parts = probe.waitForFinished(600000)
            ? QString::fromLatin1(probe.readAllStandardOutput()).simplified().split(QLatin1Char(' '))
            : QStringList();
        if (parts.size() != 6 || parts.first() != QLatin1String("resident")) {
            state.SkipWithError("the program did not measure its size");
            break;
        }
        state.counters["loaded_mb"] = parts.at(1).toDouble() / 1024;
        state.counters["before_mb"] = parts.at(2).toDouble() / 1024;
        state.counters["after_1000_mb"] = parts.at(3).toDouble() / 1024;
        state.counters["after_mb"] = parts.at(4).toDouble() / 1024;
        state.counters["searches"] = parts.at(5).toDouble();
        state.counters["file_mb"] = double(QFileInfo(phoneBookPath(contacts)).size()) / (1024 * 1024);
    }
}

} // namespace

// The resident size of a program that opened the phone book and holds its
// search in memory, before and after a run of searches typed one after
// another. Prints "resident <read into memory KiB> <with the full list KiB>
// <after the first 1,000 searches KiB> <after all KiB> <searches>".
int measureResident(int contacts, int searches)
{
    PhoneBook book;
    book.Open(ConnectionTextFor(phoneBookPath(contacts)));
    ContactSearch engine(book);
    QEventLoop loop;
    QObject::connect(&engine, &ContactSearch::Loaded, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 loaded = residentKiB();
    QElapsedTimer timer;
    timer.start();
    waitFor(engine, engine.ShowAll(), true, timer);
    const qint64 before = residentKiB();
    qint64 afterFirstThousand = before;
    for (int n = 0; n < searches; ++n) {
        const SearchText& typed = SearchTexts.at(n % SearchTexts.size());
        waitFor(engine, engine.Search(typed.text), n % 10 == 9, timer);
        if (n + 1 == 1000)
            afterFirstThousand = residentKiB();
    }
    std::printf("resident %lld %lld %lld %lld %d\n", loaded, before, afterFirstThousand, residentKiB(), searches);
    return 0;
}

void registerSearchBenchmarks(int contacts)
{
    manual(benchmark::RegisterBenchmark(key("ReadIntoMemory", contacts).c_str(), readIntoMemory, contacts), 1);
    for (const SearchText& text : SearchTexts) {
        sampled(benchmark::RegisterBenchmark(key("Search", contacts, text.label).c_str(), search, contacts, text.text),
                contacts >= 1000000 ? 40 : 100);
        manual(benchmark::RegisterBenchmark(key("Search-sqlite3", contacts, text.label).c_str(), searchInSqlite3,
                                            contacts, text.text),
               1);
    }
}

void registerResidentSize(int contacts)
{
    benchmark::RegisterBenchmark(key("ResidentSize", contacts).c_str(), residentSize, contacts)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
