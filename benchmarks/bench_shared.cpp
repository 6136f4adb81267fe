#include "bench_shared.h"

#include "ContactOracle.h"
#include "bench_support.h"
#include "bench_window.h"

#include "errors/vbwErrHandler.h"
#include "search/ContactSearchWorker.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Engines.h"
#include "store/book/Statement.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/ContactReader.h"
#include "store/engine/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace {

const QString ServerState = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/pg-server");
// The server's socket folder once it runs.
QString SocketFolder;

std::map<int, std::unique_ptr<PhoneBook>> SharedBooks;
std::map<int, std::unique_ptr<ContactSearch>> SharedSearches;
std::map<int, SearchLoad> SharedLoads;
// Seconds the loading of each size took, and its contacts on the server.
std::map<int, double> LoadSeconds;

[[noreturn]] void stop(const QString& why)
{
    throw std::runtime_error(why.toStdString());
}

void runClusterScript(const char* action)
{
    QProcess script;
    script.start(QStringLiteral(PHONEBOOK_PG_CLUSTER), {QString::fromLatin1(action), ServerState});
    if (!script.waitForFinished(300000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        stop(QStringLiteral("pg_cluster.sh %1 failed: %2")
                 .arg(QLatin1String(action), QString::fromLocal8Bit(script.readAll())));
}

QString socketFolder()
{
    if (SocketFolder.isEmpty()) {
        QDir().mkpath(QStringLiteral(PHONEBOOK_BENCH_DATA_DIR));
        // A server an earlier run left behind goes first.
        runClusterScript("stop");
        std::fprintf(stderr, "Starting a private PostgreSQL server...\n");
        runClusterScript("start");
        QFile state(ServerState);
        if (!state.open(QIODevice::ReadOnly))
            stop(QStringLiteral("the server wrote no state"));
        SocketFolder = QString::fromUtf8(state.readAll()).trimmed();
        std::atexit([] {
            if (!SocketFolder.isEmpty())
                QProcess::execute(QStringLiteral(PHONEBOOK_PG_CLUSTER), {QStringLiteral("stop"), ServerState});
        });
    }
    return SocketFolder;
}

QString databaseName(int contacts)
{
    return QStringLiteral("shared_%1").arg(contacts);
}

QString connectionText(int contacts)
{
    ConnectionParts parts;
    parts.Host = socketFolder();
    parts.Database = databaseName(contacts);
    parts.UserID = QStringLiteral("phonebook");
    return ServerConnectionTextFor(parts);
}

// A libpq connection of the loader, as the server's superuser.
class Server
{
public:
    explicit Server(const QString& database)
    {
        const QByteArray host = socketFolder().toUtf8(), name = database.toUtf8();
        const char* keys[] = {"host", "dbname", "user", nullptr};
        const char* values[] = {host.constData(), name.constData(), "phonebook", nullptr};
        connection_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(connection_) != CONNECTION_OK)
            fail("connect");
    }
    ~Server() { PQfinish(connection_); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void Run(const char* statement)
    {
        PGresult* result = PQexec(connection_, statement);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(statement);
    }

    // COPY ... FROM STDIN in the text form, fed by Rows, which appends rows
    // to its buffer and says whether more follow.
    template <class Rows>
    void CopyIn(const char* statement, Rows rows)
    {
        PGresult* result = PQexec(connection_, statement);
        const bool started = PQresultStatus(result) == PGRES_COPY_IN;
        PQclear(result);
        if (!started)
            fail(statement);
        std::string buffer;
        bool more = true;
        while (more) {
            buffer.clear();
            while (more && buffer.size() < (1 << 20))
                more = rows(buffer);
            if (PQputCopyData(connection_, buffer.data(), int(buffer.size())) != 1)
                fail(statement);
        }
        if (PQputCopyEnd(connection_, nullptr) != 1)
            fail(statement);
        bool done = true;
        while ((result = PQgetResult(connection_))) {
            done = done && PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        if (!done)
            fail(statement);
    }

private:
    [[noreturn]] void fail(const char* what)
    {
        stop(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(PQerrorMessage(connection_))));
    }

    PGconn* connection_ = nullptr;
};

// A value in COPY's text form: "\N" for no value, the separators escaped.
void appendCopyValue(std::string& out, sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL) {
        out += "\\N";
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const int size = sqlite3_column_bytes(row, column);
    for (int i = 0; i < size; ++i) {
        switch (text[i]) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(text[i]);
        }
    }
}

// Copies the rows the statement reads from the file into the server table.
void copyTable(Server& server, sqlite3* file, const std::string& select, const std::string& copy)
{
    sqlite3_stmt* row = nullptr;
    if (sqlite3_prepare_v2(file, select.c_str(), -1, &row, nullptr) != SQLITE_OK)
        stop(QString::fromUtf8(sqlite3_errmsg(file)));
    const int columns = sqlite3_column_count(row);
    server.CopyIn(copy.c_str(), [&](std::string& buffer) {
        if (sqlite3_step(row) != SQLITE_ROW)
            return false;
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                buffer.push_back('\t');
            appendCopyValue(buffer, row, column);
        }
        buffer.push_back('\n');
        return true;
    });
    sqlite3_finalize(row);
}

