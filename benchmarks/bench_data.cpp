// Speed of the data store on synthetic phone books of 10,000 and 100,000
// contacts (and 1,000,000 with --with-1m), with the search compared against
// the same query in the sqlite3 program on the same file, and the export of
// the larger phone books against sqlite3 writing the same rows as CSV.
#include "PhoneBookGenerator.h"

#include "data/ClsDataBase.h"
#include "data/ConnectionParts.h"
#include "data/ContactExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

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
    {"no-match-5", QStringLiteral("ژژژژژ")},
};

QString phoneBookPath(int contacts)
{
    return QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/phonebook-%1.db").arg(contacts);
}

// The open phone books, closed before the application object goes.
std::map<std::pair<int, bool>, std::unique_ptr<Connection>> OpenPhoneBooks;

// The phone book of that size, generated the first time and kept for later
// runs. A mapped connection reads the file through a memory map of up to
// 1 GiB, as the program once did, to show what the map would gain.
Connection& phoneBook(int contacts, bool mapped = false)
{
    auto& connection = OpenPhoneBooks[{contacts, mapped}];
    if (!connection) {
        const QString path = phoneBookPath(contacts);
        const QFileInfo shipped(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE));
        if (!QFileInfo(path).exists() || QFileInfo(path).lastModified() < shipped.lastModified()) {
            std::fprintf(stderr, "Generating a phone book of %d contacts...\n", contacts);
            QDir().mkpath(QStringLiteral(PHONEBOOK_BENCH_DATA_DIR));
            GeneratePhoneBook(shipped.filePath(), path, contacts);
        }
        connection = std::make_unique<Connection>();
        connection->Open(ConnectionTextFor(path));
        if (mapped)
            connection->Execute(QStringLiteral("PRAGMA mmap_size = 1073741824"));
    }
    return *connection;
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

// The search as a plain SQL text, the value written into it.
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

void searchName(benchmark::State& state, int contacts, QString text, bool mapped)
{
    Connection& connection = phoneBook(contacts, mapped);
    timeList(state, [&](Recordset& rs) { ClsDataBase().SearchName(text, rs, connection); });
}

// Runs the script in the sqlite3 program on the phone book, timed by the
// program itself (its own "Run Time").
void timeInSqlite3(benchmark::State& state, int contacts, const QByteArray& commands)
{
    phoneBook(contacts);
    const QByteArray script = ".timer on\n" + commands;
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto _ : state) {
        QProcess sqlite3;
        sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-bail"), phoneBookPath(contacts)});
        sqlite3.write(script);
        sqlite3.closeWriteChannel();
        const QRegularExpressionMatch match = sqlite3.waitForFinished(120000)
            ? runTime.match(QString::fromUtf8(sqlite3.readAllStandardOutput()))
            : QRegularExpressionMatch();
        if (!match.hasMatch()) {
            sqlite3.kill();
            state.SkipWithError("sqlite3 gave no run time");
            break;
        }
        state.SetIterationTime(match.captured(1).toDouble());
    }
}

