// Speed of the data store and the contact search on synthetic phone books of
// 10,000 and 100,000 contacts (and 1,000,000 with --with-1m), with the search
// compared against the search statement in the sqlite3 program on the same
// file. Runs with the error protector initialised, as the program does, so
// every guard's entry and exit hooks are counted.
#include "PhoneBookGenerator.h"

#include "data/ClsDataBase.h"
#include "data/ConnectionParts.h"
#include "data/ContactSearch.h"
#include "errors/vbwProtector.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct SearchText
{
    const char* label;
    QString text;
};

const QList<SearchText> SearchTexts = {
    {"fa-1", QStringLiteral("ر")},       {"digits-1", QStringLiteral("5")},
    {"fa-2", QStringLiteral("رض")},      {"digits-2", QStringLiteral("09")},
    {"fa-3", QStringLiteral("علي")},     {"digits-3", QStringLiteral("123")},
    {"fa-5", QStringLiteral("رضايي")},   {"digits-5", QStringLiteral("12345")},
    {"fa-typed-3", QStringLiteral("علی")}, {"fa-digits-4", QStringLiteral("۰۹۱۲")},
    {"no-match-5", QStringLiteral("ژژژژژ")},
};

QString phoneBookPath(int contacts)
{
    return QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/phonebook-%1.db").arg(contacts);
}

// The open phone books and their searches, closed before the application object goes.
std::map<int, std::shared_ptr<Connection>> OpenPhoneBooks;
std::map<int, std::unique_ptr<ContactSearch>> Searches;

// The phone book of that size, generated the first time and kept for later runs.
Connection& phoneBook(int contacts)
{
    auto& connection = OpenPhoneBooks[contacts];
    if (!connection) {
        const QString path = phoneBookPath(contacts);
        const QFileInfo shipped(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE));
        if (!QFileInfo(path).exists() || QFileInfo(path).lastModified() < shipped.lastModified()) {
            std::fprintf(stderr, "Generating a phone book of %d contacts...\n", contacts);
            QDir().mkpath(QStringLiteral(PHONEBOOK_BENCH_DATA_DIR));
            GeneratePhoneBook(shipped.filePath(), path, contacts);
        }
        connection = std::make_shared<Connection>();
        connection->Open(ConnectionTextFor(path));
    }
    return *connection;
}

// Milliseconds since the timer started.
double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// What the search delivered for one request, timed from Timer's start.
struct Delivery
{
    double FirstMs = -1; // first screenful (or the whole result when it came as fast)
    double WholeMs = -1;
    qsizetype Rows = -1;
};

// Runs the event loop until the search delivers for the ticket its first
// screenful, or with Complete its whole result; gives up after a minute.
Delivery waitFor(ContactSearch& search, quint64 ticket, bool complete, const QElapsedTimer& timer)
{
    Delivery delivery;
    QEventLoop loop;
    const auto connection = QObject::connect(&search, &ContactSearch::Found, &loop,
                                             [&](quint64 found, const ContactHits& hits, bool whole) {
                                                 if (found != ticket)
                                                     return;
                                                 const double now = double(timer.nsecsElapsed()) / 1e6;
                                                 if (delivery.FirstMs < 0)
                                                     delivery.FirstMs = now;
                                                 if (whole) {
                                                     delivery.WholeMs = now;
                                                     delivery.Rows = hits.Count();
                                                 }
                                                 if (whole || !complete)
                                                     loop.quit();
                                             });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return delivery;
}

// Figures kept for the closing table, by name.
std::map<std::string, std::vector<double>> Samples;
std::map<std::string, double> Figures;

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size() - 1) + 0.5));
    return values[at];
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

std::string key(const char* what, int contacts, const char* label = nullptr)
{
    std::string text = std::string(what) + '/' + std::to_string(contacts);
    return label ? text + '/' + label : text;
}