// The generated phone book of that size, copied into a new database of the
// server: the shared phone book made as phonebook --create-shared makes it,
// then its categories and contacts by COPY, with the changes' triggers quiet
// while they load, and the statistics the planner needs.
void loadSharedBook(int contacts)
{
    phoneBook(contacts);
    QElapsedTimer timer;
    timer.start();
    std::fprintf(stderr, "Loading the phone book of %d contacts into the server...\n", contacts);
    {
        Server admin(QStringLiteral("postgres"));
        admin.Run(("CREATE DATABASE " + databaseName(contacts).toStdString()).c_str());
    }
    Engines::Create(connectionText(contacts));
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(phoneBookPath(contacts).toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        stop(QStringLiteral("cannot read the generated phone book"));
    std::string columns = "ID,Name";
    for (int n = 1; n <= Schema::FieldCount; ++n)
        columns += ",Field" + std::to_string(n);
    columns += ",Description,CatID";
    {
        Server book(databaseName(contacts));
        book.Run("SET session_replication_role = replica");
        book.Run("BEGIN");
        book.Run("DELETE FROM tblCategory");
        copyTable(book, file, "SELECT ID, CatName FROM tblCategory", "COPY tblCategory (ID, CatName) FROM STDIN");
        copyTable(book, file, "SELECT " + columns + " FROM tblPhones", "COPY tblPhones (" + columns + ") FROM STDIN");
        book.Run("SELECT setval(pg_get_serial_sequence('tblphones', 'id'), (SELECT max(ID) FROM tblPhones))");
        book.Run("SELECT setval(pg_get_serial_sequence('tblcategory', 'id'), (SELECT max(ID) FROM tblCategory))");
        book.Run("COMMIT");
        book.Run("VACUUM ANALYZE");
    }
    sqlite3_close(file);
    LoadSeconds[contacts] = double(timer.nsecsElapsed()) / 1e9;
}

QString sharedText(int contacts)
{
    if (!LoadSeconds.count(contacts))
        loadSharedBook(contacts);
    return connectionText(contacts);
}

PhoneBook& sharedBook(int contacts)
{
    auto& book = SharedBooks[contacts];
    if (!book) {
        const QString text = sharedText(contacts);
        book = std::make_unique<PhoneBook>();
        book->Open(text);
    }
    return *book;
}

ContactSearch& sharedSearchOf(int contacts)
{
    auto& search = SharedSearches[contacts];
    if (!search)
        search = loadSearch(sharedBook(contacts), SharedLoads[contacts]);
    return *search;
}

// Reads a line the process writes, waiting up to Ms for it; empty when none came.
QString lineOf(QProcess& process, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine()) {
        if (timer.elapsed() > ms || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(100);
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

void sharedLoad(benchmark::State& state, int contacts)
{
    for (auto _ : state) {
        sharedText(contacts);
        state.SetIterationTime(LoadSeconds[contacts]);
    }
    state.counters["load_s"] = LoadSeconds[contacts];
    Recordset count;
    count.Open("SELECT count(*) FROM tblPhones", sharedBook(contacts).Xcon());
    state.counters["rows"] = count.Value(0).toDouble();
}

// The search's reader alone reading every contact, in the steps the search
// reads them in, in ms.
double readInSteps(const QString& connectionText)
{
    QElapsedTimer timer;
    timer.start();
    const auto reader = Engines::OpenContactReader(connectionText);
    std::vector<ContactText> contacts;
    qint64 last = 0;
    for (std::size_t before = 0;; before = contacts.size()) {
        last = reader->ReadAfter(last, ContactSearchWorker::ContactsPerStep, contacts);
        if (contacts.size() - before < std::size_t(ContactSearchWorker::ContactsPerStep))
            break;
    }
    benchmark::DoNotOptimize(contacts.data());
    return elapsedMs(timer);
}

// As the file's ReadIntoMemory: the first screenful of the full list from
// the server, and every contact's texts read into memory, as the search is
// made; then the search's reader alone on the server and on the file.
void sharedReadIntoMemory(benchmark::State& state, int contacts)
{
    for (auto _ : state) {
        sharedSearchOf(contacts);
        state.SetIterationTime(SharedLoads[contacts].ReadMs / 1000);
    }
    state.counters["first_screenful_ms"] = SharedLoads[contacts].FirstScreenfulMs;
    state.counters["read_ms"] = SharedLoads[contacts].ReadMs;
    state.counters["reader_ms"] = readInSteps(sharedText(contacts));
    state.counters["file_reader_ms"] = readInSteps(ConnectionTextFor(phoneBookPath(contacts)));
}

// As the file's Search: from the search text's arrival to its first screenful.
void sharedSearch(benchmark::State& state, int contacts, QString text)
{
    timeSearch(state, sharedSearchOf(contacts), text);
}

const FieldValues DeskFields = {{1, QStringLiteral("021-88776655")},
                                {2, QStringLiteral("09121234567")},
                                {3, QStringLiteral("تهران، خيابان آزادي، پلاک ۱۲")}};

// A save at this desk, alternately a new contact and the same contact
// renamed, each awaited at another desk in a process of its own: from the
// save's start to the other desk hearing of it (heard_) and to the other
// desk's search finding it (seen_).
void propagation(benchmark::State& state, int contacts)
{
    PhoneBook& desk = sharedBook(contacts);
    const int samples = contacts >= 1000000 ? 60 : 100;
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listening-desk"), sharedText(contacts)});
    if (lineOf(other, 600000) != QLatin1String("loaded")) {
        state.SkipWithError("the other desk did not open the phone book");
        return;
    }
    ClsDataBase data;
    const qint64 category = data.GetCatID(QStringLiteral("دوستان"), desk.Xcon());
    std::vector<double> saves, heard, seen;
    qint64 id = 0;
    for (auto _ : state) {
        for (int n = 0; n < samples; ++n) {
            const QString name = QStringLiteral("انتشار %1 %2").arg(n).arg(realtimeNs());
            other.write(("expect " + name + "\n").toUtf8());
            if (lineOf(other, 10000) != QLatin1String("ready"))
                break;
            const qint64 start = realtimeNs();
            if (n % 2 == 0) {
                data.AddContact(category, name, QString(), DeskFields, desk.Xcon());
                id = desk.Xcon().LastInsertID();
            } else {
                ContactOracle::EditContact(name, id, QString(), DeskFields, desk.Xcon());
            }
            saves.push_back(double(realtimeNs() - start) / 1e6);
            const QStringList parts = lineOf(other, 10000).split(QLatin1Char(' '));
            if (parts.size() != 3 || parts.first() != QLatin1String("seen"))
                break;
            heard.push_back(double(parts.at(1).toLongLong() - start) / 1e6);
            seen.push_back(double(parts.at(2).toLongLong() - start) / 1e6);
        }
        state.SetIterationTime(mean(seen) / 1000);
    }
    other.write("quit\n");
    other.waitForFinished(10000);
    if (seen.size() != std::size_t(samples))
        state.SkipWithError("the other desk did not see every change");
    countSamples(state, "save_", saves);
    countSamples(state, "heard_", heard);
    countSamples(state, "seen_", seen);
}

// One desk's record of what the server acknowledged: "add <ID> <ms> <name>",
// "edit <ID> <ms> <name>", "refused <ms> <name>" (a name another desk took
// first) and "failed <ms>".
struct DeskRecord
{
    std::map<qint64, QString> Final; // each contact's last acknowledged name
    std::map<QString, int> Contested;
    int Adds = 0, Edits = 0, Refused = 0, Failed = 0;
    std::vector<double> Saves;
};

void readRecord(const QString& path, DeskRecord& record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    static const QString Contest = QStringLiteral("مشترک");
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        const QString& kind = parts.at(0);
        if (kind == QLatin1String("failed")) {
            ++record.Failed;
            record.Saves.push_back(parts.at(1).toDouble());
        } else if (kind == QLatin1String("refused") && parts.size() >= 3) {
            ++record.Refused;
            record.Saves.push_back(parts.at(1).toDouble());
        } else if ((kind == QLatin1String("add") || kind == QLatin1String("edit")) && parts.size() >= 4) {
            const QString name = parts.mid(3).join(QLatin1Char(' '));
            record.Final[parts.at(1).toLongLong()] = name;
            record.Saves.push_back(parts.at(2).toDouble());
            ++(kind == QLatin1String("add") ? record.Adds : record.Edits);
            if (name.startsWith(Contest))
                ++record.Contested[name];
        }
    }
}

// Twenty desks, each a process of its own with its own connection, adding
// contacts (one in ten a name every desk tries in turn, which only one may
// have) and renaming their own, as fast as the server answers, for Seconds.
// Then every acknowledged change must be on the server as acknowledged, and
// no name twice.
void twentyDesks(benchmark::State& state, int contacts)
{
    constexpr int Desks = 20;
    const int seconds = contacts >= 1000000 ? 60 : 15;
    const QString text = sharedText(contacts);
    Connection& server = sharedBook(contacts).Xcon();
    const QString folder = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/desks");
    for (auto _ : state) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Recordset last;
        last.Open("SELECT max(ID) FROM tblPhones", server);
        const qint64 before = last.Value(0).toLongLong();
        last = Recordset();
        // Every desk starts at the same moment, once all are connected.
        const qint64 start = realtimeNs() + qint64(3) * 1000000000;
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int n = 1; n <= Desks; ++n) {
            desks.push_back(std::make_unique<QProcess>());
            desks.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            desks.back()->start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--desk"), text, QString::number(n), QString::number(start),
                                 QString::number(seconds), QStringLiteral("%1/desk-%2").arg(folder).arg(n)});
        }
        for (auto& desk : desks)
            desk->waitForFinished(seconds * 1000 + 120000);

        DeskRecord all;
        for (int n = 1; n <= Desks; ++n)
            readRecord(QStringLiteral("%1/desk-%2").arg(folder).arg(n), all);
        Recordset rows;
        rows.Open("SELECT ID, Name FROM tblPhones WHERE ID > ?", server, {before});
        std::map<qint64, QString> stored;
        for (; !rows.EOF(); rows.MoveNext())
            stored[rows.Value(0).toLongLong()] = rows.Value(1).toString();
        int missing = 0;
        for (const auto& [id, name] : all.Final) {
            const auto found = stored.find(id);
            missing += found == stored.end() || found->second != name ? 1 : 0;
        }
        int contestedTwice = 0;
        for (const auto& [name, acknowledged] : all.Contested)
            contestedTwice += acknowledged != 1 ? 1 : 0;
        Recordset twice;
        twice.Open("SELECT count(*) FROM (SELECT Name FROM tblPhones GROUP BY Name HAVING count(*) > 1) AS names",
                   server);
        const double changes = all.Adds + all.Edits;
        state.SetIterationTime(seconds);
        state.counters["desks"] = Desks;
        state.counters["seconds"] = seconds;
        state.counters["adds"] = all.Adds;
        state.counters["edits"] = all.Edits;
        state.counters["refused"] = all.Refused;
        state.counters["failed"] = all.Failed;
        state.counters["changes_per_s"] = changes / seconds;
        state.counters["missing"] = missing;
        state.counters["contested_names"] = double(all.Contested.size());
        state.counters["contested_twice"] = contestedTwice;
        state.counters["duplicate_names"] = twice.Value(0).toDouble();
        countSamples(state, "save_", all.Saves);
        if (missing > 0 || contestedTwice > 0 || twice.Value(0).toInt() > 0 || all.Failed > 0)
            state.SkipWithError("an acknowledged change is missing, or a name is there twice");
    }
}