// The same search in the sqlite3 program, rows written to /dev/null.
void searchNameInSqlite3(benchmark::State& state, int contacts, QString text)
{
    timeInSqlite3(state, contacts, ".once /dev/null\n" + plainSearchQuery(text).toUtf8() + '\n');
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
    for (auto _ : state)
        LstExport(path, ContactExport::AllCategories, connection);
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// The same rows in the same order written by sqlite3 in its CSV mode.
void exportInSqlite3(benchmark::State& state, int contacts)
{
    QStringList columns{QStringLiteral("ID"), QStringLiteral("Name")};
    for (int n = 1; n <= 20; ++n)
        columns << QStringLiteral("Field%1").arg(n);
    columns << QStringLiteral("Description") << QStringLiteral("CatID");
    const QString path = exportPath("sqlite3", contacts);
    timeInSqlite3(state, contacts,
                  ".headers on\n.mode csv\n.once " + QFile::encodeName(path) + "\nselect "
                      + columns.join(QLatin1Char(',')).toUtf8() + " from tblPhones order by name asc;\n");
    state.counters["bytes"] = double(QFileInfo(path).size());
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

void addContact(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ClsDataBase data;
    int added = 0;
    for (auto _ : state)
        data.AddContact(1, QStringLiteral("bench-add %1").arg(++added), QStringLiteral("توضيح"), BenchFields,
                        connection);
    connection.Execute(QStringLiteral("DELETE FROM tblPhones WHERE Name LIKE 'bench-add %'"));
}

void editContact(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ClsDataBase data;
    const qint64 id = contacts / 2;
    Recordset before;
    data.GetNameInfo(id, before, connection);
    FieldValues original;
    for (const auto& field : BenchFields)
        original << QPair<int, QString>(field.first, before.Fields(QStringLiteral("Field%1").arg(field.first)).toString());
    const QString name = before.Fields(QStringLiteral("Name")).toString();
    const QString desc = before.Fields(QStringLiteral("Description")).toString();
    int edits = 0;
    for (auto _ : state)
        data.EditContact(name + QStringLiteral(" ویرایش %1").arg(++edits), id, desc, BenchFields, connection);
    data.EditContact(name, id, desc, original, connection);
}

// Keeps the mean time of every run, to set the two searches side by side.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

std::string name(const char* what, int contacts, const char* label = nullptr)
{
    std::string text = std::string(what) + '/' + std::to_string(contacts);
    return label ? text + '/' + label : text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
        for (const SearchText& search : SearchTexts) {
            benchmark::RegisterBenchmark(name("SearchName", contacts, search.label).c_str(), searchName, contacts,
                                         search.text, false)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(name("SearchName-mapped", contacts, search.label).c_str(), searchName,
                                         contacts, search.text, true)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(name("SearchName-sqlite3", contacts, search.label).c_str(),
                                         searchNameInSqlite3, contacts, search.text)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(name("GetAllPhones", contacts).c_str(), getAllPhones, contacts)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("GetAllPhonesByCat", contacts).c_str(), getAllPhonesByCat, contacts)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("AddContact", contacts).c_str(), addContact, contacts)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("EditContact", contacts).c_str(), editContact, contacts)
            ->Unit(benchmark::kMillisecond);
        if (contacts >= 100000) {
            benchmark::RegisterBenchmark(name("Export", contacts).c_str(), exportContacts, contacts)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(name("Export-sqlite3", contacts).c_str(), exportInSqlite3, contacts)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    OpenPhoneBooks.clear();

    std::printf("\nSearchName walked to its end against the same query in sqlite3 (ratio <= 1.00: no slower)\n");
    std::printf("%-10s %-12s %14s %14s %8s  %s\n", "contacts", "search", "phone book ms", "sqlite3 ms", "ratio",
                "text");
    for (int contacts : sizes)
        for (const SearchText& search : SearchTexts) {
            const auto ours = reporter.milliseconds.find(name("SearchName", contacts, search.label));
            const auto theirs = reporter.milliseconds.find(name("SearchName-sqlite3", contacts, search.label));
            if (ours == reporter.milliseconds.end() || theirs == reporter.milliseconds.end())
                continue;
            std::printf("%-10d %-12s %14.2f %14.2f %8.2f  %s\n", contacts, search.label, ours->second,
                        theirs->second, theirs->second > 0 ? ours->second / theirs->second : 0.0,
                        search.text.toUtf8().constData());
        }

    std::printf("\nSearchName read through a memory map against SearchName without one (ratio < 1.00: the map "
                "gains)\n");
    std::printf("%-10s %-12s %14s %14s %8s\n", "contacts", "search", "no map ms", "mapped ms", "ratio");
    for (int contacts : sizes)
        for (const SearchText& search : SearchTexts) {
            const auto plain = reporter.milliseconds.find(name("SearchName", contacts, search.label));
            const auto mapped = reporter.milliseconds.find(name("SearchName-mapped", contacts, search.label));
            if (plain == reporter.milliseconds.end() || mapped == reporter.milliseconds.end())
                continue;
            std::printf("%-10d %-12s %14.2f %14.2f %8.2f\n", contacts, search.label, plain->second, mapped->second,
                        plain->second > 0 ? mapped->second / plain->second : 0.0);
        }

    std::printf("\nExport of every contact against sqlite3 -csv of the same rows (ratio <= 1.00: no slower)\n");
    std::printf("%-10s %14s %14s %8s\n", "contacts", "phone book ms", "sqlite3 ms", "ratio");
    for (int contacts : sizes) {
        const auto ours = reporter.milliseconds.find(name("Export", contacts));
        const auto theirs = reporter.milliseconds.find(name("Export-sqlite3", contacts));
        if (ours == reporter.milliseconds.end() || theirs == reporter.milliseconds.end())
            continue;
        std::printf("%-10d %14.2f %14.2f %8.2f\n", contacts, ours->second, theirs->second,
                    theirs->second > 0 ? ours->second / theirs->second : 0.0);
    }
    return 0;
}