// The search of that phone book, with every contact's texts in memory. The
// first time also times the first screenful of the full list answered from
// the database, and the reading of every contact into memory.
ContactSearch& searchOf(int contacts)
{
    auto& search = Searches[contacts];
    if (!search) {
        phoneBook(contacts);
        QElapsedTimer timer;
        timer.start();
        search = std::make_unique<ContactSearch>(OpenPhoneBooks[contacts]);
        QEventLoop loop;
        QObject::connect(search.get(), &ContactSearch::Loaded, &loop, &QEventLoop::quit);
        const quint64 ticket = search->ShowAll();
        Figures[key("list-first-screenful-from-database", contacts)] = waitFor(*search, ticket, false, timer).FirstMs;
        if (!search->InMemory())
            loop.exec();
        Figures[key("read-into-memory", contacts)] = elapsedMs(timer);
    }
    return *search;
}

// The search statement as a plain SQL text, the value written into it.
QString plainSearchQuery(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QStringList columns{QStringLiteral("Name")};
    for (int n = 1; n <= 20; ++n)
        columns << QStringLiteral("Field%1").arg(n);
    columns << QStringLiteral("Description");
    QStringList tests;
    for (const QString& column : columns)
        tests << column + QStringLiteral(" Like '%") + quoted + QStringLiteral("%'");
    return QStringLiteral("Select * From tblPhones where ") + tests.join(QStringLiteral(" or "))
        + QStringLiteral(" Order By Name asc;");
}

// From the search text's arrival to its first screenful delivered (up to
// 256 rows in list order, or the whole result when smaller).
void search(benchmark::State& state, int contacts, QString text, std::string label)
{
    ContactSearch& engine = searchOf(contacts);
    std::vector<double>& firsts = Samples[key("search", contacts, label.c_str())];
    std::vector<double>& wholes = Samples[key("search-complete", contacts, label.c_str())];
    qsizetype rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Delivery delivery = waitFor(engine, engine.Search(text), true, timer);
        rows = delivery.Rows;
        firsts.push_back(delivery.FirstMs);
        wholes.push_back(delivery.WholeMs);
        state.SetIterationTime(delivery.FirstMs / 1000);
    }
    Figures[key("search-rows", contacts, label.c_str())] = double(rows);
    state.counters["rows"] = double(rows);
}

// The search statement in the sqlite3 program, timed by the program itself
// (its own "Run Time") after a warm-up run in the same process, rows written
// to /dev/null.
void searchInSqlite3(benchmark::State& state, int contacts, QString text, std::string label)
{
    phoneBook(contacts);
    const QByteArray query = plainSearchQuery(text).toUtf8() + '\n';
    const QByteArray script = ".once /dev/null\n" + query + ".timer on\n.once /dev/null\n" + query;
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto _ : state) {
        QProcess sqlite3;
        sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-bail"), phoneBookPath(contacts)});
        sqlite3.write(script);
        sqlite3.closeWriteChannel();
        const QRegularExpressionMatch match = sqlite3.waitForFinished(300000)
            ? runTime.match(QString::fromUtf8(sqlite3.readAllStandardOutput()))
            : QRegularExpressionMatch();
        if (!match.hasMatch()) {
            sqlite3.kill();
            state.SkipWithError("sqlite3 gave no run time");
            break;
        }
        const double seconds = match.captured(1).toDouble();
        Samples[key("sqlite3", contacts, label.c_str())].push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
}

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

// What saving a contact costs, as the main window saves: the duplicate
// check, the statement, then the list of every contact reloaded (its first
// screenful on screen).
void reloadList(ContactSearch& engine, const QElapsedTimer& timer)
{
    waitFor(engine, engine.ShowAll(), false, timer);
}

