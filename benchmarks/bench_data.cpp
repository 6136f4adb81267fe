// Speed of the phone book on synthetic phone books of 10,000 and 100,000
// contacts (and 1,000,000 with --with-1m): the contact search, compared
// against the search statement in the sqlite3 program on the same file; the
// main window with its real widgets offscreen (opening, each keystroke in the
// search box until the list is repainted, saves with their list reload, the
// CPU it takes while idle); the export, compared against sqlite3 -csv. Runs
// with the error protector initialised, as the program does, so every
// guard's entry and exit hooks are counted.
#include "PhoneBookGenerator.h"

#include "data/ClsDataBase.h"
#include "data/ConnectionParts.h"
#include "data/ContactExport.h"
#include "data/ContactSearch.h"
#include "errors/vbwProtector.h"
#include "ui/common/MsgBox.h"
#include "ui/main/ContactListModel.h"
#include "ui/main/FrmMain.h"
#include "ui/main/FrmMnu.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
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
#include <chrono>
#include <cstdio>
#include <ctime>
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

// Runs the script in the sqlite3 program on the phone book; the program's own
// "Run Time" of the statement it timed, in milliseconds, or -1.
double runInSqlite3(int contacts, const QByteArray& script)
{
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    QProcess sqlite3;
    sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-bail"), phoneBookPath(contacts)});
    sqlite3.write(script);
    sqlite3.closeWriteChannel();
    const QRegularExpressionMatch match = sqlite3.waitForFinished(300000)
        ? runTime.match(QString::fromUtf8(sqlite3.readAllStandardOutput()))
        : QRegularExpressionMatch();
    if (!match.hasMatch()) {
        sqlite3.kill();
        sqlite3.waitForFinished();
        return -1;
    }
    return match.captured(1).toDouble() * 1000;
}