// Counts the failures a desk's guards report instead of showing them.
class CountingDialog : public vbwErrHandler::ErrorDialog
{
public:
    int Show() override
    {
        ++Failures;
        std::fprintf(stderr, "%s\n", qPrintable(vbwErrHandler::ErrorText));
        return 1;
    }
    int Failures = 0;
};

} // namespace

void registerSharedBenchmarks(int contacts)
{
    manual(benchmark::RegisterBenchmark(key("SharedLoad", contacts).c_str(), sharedLoad, contacts), 1);
    manual(benchmark::RegisterBenchmark(key("SharedReadIntoMemory", contacts).c_str(), sharedReadIntoMemory, contacts),
           1);
    for (const SearchText& text : SearchTexts)
        sampled(benchmark::RegisterBenchmark(key("SharedSearch", contacts, text.label).c_str(), sharedSearch, contacts,
                                             text.text),
                contacts >= 1000000 ? 40 : 100);
    registerSharedWindowBenchmarks(
        contacts, [contacts] { return sharedText(contacts); },
        [contacts]() -> PhoneBook& { return sharedBook(contacts); });
    manual(benchmark::RegisterBenchmark(key("SharedPropagation", contacts).c_str(), propagation, contacts), 1);
    manual(benchmark::RegisterBenchmark(key("SharedDesks", contacts).c_str(), twentyDesks, contacts), 1);
}