void saveNew(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ClsDataBase data;
    const qint64 category = data.GetCatID(QStringLiteral("دوستان"), connection);
    std::vector<double>& times = Samples[key("save-new", contacts)];
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString name = QStringLiteral("ذخيره آزمايشي %1").arg(SavedContacts[contacts].size() + 1);
        Recordset found;
        if (!data.CheckFoundName(name, found, connection)) {
            data.AddContact(category, name, QStringLiteral("توضيح"), BenchFields, connection);
            SavedContacts[contacts] << connection.LastInsertID();
        }
        Samples[key("save-new-statements", contacts)].push_back(elapsedMs(timer));
        reloadList(engine, timer);
        times.push_back(elapsedMs(timer));
        state.SetIterationTime(times.back() / 1000);
    }
}

void saveEdited(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ClsDataBase data;
    std::vector<double>& times = Samples[key("save-edited", contacts)];
    qsizetype next = 0;
    for (auto _ : state) {
        const QList<qint64>& saved = SavedContacts[contacts];
        if (saved.isEmpty()) {
            state.SkipWithError("no contact to edit");
            break;
        }
        const qint64 id = saved.at(next++ % saved.size());
        QElapsedTimer timer;
        timer.start();
        const QString name = QStringLiteral("ويرايش آزمايشي %1").arg(next);
        if (!data.CheckFoundContactForEdit(name, id, connection))
            data.EditContact(name, id, QStringLiteral("توضيح"), BenchFields, connection);
        Samples[key("save-edited-statements", contacts)].push_back(elapsedMs(timer));
        reloadList(engine, timer);
        times.push_back(elapsedMs(timer));
        state.SetIterationTime(times.back() / 1000);
    }
}