// The search statement in the sqlite3 program, timed by the program itself
// after a warm-up run in the same process, rows written to /dev/null.
void searchInSqlite3(benchmark::State& state, int contacts, QString text, std::string label)
{
    phoneBook(contacts);
    const QByteArray query = plainSearchQuery(text).toUtf8() + '\n';
    const QByteArray script = ".once /dev/null\n" + query + ".timer on\n.once /dev/null\n" + query;
    for (auto _ : state) {
        const double ms = runInSqlite3(contacts, script);
        if (ms < 0) {
            state.SkipWithError("sqlite3 gave no run time");
            break;
        }
        Samples[key("sqlite3", contacts, label.c_str())].push_back(ms);
        state.SetIterationTime(ms / 1000);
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

// Times one change: its statements alone under "<what>-statements", and with
// the list reload that follows under "<what>", which is the iteration's time.
template <class Statements>
void timeChange(benchmark::State& state, ContactSearch& engine, const std::string& what, int contacts,
                Statements&& statements)
{
    QElapsedTimer timer;
    timer.start();
    statements();
    Samples[key((what + "-statements").c_str(), contacts)].push_back(elapsedMs(timer));
    reloadList(engine, timer);
    std::vector<double>& times = Samples[key(what.c_str(), contacts)];
    times.push_back(elapsedMs(timer));
    state.SetIterationTime(times.back() / 1000);
}

void saveNew(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ClsDataBase data;
    const qint64 category = data.GetCatID(QStringLiteral("دوستان"), connection);
    for (auto _ : state) {
        timeChange(state, engine, "save-new", contacts, [&] {
            const QString name = QStringLiteral("ذخيره آزمايشي %1").arg(SavedContacts[contacts].size() + 1);
            Recordset found;
            if (!data.CheckFoundName(name, found, connection)) {
                data.AddContact(category, name, QStringLiteral("توضيح"), BenchFields, connection);
                SavedContacts[contacts] << connection.LastInsertID();
            }
        });
    }
}

void saveEdited(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    ClsDataBase data;
    qsizetype next = 0;
    for (auto _ : state) {
        const QList<qint64>& saved = SavedContacts[contacts];
        if (saved.isEmpty()) {
            state.SkipWithError("no contact to edit");
            break;
        }
        const qint64 id = saved.at(next++ % saved.size());
        timeChange(state, engine, "save-edited", contacts, [&] {
            const QString name = QStringLiteral("ويرايش آزمايشي %1").arg(next);
            if (!data.CheckFoundContactForEdit(name, id, connection))
                data.EditContact(name, id, QStringLiteral("توضيح"), BenchFields, connection);
        });
    }
}

void deleteSaved(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    ContactSearch& engine = searchOf(contacts);
    for (auto _ : state) {
        QList<qint64>& saved = SavedContacts[contacts];
        if (saved.isEmpty()) {
            state.SkipWithError("no contact to delete");
            break;
        }
        timeChange(state, engine, "delete", contacts, [&] { ClsDataBase().DeletePhone(saved.takeLast(), connection); });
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
            connection.Execute("PRAGMA journal_mode = WAL");
            connection.Execute("PRAGMA synchronous = NORMAL");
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

// ---- the export -------------------------------------------------------------

QString exportPath(const char* who, int contacts)
{
    return QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/export-%1-%2.txt").arg(QLatin1String(who)).arg(contacts);
}

// Every contact written to a text file, as the export link does.
void exportContacts(benchmark::State& state, int contacts)
{
    Connection& connection = phoneBook(contacts);
    const QString path = exportPath("phonebook", contacts);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        LstExport(path, ContactExport::AllCategories, connection);
        Samples[key("export", contacts)].push_back(elapsedMs(timer));
        state.SetIterationTime(Samples[key("export", contacts)].back() / 1000);
    }
    Figures[key("export-mb", contacts)] = double(QFileInfo(path).size()) / (1024 * 1024);
    QFile::remove(path);
}

// The same rows written by sqlite3 in its CSV mode, in the engine's own order
// of names (sqlite3 has no Persian collation).
void exportInSqlite3(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    QStringList columns{QStringLiteral("ID"), QStringLiteral("Name")};
    for (int n = 1; n <= 20; ++n)
        columns << QStringLiteral("Field%1").arg(n);
    columns << QStringLiteral("Description") << QStringLiteral("CatID");
    const QString path = exportPath("sqlite3", contacts);
    const QByteArray script = ".timer on\n.headers on\n.mode csv\n.once " + QFile::encodeName(path) + "\nselect "
        + columns.join(QLatin1Char(',')).toUtf8() + " from tblPhones order by name asc;\n";
    for (auto _ : state) {
        const double ms = runInSqlite3(contacts, script);
        if (ms < 0) {
            state.SkipWithError("sqlite3 gave no run time");
            break;
        }
        Samples[key("export-sqlite3", contacts)].push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    QFile::remove(path);
}

// ---- the main window ----------------------------------------------------------

// Runs the event loop until Done holds; false after two minutes without.
template <class Condition>
bool waitUntil(Condition done)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (timer.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The main window over a phone book, as the program shows it, with its real
// widgets offscreen.
struct MainWindow
{
    explicit MainWindow(std::shared_ptr<Connection>& database)
        : Window(Menus, database)
    {
        Menus.SetMainWindow(&Window);
        QObject::connect(Window.Contacts(), &QAbstractItemModel::modelReset, Window.Contacts(), [this] { ++Resets; });
    }

    template <class T>
    T* Child(const char* name) const
    {
        return Window.findChild<T*>(QLatin1String(name));
    }
    QTreeView* List() const { return Child<QTreeView>("LstNames"); }

    // Waits for the list to change after Before resets, and paints it.
    bool Repainted(int Before)
    {
        if (!waitUntil([&] { return Resets > Before; }))
            return false;
        List()->viewport()->repaint();
        return true;
    }
    // Waits for the whole result of the list's latest request, and paints it
    // (the view lays out every row first).
    bool Complete()
    {
        if (!waitUntil([&] { return Window.ListComplete(); }))
            return false;
        List()->viewport()->repaint();
        return true;
    }
    // Waits until the window's search holds every contact's texts.
    bool InMemory()
    {
        const auto* search = Window.findChild<ContactSearch*>();
        return search && waitUntil([&] { return search->InMemory(); });
    }

    FrmMnu Menus;
    FrmMain Window;
    int Resets = 0;
};

// The windows the keystrokes are typed into, one per phone book.
std::map<int, std::unique_ptr<MainWindow>> Windows;

MainWindow& windowOf(int contacts)
{
    auto& window = Windows[contacts];
    if (!window) {
        phoneBook(contacts);
        window = std::make_unique<MainWindow>(OpenPhoneBooks[contacts]);
        window->Window.show();
        window->Complete();
        window->InMemory();
    }
    return *window;
}

// Opening in this process, the phone book already open: from the window's
// construction to its first screenful painted, and from the window painted
// on screen to the first screenful.
void openWindow(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        MainWindow main(OpenPhoneBooks[contacts]);
        main.Window.show();
        main.Window.repaint();
        const double appeared = elapsedMs(timer);
        if (!main.Repainted(0)) {
            state.SkipWithError("the list was not answered");
            break;
        }
        const double first = elapsedMs(timer);
        Samples[key("open-warm", contacts)].push_back(first);
        Samples[key("open-after-appearing", contacts)].push_back(first - appeared);
        state.SetIterationTime(first / 1000);
        // Let the search finish reading before the window goes.
        main.InMemory();
    }
}

qint64 realtimeNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Run as a separate process (--open <contacts> <start ns>): the program's
// start up to the main window showing the first screenful of the full list,
// as the program opens it: the application object and the protector (made
// in main), the connection, the window. Prints
// "open <window painted ms> <first screenful ms>", both from Start.
int measureOpen(int contacts, qint64 startNs)
{
    const auto sinceStart = [startNs] { return double(realtimeNs() - startNs) / 1e6; };
    auto connection = std::make_shared<Connection>();
    connection->Open(ConnectionTextFor(phoneBookPath(contacts)));
    auto* main = new MainWindow(connection);
    main->Window.show();
    main->Window.repaint();
    const double appeared = sinceStart();
    if (!main->Repainted(0))
        return 1;
    std::printf("open %.3f %.3f\n", appeared, sinceStart());
    std::fflush(stdout);
    // The search is still reading every contact; waiting for it to stop
    // would only slow the benchmark down.
    std::_Exit(0);
}

void openProgram(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    for (auto _ : state) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open"), QString::number(contacts), QString::number(realtimeNs())});
        const QStringList parts = probe.waitForFinished(120000)
            ? QString::fromLatin1(probe.readAllStandardOutput()).simplified().split(QLatin1Char(' '))
            : QStringList();
        if (parts.size() != 3 || parts.first() != QLatin1String("open")) {
            state.SkipWithError("the program did not open");
            break;
        }
        Samples[key("start-appeared", contacts)].push_back(parts.at(1).toDouble());
        Samples[key("start-usable", contacts)].push_back(parts.at(2).toDouble());
        state.SetIterationTime(parts.at(2).toDouble() / 1000);
    }
}

// From the key press in the search box to the list repainted with the first
// screenful, and to the whole result in the list. An empty text is Backspace
// after its first letter.
void keystroke(benchmark::State& state, int contacts, QString text, std::string label)
{
    MainWindow& main = windowOf(contacts);
    auto* search = main.Child<QLineEdit>("TxtSearch");
    search->setFocus();
    const QString before = text.isEmpty() ? QStringLiteral("ر") : text.chopped(1);
    const QString typed = text.right(1);
    const Qt::Key code = typed.isEmpty() ? Qt::Key_Backspace : Qt::Key_unknown;
    for (auto _ : state) {
        search->setText(before);
        search->end(false);
        main.Complete();
        const int resets = main.Resets;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, typed);
        QApplication::sendEvent(search, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, typed);
        QApplication::sendEvent(search, &release);
        if (!main.Repainted(resets)) {
            state.SkipWithError("the list was not answered");
            break;
        }
        const double first = elapsedMs(timer);
        main.Complete();
        Samples[key("keystroke", contacts, label.c_str())].push_back(first);
        Samples[key("keystroke-complete", contacts, label.c_str())].push_back(elapsedMs(timer));
        state.SetIterationTime(first / 1000);
    }
    Figures[key("keystroke-rows", contacts, label.c_str())] = main.List()->model()->rowCount();
}

// Saves through the window on a copy of the phone book, each timed from the
// click to the reloaded list painted: a new contact (saved in a category,
// whose list is reloaded), an edited one and a deleted one (in the full list).
void saveInWindow(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    const QString copy = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/window-copy.db");
    QFile::remove(copy);
    QFile::copy(phoneBookPath(contacts), copy);
    MsgBox::SetResponder([](const MsgBox::Request& request) {
        return request.buttons == MsgBox::Buttons::YesNo ? MsgBox::Answer::Yes : MsgBox::Answer::Ok;
    });
    {
        auto connection = std::make_shared<Connection>();
        connection->Open(ConnectionTextFor(copy));
        MainWindow main(connection);
        main.Window.show();
        main.Complete();
        main.InMemory();
        auto* category = main.Child<QComboBox>("CboCategory");
        auto* name = main.Child<QLineEdit>("TxtName");
        QTreeView* list = main.List();
        const auto timed = [&](const char* what, auto click) {
            const int resets = main.Resets;
            QElapsedTimer timer;
            timer.start();
            click();
            const bool shown = main.Repainted(resets);
            Samples[key(what, contacts)].push_back(elapsedMs(timer));
            main.Complete();
            return shown;
        };
        int saved = 0;
        for (auto _ : state) {
            ++saved;
            // Chosen as from the box's list, which reloads the list.
            category->setCurrentText(QStringLiteral("دوستان"));
            emit category->activated(category->currentIndex());
            main.Window.MnuNew_Click();
            name->setText(QStringLiteral("ذخيره در پنجره %1").arg(saved));
            bool shown = timed("window-save-new", [&] { main.Window.CmdSave_Click(); });

            category->setCurrentText(ContactExport::AllCategories);
            emit category->activated(category->currentIndex());
            main.Complete();
            list->setCurrentIndex(list->model()->index(saved % 200, 0));
            main.Window.MnuEdit_Click();
            name->setText(QStringLiteral("ويرايش در پنجره %1").arg(saved));
            shown = timed("window-save-edited", [&] { main.Window.CmdSave_Click(); }) && shown;

            list->setCurrentIndex(list->model()->index(saved % 200, 0));
            shown = timed("window-delete", [&] { main.Window.MnuDelete_Click(); }) && shown;
            if (!shown) {
                state.SkipWithError("the list was not reloaded");
                break;
            }
            state.SetIterationTime(Samples[key("window-save-edited", contacts)].back() / 1000);
        }
    }
    MsgBox::SetResponder({});
    for (const QString& file : {copy, copy + QStringLiteral("-journal")})
        QFile::remove(file);
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The process's CPU time over the wall time while the event loop runs on
// its own for Seconds, in percent of one core.
double cpuWhileIdle(int Seconds)
{
    QElapsedTimer wall;
    wall.start();
    const double start = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(Seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return 100 * (cpuSeconds() - start) / (double(wall.nsecsElapsed()) / 1e9);
}

// The window shown with its banner scrolling, then hidden, each left alone
// for a few seconds with its list loaded and every contact in memory.
void idleCpu(benchmark::State& state, int contacts)
{
    MainWindow& main = windowOf(contacts);
    main.Child<QLineEdit>("TxtSearch")->clear();
    main.Complete();
    // The windows of the other phone books would scroll their banners too.
    for (auto& [size, other] : Windows)
        if (size != contacts)
            other->Window.hide();
    for (auto _ : state) {
        main.Window.show();
        Figures["idle-shown-pct"] = cpuWhileIdle(5);
        main.Window.hide();
        Figures["idle-hidden-pct"] = cpuWhileIdle(5);
        main.Window.show();
    }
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

// The Backspace that empties the search box: every contact listed again.
const SearchText EmptiedText = {"backspace-to-empty", QString()};

void printTable(const QList<int>& sizes)
{
    std::printf("\nContact search: from the text to its first screenful (up to 256 rows in list order) in the search "
                "itself and on screen (key press in the main window to the list repainted), against the search "
                "statement in sqlite3 on the same file; ratio = sqlite3 / on-screen p95\n");
    std::printf("%-9s %-18s %8s %9s %9s %10s %10s %11s %11s %8s  %s\n", "contacts", "search", "rows", "mean ms",
                "p95 ms", "screen p95", "whole ms", "screen whole", "sqlite3 ms", "ratio", "text");
    for (int contacts : sizes) {
        std::vector<double> all;
        std::vector<double> onScreen;
        QList<SearchText> texts = SearchTexts;
        texts << EmptiedText;
        for (const SearchText& text : texts) {
            const std::vector<double>& firsts = Samples[key("search", contacts, text.label)];
            const std::vector<double>& screen = Samples[key("keystroke", contacts, text.label)];
            const std::vector<double>& theirs = Samples[key("sqlite3", contacts, text.label)];
            if (firsts.empty() && screen.empty())
                continue;
            const bool typed = !text.text.isEmpty();
            if (typed) {
                all.insert(all.end(), firsts.begin(), firsts.end());
                onScreen.insert(onScreen.end(), screen.begin(), screen.end());
            }
            const double p95 = firsts.empty() ? -1 : percentile(firsts, 0.95);
            const double screenP95 = screen.empty() ? -1 : percentile(screen, 0.95);
            const double sqlite3 = theirs.empty() ? -1 : mean(theirs);
            const double ratio = sqlite3 > 0 && screenP95 > 0 ? sqlite3 / screenP95 : -1;
            const double rows = firsts.empty() ? figure(key("keystroke-rows", contacts, text.label))
                                               : figure(key("search-rows", contacts, text.label));
            std::printf("%-9d %-18s %8.0f %9s %9s %10s %10s %11s %11s %8s  %s\n", contacts, text.label, rows,
                        summaryValue(firsts.empty() ? -1 : mean(firsts), "%.3f").c_str(),
                        summaryValue(p95, "%.3f").c_str(), summaryValue(screenP95, "%.3f").c_str(),
                        summaryValue(firsts.empty() ? -1 : mean(Samples[key("search-complete", contacts, text.label)]))
                            .c_str(),
                        summaryValue(screen.empty() ? -1 : mean(Samples[key("keystroke-complete", contacts, text.label)]))
                            .c_str(),
                        summaryValue(sqlite3).c_str(), summaryValue(ratio, "%.0fx").c_str(),
                        text.text.toUtf8().constData());
            if (ratio > 0) {
                const std::string worst = key("search-ratio-worst", contacts);
                if (figure(worst) < 0 || ratio < figure(worst))
                    Figures[worst] = ratio;
            }
        }
        Figures[key("search-p95", contacts)] = onScreen.empty() ? -1 : percentile(onScreen, 0.95);
        std::printf("%-9d %-18s %8s %9s %9s %10s %10s %11s %11s %8s  (typed texts; worst ratio)\n", contacts,
                    "all texts", "", "", summaryValue(all.empty() ? -1 : percentile(all, 0.95), "%.3f").c_str(),
                    summaryValue(figure(key("search-p95", contacts)), "%.3f").c_str(), "", "", "",
                    summaryValue(figure(key("search-ratio-worst", contacts)), "%.0fx").c_str());
    }

    std::printf("\nMain window (real widgets, offscreen)\n");
    std::printf("%-9s %-52s %12s %12s\n", "contacts", "what", "mean", "p95");
    for (int contacts : sizes) {
        const auto row = [&](const char* what, const std::string& name) {
            const std::vector<double>& values = Samples[name];
            if (!values.empty())
                std::printf("%-9d %-52s %9.2f ms %9.2f ms\n", contacts, what, mean(values), percentile(values, 0.95));
        };
        row("start to the window painted (own process)", key("start-appeared", contacts));
        row("start to the first screenful painted (own process)", key("start-usable", contacts));
        row("open, phone book already open, to first screenful", key("open-warm", contacts));
        row("  of which after the window was painted", key("open-after-appearing", contacts));
        row("save new contact in a category + list reload", key("window-save-new", contacts));
        row("save edited contact in the full list + reload", key("window-save-edited", contacts));
        row("delete contact in the full list + reload", key("window-delete", contacts));
        std::vector<double> saves;
        for (const char* what : {"window-save-new", "window-save-edited", "window-delete"}) {
            const std::vector<double>& values = Samples[key(what, contacts)];
            saves.insert(saves.end(), values.begin(), values.end());
        }
        if (!saves.empty())
            Figures[key("window-save-p95", contacts)] = percentile(saves, 0.95);
        if (!Samples[key("start-usable", contacts)].empty())
            Figures[key("open", contacts)] = mean(Samples[key("start-usable", contacts)]);
    }
    if (figure("idle-shown-pct") >= 0)
        std::printf("idle, window shown with the banner scrolling: %.2f %% of one core; hidden: %.2f %%\n",
                    figure("idle-shown-pct"), figure("idle-hidden-pct"));

    std::printf("\nExport of every contact against sqlite3 -csv of the same rows (ratio <= 1.00: no slower)\n");
    std::printf("%-9s %12s %12s %12s %8s\n", "contacts", "file MB", "ours ms", "sqlite3 ms", "ratio");
    for (int contacts : sizes) {
        const std::vector<double>& ours = Samples[key("export", contacts)];
        const std::vector<double>& theirs = Samples[key("export-sqlite3", contacts)];
        if (ours.empty() || theirs.empty())
            continue;
        Figures[key("export-ratio", contacts)] = mean(ours) / mean(theirs);
        std::printf("%-9d %12.1f %12.1f %12.1f %8.2f\n", contacts, figure(key("export-mb", contacts)), mean(ours),
                    mean(theirs), figure(key("export-ratio", contacts)));
    }

    std::printf("\nChanges in the data store (list reload: its first screenful from the search) and memory\n");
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
        if (figure(key("resident-after-mb", contacts)) > 0 && figure(key("file-mb", contacts)) > 0)
            Figures[key("resident-ratio", contacts)] =
                figure(key("resident-after-mb", contacts)) / figure(key("file-mb", contacts));
    }

    std::printf("\nOne contact added per statement, 10000 contacts: %.3f ms mean, %.3f ms p95 as shipped "
                "(rollback journal, full sync); %.3f ms mean, %.3f ms p95 in write-ahead logging with normal sync\n",
                mean(Samples["add-journal"]), percentile(Samples["add-journal"], 0.95), mean(Samples["add-wal"]),
                percentile(Samples["add-wal"], 0.95));

    std::printf("\nSUMMARY search_p95_100k_ms=%s search_p95_1m_ms=%s search_ratio_1m=%s open_1m_ms=%s "
                "save_1m_ms=%s export_ratio_1m=%s rss_ratio_1m=%s idle_cpu_pct=%s\n",
                summaryValue(figure(key("search-p95", 100000)), "%.3f").c_str(),
                summaryValue(figure(key("search-p95", 1000000)), "%.3f").c_str(),
                summaryValue(figure(key("search-ratio-worst", 1000000)), "%.0f").c_str(),
                summaryValue(figure(key("open", 1000000)), "%.1f").c_str(),
                summaryValue(figure(key("window-save-p95", 1000000))).c_str(),
                summaryValue(figure(key("export-ratio", 1000000))).c_str(),
                summaryValue(figure(key("resident-ratio", 1000000))).c_str(),
                summaryValue(figure("idle-shown-pct")).c_str());
}

} // namespace

// Offscreen there is neither a notification area nor window shaping; the
// window's warnings about them would bury the table.
static void quietWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietWarnings);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication app(argc, argv);
    vbwProtector::vbwInitializeProtector();
    if (argc == 4 && std::strcmp(argv[1], "--resident") == 0)
        return measureResident(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--open") == 0)
        return measureOpen(std::atoi(argv[2]), std::atoll(argv[3]));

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

    const auto manual = [](benchmark::internal::Benchmark* b, int iterations) {
        b->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
    };
    for (int contacts : sizes) {
        const bool million = contacts >= 1000000;
        for (const SearchText& text : SearchTexts) {
            manual(benchmark::RegisterBenchmark(key("Search", contacts, text.label).c_str(), search, contacts,
                                                text.text, std::string(text.label)),
                   million ? 40 : 100);
            manual(benchmark::RegisterBenchmark(key("Search-sqlite3", contacts, text.label).c_str(), searchInSqlite3,
                                                contacts, text.text, std::string(text.label)),
                   1);
        }
        manual(benchmark::RegisterBenchmark(key("SaveNew", contacts).c_str(), saveNew, contacts), 40);
        manual(benchmark::RegisterBenchmark(key("SaveEdited", contacts).c_str(), saveEdited, contacts), 40);
        manual(benchmark::RegisterBenchmark(key("Delete", contacts).c_str(), deleteSaved, contacts), 40);
        benchmark::RegisterBenchmark(key("GetAllPhones", contacts).c_str(), getAllPhones, contacts)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("GetAllPhonesByCat", contacts).c_str(), getAllPhonesByCat, contacts)
            ->Unit(benchmark::kMillisecond);
        manual(benchmark::RegisterBenchmark(key("Export", contacts).c_str(), exportContacts, contacts), million ? 2 : 3);
        manual(benchmark::RegisterBenchmark(key("Export-sqlite3", contacts).c_str(), exportInSqlite3, contacts),
               million ? 2 : 3);

        manual(benchmark::RegisterBenchmark(key("OpenProgram", contacts).c_str(), openProgram, contacts), 5);
        manual(benchmark::RegisterBenchmark(key("OpenMainWindow", contacts).c_str(), openWindow, contacts),
               million ? 3 : 5);
        QList<SearchText> keys = SearchTexts;
        keys << EmptiedText;
        for (const SearchText& text : keys)
            manual(benchmark::RegisterBenchmark(key("SearchKeystroke", contacts, text.label).c_str(), keystroke,
                                                contacts, text.text, std::string(text.label)),
                   million ? 20 : 40);
        manual(benchmark::RegisterBenchmark(key("SaveInWindow", contacts).c_str(), saveInWindow, contacts),
               million ? 15 : 20);
    }
    manual(benchmark::RegisterBenchmark("IdleCpu", idleCpu, 10000), 1);

    benchmark::RegisterBenchmark("AddContact/journal-delete-sync-full", addInJournalMode, false)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AddContact/journal-wal-sync-normal", addInJournalMode, true)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);

    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Windows.clear();
    Searches.clear();
    OpenPhoneBooks.clear();
    for (int contacts : sizes)
        if (!Samples[key("search", contacts, SearchTexts.first().label)].empty())
            residentSize(contacts);
    printTable(sizes);
    return 0;
}