void stopSharedServer()
{
    SharedSearches.clear();
    SharedBooks.clear();
    if (SocketFolder.isEmpty())
        return;
    runClusterScript("stop");
    SocketFolder.clear();
}

// The other desk: opens the phone book with its search in memory and says
// "loaded"; then for each "expect <name>" it says "ready", and once it hears
// of a change and its search finds the name, "seen <heard ns> <found ns>".
int runListeningDesk(const QString& connectionText)
{
    PhoneBook book;
    book.Open(connectionText);
    ContactSearch search(book);
    QEventLoop loop;
    QObject::connect(&search, &ContactSearch::Loaded, &loop, &QEventLoop::quit);
    loop.exec();
    const auto say = [](const QByteArray& line) {
        std::fputs(line.constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    say("loaded");

    QString expected;
    qint64 heard = 0;
    quint64 ticket = 0;
    QObject::connect(&book, &PhoneBook::ContactsChanged, &loop, [&](const QList<qint64>&) {
        if (expected.isEmpty() || heard)
            return;
        heard = realtimeNs();
        ticket = search.Search(expected);
    });
    QObject::connect(&search, &ContactSearch::Found, &loop, [&](quint64 found, const ContactHits& hits, bool complete) {
        if (found != ticket || !complete || expected.isEmpty())
            return;
        if (hits.Count() == 0) {
            heard = 0; // another change came first: wait for this one's
            return;
        }
        say("seen " + QByteArray::number(heard) + ' ' + QByteArray::number(realtimeNs()));
        expected.clear();
    });
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QSocketNotifier typed(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&typed, &QSocketNotifier::activated, &loop, [&] {
        const QString line = QString::fromUtf8(input.readLine()).trimmed();
        if (line.isEmpty() || line == QLatin1String("quit")) {
            loop.quit();
            return;
        }
        expected = line.mid(7); // after "expect "
        heard = 0;
        say("ready");
    });
    loop.exec();
    std::_Exit(0);
}

// One of the twenty desks: from Start for Seconds, adds and renames contacts
// through the data store, hearing the other desks' changes between saves as
// the program does, and writes what the server acknowledged to the record.
int runDesk(const QString& connectionText, int number, qint64 startNs, int seconds, const QString& recordFile)
{
    CountingDialog dialog;
    vbwErrHandler::SetErrorDialog(&dialog);
    PhoneBook book;
    book.Open(connectionText);
    Connection& desk = book.Xcon();
    ClsDataBase data;
    const qint64 category = data.GetCatID(QStringLiteral("همکاران"), desk);
    QFile file(recordFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QTextStream record(&file);
    std::mt19937 random{unsigned(number)};
    std::vector<qint64> mine;
    int made = 0, contest = 0;
    while (realtimeNs() < startNs)
        QThread::msleep(5);
    const qint64 end = startNs + qint64(seconds) * 1000000000;
    while (realtimeNs() < end) {
        QCoreApplication::processEvents();
        const int kind = int(random() % 10);
        const int failures = dialog.Failures;
        const qint64 start = realtimeNs();
        QString name;
        QString outcome;
        qint64 id = 0;
        if (kind == 0) {
            name = QStringLiteral("مشترک %1").arg(++contest);
            const bool added = data.AddContact(category, name, QString(), DeskFields, desk);
            id = desk.LastInsertID();
            outcome = added ? QStringLiteral("add") : QStringLiteral("refused");
        } else if (kind <= 3 && !mine.empty()) {
            id = mine[random() % mine.size()];
            name = QStringLiteral("میز %1 ویرایش %2").arg(number).arg(++made);
            ContactOracle::EditContact(name, id, QStringLiteral("ويرايش شده"), DeskFields, desk);
            outcome = QStringLiteral("edit");
        } else {
            name = QStringLiteral("میز %1 مخاطب %2").arg(number).arg(++made);
            const bool added = data.AddContact(category, name, QString(), DeskFields, desk);
            id = desk.LastInsertID();
            if (added)
                mine.push_back(id);
            outcome = added ? QStringLiteral("add") : QStringLiteral("refused");
        }
        const double ms = double(realtimeNs() - start) / 1e6;
        if (dialog.Failures != failures)
            record << "failed " << ms << '\n';
        else if (outcome == QLatin1String("refused"))
            record << "refused " << ms << ' ' << name << '\n';
        else
            record << outcome << ' ' << id << ' ' << ms << ' ' << name << '\n';
    }
    record.flush();
    file.close();
    std::_Exit(dialog.Failures == 0 ? 0 : 1);
}