void deleteSaved(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    std::vector<double>& times = Samples[key("delete", contacts)];
    for (auto _ : state) {
        QList<qint64>& saved = SavedContacts[contacts];
        if (saved.isEmpty()) {
            state.SkipWithError("no contact to delete");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        ClsDataBase().DeletePhone(saved.takeLast(), connection);
        Samples[key("delete-statements", contacts)].push_back(elapsedMs(timer));
        reloadList(engine, timer);
        times.push_back(elapsedMs(timer));
        state.SetIterationTime(times.back() / 1000);
    }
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
            connection.Execute(QStringLiteral("PRAGMA journal_mode = WAL"));
            connection.Execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        }
        ClsDataBase data;
        std::vector<double>& times = Samples[writeAhead ? "add-wal" : "add-journal"];
        int added = 0;
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            data.AddContact(1, QStringLiteral("bench-add %1").arg(++added), QStringLiteral("توضيح"), BenchFields,
                            connection);
            times.push_back(elapsedMs(timer));
        }
    }
    for (const QString& file : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
        QFile::remove(file);
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// Run as a separate process (--resident <contacts>): the resident size of a
// program that opened the phone book and holds its search in memory, before
// and after a run of searches typed one after another. Prints
// "resident <read into memory KiB> <with the full list KiB> <after KiB> <searches>".
int measureResident(int contacts, int searches)
{
    const auto connection = std::make_shared<Connection>();
    connection->Open(ConnectionTextFor(phoneBookPath(contacts)));
    ContactSearch engine(connection);
    QEventLoop loop;
    QObject::connect(&engine, &ContactSearch::Loaded, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 loaded = residentKiB();
    QElapsedTimer timer;
    timer.start();
    waitFor(engine, engine.ShowAll(), true, timer);
    const qint64 before = residentKiB();
    for (int n = 0; n < searches; ++n) {
        const SearchText& typed = SearchTexts.at(n % SearchTexts.size());
        waitFor(engine, engine.Search(typed.text), n % 10 == 9, timer);
    }
    std::printf("resident %lld %lld %lld %d\n", loaded, before, residentKiB(), searches);
    return 0;
}

void residentSize(int contacts)
{
    const int searches = contacts <= 100000 ? 10000 : 2000;
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--resident"), QString::number(contacts), QString::number(searches)});
    if (!probe.waitForFinished(600000))
        return;
    const QStringList parts = QString::fromLatin1(probe.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (parts.size() != 5 || parts.first() != QLatin1String("resident"))
        return;
    Figures[key("resident-loaded-mb", contacts)] = parts.at(1).toDouble() / 1024;
    Figures[key("resident-before-mb", contacts)] = parts.at(2).toDouble() / 1024;
    Figures[key("resident-after-mb", contacts)] = parts.at(3).toDouble() / 1024;
    Figures[key("resident-searches", contacts)] = parts.at(4).toDouble();
    Figures[key("file-mb", contacts)] = double(QFileInfo(phoneBookPath(contacts)).size()) / (1024 * 1024);
}

double figure(const std::string& name)
{
    const auto found = Figures.find(name);
    return found == Figures.end() ? -1 : found->second;
}

std::string summaryValue(double value, const char* format = "%.2f")
{
    if (value < 0)
        return "na";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printTable(const QList<int>& sizes)
{
    std::printf("\nContact search: from the text to its first screenful (up to 256 rows in list order), "
                "against the search statement in sqlite3 on the same file\n");
    std::printf("%-9s %-12s %9s %9s %9s %11s %11s %9s  %s\n", "contacts", "search", "rows", "mean ms", "p95 ms",
                "whole ms", "sqlite3 ms", "ratio", "text");
    for (int contacts : sizes) {
        std::vector<double> all;
        for (const SearchText& text : SearchTexts) {
            const std::vector<double>& firsts = Samples[key("search", contacts, text.label)];
            const std::vector<double>& theirs = Samples[key("sqlite3", contacts, text.label)];
            if (firsts.empty())
                continue;
            all.insert(all.end(), firsts.begin(), firsts.end());
            const double p95 = percentile(firsts, 0.95);
            const double sqlite3 = theirs.empty() ? -1 : mean(theirs);
            const double ratio = sqlite3 > 0 && p95 > 0 ? sqlite3 / p95 : -1;
            std::printf("%-9d %-12s %9.0f %9.3f %9.3f %11.2f %11s %9s  %s\n", contacts, text.label,
                        figure(key("search-rows", contacts, text.label)), mean(firsts), p95,
                        mean(Samples[key("search-complete", contacts, text.label)]),
                        summaryValue(sqlite3).c_str(), summaryValue(ratio, "%.0fx").c_str(),
                        text.text.toUtf8().constData());
            if (ratio > 0) {
                const std::string worst = key("search-ratio-worst", contacts);
                if (figure(worst) < 0 || ratio < figure(worst))
                    Figures[worst] = ratio;
            }
        }
        Figures[key("search-p95", contacts)] = all.empty() ? -1 : percentile(all, 0.95);
        std::printf("%-9d %-12s %9s %9s %9.3f %11s %11s %9s  (worst ratio)\n", contacts, "all texts", "", "",
                    figure(key("search-p95", contacts)), "", "", summaryValue(figure(key("search-ratio-worst", contacts)), "%.0fx").c_str());
    }

    std::printf("\nChanges and memory\n");
    std::printf("%-9s %-44s %12s %12s\n", "contacts", "what", "mean", "p95");
    for (int contacts : sizes) {
        const auto row = [&](const char* what, const std::string& name) {
            const std::vector<double>& values = Samples[name];
            if (!values.empty())
                std::printf("%-9d %-44s %9.2f ms %9.2f ms\n", contacts, what, mean(values), percentile(values, 0.95));
        };
        const auto single = [&](const char* what, const std::string& name, const char* unit) {
            if (figure(name) >= 0)
                std::printf("%-9d %-44s %9.2f %s\n", contacts, what, figure(name), unit);
        };
        single("full list, first screenful from the database", key("list-first-screenful-from-database", contacts), "ms");
        single("every contact's texts read into memory", key("read-into-memory", contacts), "ms");
        row("save new contact + list reload", key("save-new", contacts));
        row("  of which the statements", key("save-new-statements", contacts));
        row("save edited contact + list reload", key("save-edited", contacts));
        row("  of which the statements", key("save-edited-statements", contacts));
        row("delete contact + list reload", key("delete", contacts));
        row("  of which the statements", key("delete-statements", contacts));
        single("database file", key("file-mb", contacts), "MB");
        single("resident size, every contact read into memory", key("resident-loaded-mb", contacts), "MB");
        single("resident size, with the full list shown", key("resident-before-mb", contacts), "MB");
        single("resident size after the searches below", key("resident-after-mb", contacts), "MB");
        single("searches typed one after another", key("resident-searches", contacts), "");
        std::vector<double> saves;
        for (const char* what : {"save-new", "save-edited", "delete"}) {
            const std::vector<double>& values = Samples[key(what, contacts)];
            saves.insert(saves.end(), values.begin(), values.end());
        }
        if (!saves.empty())
            Figures[key("save-p95", contacts)] = percentile(saves, 0.95);
        if (figure(key("resident-after-mb", contacts)) > 0 && figure(key("file-mb", contacts)) > 0)
            Figures[key("resident-ratio", contacts)] =
                figure(key("resident-after-mb", contacts)) / figure(key("file-mb", contacts));
    }

    std::printf("\nOne contact added per statement, 10000 contacts: %.3f ms mean, %.3f ms p95 as shipped "
                "(rollback journal, full sync); %.3f ms mean, %.3f ms p95 in write-ahead logging with normal sync\n",
                mean(Samples["add-journal"]), percentile(Samples["add-journal"], 0.95), mean(Samples["add-wal"]),
                percentile(Samples["add-wal"], 0.95));

    std::printf("\nSUMMARY search_p95_100k_ms=%s search_p95_1m_ms=%s search_ratio_1m=%s open_1m_ms=na "
                "save_1m_ms=%s export_ratio_1m=na rss_ratio_1m=%s idle_cpu_pct=na\n",
                summaryValue(figure(key("search-p95", 100000)), "%.3f").c_str(),
                summaryValue(figure(key("search-p95", 1000000)), "%.3f").c_str(),
                summaryValue(figure(key("search-ratio-worst", 1000000)), "%.0f").c_str(),
                summaryValue(figure(key("save-p95", 1000000))).c_str(),
                summaryValue(figure(key("resident-ratio", 1000000))).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vbwProtector::vbwInitializeProtector();
    if (argc == 4 && std::strcmp(argv[1], "--resident") == 0)
        return measureResident(std::atoi(argv[2]), std::atoi(argv[3]));

    QList<int> sizes{10000, 100000};
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with-1m") == 0)
            sizes << 1000000;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    for (int contacts : sizes) {
        for (const SearchText& text : SearchTexts) {
            benchmark::RegisterBenchmark(key("Search", contacts, text.label).c_str(), search, contacts, text.text,
                                         std::string(text.label))
                ->UseManualTime()
                ->Iterations(contacts >= 1000000 ? 40 : 100)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(key("Search-sqlite3", contacts, text.label).c_str(), searchInSqlite3,
                                         contacts, text.text, std::string(text.label))
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(key("SaveNew", contacts).c_str(), saveNew, contacts)
            ->UseManualTime()
            ->Iterations(40)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("SaveEdited", contacts).c_str(), saveEdited, contacts)
            ->UseManualTime()
            ->Iterations(40)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("Delete", contacts).c_str(), deleteSaved, contacts)
            ->UseManualTime()
            ->Iterations(40)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("GetAllPhones", contacts).c_str(), getAllPhones, contacts)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("GetAllPhonesByCat", contacts).c_str(), getAllPhonesByCat, contacts)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::RegisterBenchmark("AddContact/journal-delete-sync-full", addInJournalMode, false)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AddContact/journal-wal-sync-normal", addInJournalMode, true)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);

    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Searches.clear();
    OpenPhoneBooks.clear();
    for (int contacts : sizes)
        if (!Samples[key("search", contacts, SearchTexts.first().label)].empty())
            residentSize(contacts);
    printTable(sizes);
    return 0;
}
