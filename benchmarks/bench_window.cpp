#include "bench_window.h"

#include "MainWindowFixture.h"
#include "bench_support.h"

#include "formats/csv/ContactExport.h"
#include "search/ContactCache.h"
#include "store/book/PhoneBook.h"
#include "store/engine/ConnectionParts.h"
#include "ui/common/MsgBox.h"
#include "ui/main/ContactEditor.h"
#include "ui/main/ContactListModel.h"
#include "ui/main/FrmMain.h"
#include "ui/main/FrmMnu.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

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
// widgets offscreen, and the waits the timings need.
struct MainWindow : MainWindowFixture
{
    explicit MainWindow(PhoneBook& book) : MainWindowFixture(book) {}

    // Makes the window, as the program does, counting the list's resets.
    void Open()
    {
        Load();
        QObject::connect(Window->Contacts(), &QAbstractItemModel::modelReset, Window->Contacts(),
                         [this] { ++Resets; });
    }

    QTreeView* List() const { return LstNames(); }

    // Waits for the list to change after Before resets, and paints it.
    bool Repainted(int Before)
    {
        if (!waitUntil([&] { return Resets > Before; }))
            return false;
        List()->viewport()->repaint();
        return true;
    }
    // Waits for the whole result of the list's latest request, and paints it
    // (the view lays out the rows it was given first).
    bool Complete()
    {
        if (!waitUntil([&] { return Window->ListComplete(); }))
            return false;
        List()->viewport()->repaint();
        return true;
    }
    // Waits until the window's search holds every contact's texts.
    bool InMemory()
    {
        const auto* search = Window->findChild<ContactSearch*>();
        return search && waitUntil([&] { return search->InMemory(); });
    }

    int Resets = 0;
};

// The windows the keystrokes are typed into, one per phone book.
std::map<PhoneBook*, std::unique_ptr<MainWindow>> Windows;

MainWindow& windowOver(PhoneBook& book)
{
    auto& window = Windows[&book];
    if (!window) {
        window = std::make_unique<MainWindow>(book);
        window->Open();
        window->Window->show();
        window->Complete();
        window->InMemory();
    }
    return *window;
}

// The phone book of that size in its file, opened.
PhoneBook& fileBook(int contacts)
{
    phoneBook(contacts);
    return *OpenPhoneBooks[contacts];
}

MainWindow& windowOf(int contacts)
{
    return windowOver(fileBook(contacts));
}

// Opening in this process, the phone book already open: from the window's
// construction to its first screenful painted, and from the window painted
// on screen to the first screenful.
void openWindow(benchmark::State& state, int contacts)
{
    phoneBook(contacts);
    std::vector<double> firsts;
    std::vector<double> afterAppearing;
    for (auto _ : state) {
        MainWindow main(*OpenPhoneBooks[contacts]);
        QElapsedTimer timer;
        timer.start();
        main.Open();
        main.Window->show();
        main.Window->repaint();
        const double appeared = elapsedMs(timer);
        if (!main.Repainted(0)) {
            state.SkipWithError("the list was not answered");
            break;
        }
        const double first = elapsedMs(timer);
        firsts.push_back(first);
        afterAppearing.push_back(first - appeared);
        state.SetIterationTime(first / 1000);
        // Let the search finish reading before the window goes.
        main.InMemory();
    }
    countSamples(state, "", firsts);
    countSamples(state, "after_appearing_", afterAppearing);
}

// Runs the program in a process of its own on the phone book of the
// connection text (--open), timed from before its start; false when it did
// not open. Times: the window painted, its first screenful, the search ready
// (every contact in memory), in ms; and the CPU time the process took up to
// the search ready, every thread's, which other work on the machine does not
// lengthen.
struct OpenTimes
{
    double Appeared = -1;
    double Usable = -1;
    double Ready = -1;
    double ReadyCpu = -1;
};
bool runOpenProbe(const QString& connectionText, OpenTimes& times)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--open"), connectionText, QString::number(realtimeNs())});
    const QStringList parts = probe.waitForFinished(180000)
        ? QString::fromLatin1(probe.readAllStandardOutput()).simplified().split(QLatin1Char(' '))
        : QStringList();
    if (parts.size() != 5 || parts.first() != QLatin1String("open"))
        return false;
    times = {parts.at(1).toDouble(), parts.at(2).toDouble(), parts.at(3).toDouble(), parts.at(4).toDouble()};
    return true;
}

// The program started in a process of its own on the phone book of the
// connection text (--open), to the window painted, to its first screenful
// and to its search ready; a phone-book file's search cache is as the
// previous start left it.
void openProgram(benchmark::State& state, const std::function<QString()>& connectionText)
{
    const QString text = connectionText();
    std::vector<double> appeared;
    std::vector<double> usable;
    std::vector<double> ready;
    for (auto _ : state) {
        OpenTimes times;
        if (!runOpenProbe(text, times)) {
            state.SkipWithError("the program did not open");
            break;
        }
        appeared.push_back(times.Appeared);
        usable.push_back(times.Usable);
        ready.push_back(times.Ready);
        state.SetIterationTime(usable.back() / 1000);
    }
    countSamples(state, "appeared_", appeared);
    countSamples(state, "usable_", usable);
    countSamples(state, "ready_", ready);
}

// Empties the page cache of the machine; false when this process may not.
bool dropPageCache()
{
    sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2 && drop.flush();
}

// The program's start on a phone-book file in a process of its own, each
// time without the search's cache file (the texts read from the database;
// the probe then writes the cache) and with the cache it wrote: to the first
// screenful and to the search ready. With Cold, the page cache is emptied
// before each start; where that is not allowed the benchmark says so and
// measures nothing.
void openWithCache(benchmark::State& state, int contacts, bool cold)
{
    phoneBook(contacts);
    const QString text = ConnectionTextFor(phoneBookPath(contacts));
    const QString cache = ContactCache::PathFor(phoneBookPath(contacts));
    std::vector<double> usable[2];
    std::vector<double> ready[2];
    std::vector<double> readyCpu[2];
    bool skipped = false;
    for (auto _ : state) {
        for (const bool cached : {false, true}) {
            if (!cached)
                QFile::remove(cache);
            if (cold && !skipped && !dropPageCache()) {
                std::fprintf(stderr, "%s: skipped, the page cache cannot be dropped here (writing "
                                     "/proc/sys/vm/drop_caches needs root)\n",
                             key("ColdOpen", contacts).c_str());
                skipped = true;
            }
            if (skipped)
                break;
            OpenTimes times;
            if (!runOpenProbe(text, times)) {
                state.SkipWithError("the program did not open");
                return;
            }
            usable[cached].push_back(times.Usable);
            ready[cached].push_back(times.Ready);
            readyCpu[cached].push_back(times.ReadyCpu);
        }
        state.SetIterationTime(usable[1].empty() ? 0 : usable[1].back() / 1000);
    }
    state.counters["skipped"] = skipped ? 1 : 0;
    countSamples(state, "usable_nocache_", usable[0]);
    countSamples(state, "ready_nocache_", ready[0]);
    countSamples(state, "usable_cache_", usable[1]);
    countSamples(state, "ready_cache_", ready[1]);
    countSamples(state, "ready_cpu_nocache_", readyCpu[0]);
    countSamples(state, "ready_cpu_cache_", readyCpu[1]);
}

// The CPU time of the calling thread, in ms.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Ticks on the window's thread every millisecond from Start to Stop. A tick
// comes late by as long as the thread was busy with something else: each gap
// between ticks beyond the interval is a stall, during which a pressed key or
// a repaint waits. On a machine whose cores are shared by other programs a
// gap also holds the time the thread waited for a core; the thread's CPU time
// between two ticks (busy) is its own work alone.
class Heartbeat
{
public:
    static constexpr int IntervalMs = 1;

    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(IntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    void Start()
    {
        stalls_.clear();
        busy_.clear();
        last_.start();
        lastCpu_ = threadCpuMs();
        timer_.start();
    }
    // The stretch since the last tick counts as well.
    void Stop()
    {
        tick();
        timer_.stop();
    }
    // Each gap beyond the interval, in ms.
    const std::vector<double>& Stalls() const { return stalls_; }
    // The thread's CPU time between each two ticks, in ms.
    const std::vector<double>& Busy() const { return busy_; }

private:
    void tick()
    {
        const double cpu = threadCpuMs();
        stalls_.push_back(std::max(0.0, elapsedMs(last_) - IntervalMs));
        busy_.push_back(cpu - lastCpu_);
        last_.start();
        lastCpu_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer last_;
    double lastCpu_ = 0;
    std::vector<double> stalls_;
    std::vector<double> busy_;
};

// From the key press in the search box to the list repainted with the first
// screenful, the time of each repetition; to the whole result in the list in
// the counter whole_ms. An empty text is Backspace after its first letter.
// Over the same stretch, the longest stall of the window's thread and the
// 99th percentile of its heartbeat's gaps (stall_max_ms, stall_p99_ms), and
// the same of its CPU time between two ticks (busy_max_ms, busy_p99_ms).
void keystroke(benchmark::State& state, const std::function<PhoneBook&()>& book, QString text)
{
    MainWindow& main = windowOver(book());
    auto* search = main.TxtSearch();
    search->setFocus();
    const QString before = text.isEmpty() ? QStringLiteral("ر") : text.chopped(1);
    const QString typed = text.right(1);
    const Qt::Key code = typed.isEmpty() ? Qt::Key_Backspace : Qt::Key_unknown;
    Heartbeat heartbeat;
    for (auto _ : state) {
        search->setText(before);
        search->end(false);
        main.Complete();
        const int resets = main.Resets;
        QElapsedTimer timer;
        timer.start();
        heartbeat.Start();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, typed);
        QApplication::sendEvent(search, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, typed);
        QApplication::sendEvent(search, &release);
        if (!main.Repainted(resets)) {
            state.SkipWithError("the list was not answered");
            break;
        }
        state.SetIterationTime(elapsedMs(timer) / 1000);
        main.Complete();
        state.counters["whole_ms"] = elapsedMs(timer);
        heartbeat.Stop();
        const std::vector<double>& stalls = heartbeat.Stalls();
        state.counters["stall_max_ms"] = *std::max_element(stalls.begin(), stalls.end());
        state.counters["stall_p99_ms"] = percentile(stalls, 0.99);
        const std::vector<double>& busy = heartbeat.Busy();
        state.counters["busy_max_ms"] = *std::max_element(busy.begin(), busy.end());
        state.counters["busy_p99_ms"] = percentile(busy, 0.99);
    }
    state.counters["rows"] = double(main.Window->Contacts()->Count());
    state.SetLabel(text.toStdString());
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
        PhoneBook book;
        book.Open(ConnectionTextFor(copy));
        MainWindow main(book);
        main.Open();
        main.Window->show();
        main.Complete();
        main.InMemory();
        auto* category = main.CboCategory();
        auto* name = main.TxtName();
        QTreeView* list = main.List();
        std::vector<double> saveNew;
        std::vector<double> saveEdited;
        std::vector<double> deleted;
        const auto timed = [&](std::vector<double>& times, auto click) {
            const int resets = main.Resets;
            QElapsedTimer timer;
            timer.start();
            click();
            const bool shown = main.Repainted(resets);
            times.push_back(elapsedMs(timer));
            main.Complete();
            return shown;
        };
        int saved = 0;
        for (auto _ : state) {
            ++saved;
            // Chosen as from the box's list, which reloads the list.
            category->setCurrentText(QStringLiteral("دوستان"));
            emit category->activated(category->currentIndex());
            main.Window->MnuNew_Click();
            name->setText(QStringLiteral("ذخيره در پنجره %1").arg(saved));
            bool shown = timed(saveNew, [&] { main.Window->Editor()->CmdSave_Click(); });

            category->setCurrentText(ContactExport::AllCategories);
            emit category->activated(category->currentIndex());
            main.Complete();
            list->setCurrentIndex(list->model()->index(saved % 200, 0));
            main.Window->MnuEdit_Click();
            name->setText(QStringLiteral("ويرايش در پنجره %1").arg(saved));
            shown = timed(saveEdited, [&] { main.Window->Editor()->CmdSave_Click(); }) && shown;

            list->setCurrentIndex(list->model()->index(saved % 200, 0));
            shown = timed(deleted, [&] { main.Window->MnuDelete_Click(); }) && shown;
            if (!shown) {
                state.SkipWithError("the list was not reloaded");
                break;
            }
            state.SetIterationTime(saveEdited.back() / 1000);
        }
        countSamples(state, "new_", saveNew);
        countSamples(state, "edited_", saveEdited);
        countSamples(state, "delete_", deleted);
        std::vector<double> all = saveNew;
        all.insert(all.end(), saveEdited.begin(), saveEdited.end());
        all.insert(all.end(), deleted.begin(), deleted.end());
        countSamples(state, "all_", all);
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
    main.TxtSearch()->clear();
    main.Complete();
    // The windows of the other phone books would scroll their banners too.
    for (auto& [other, window] : Windows)
        if (window.get() != &main)
            window->Window->hide();
    for (auto _ : state) {
        main.Window->show();
        state.counters["shown_pct"] = cpuWhileIdle(5);
        main.Window->hide();
        state.counters["hidden_pct"] = cpuWhileIdle(5);
        main.Window->show();
    }
}

// The keystrokes in the search box of the window over the book.
void registerKeystrokes(const char* what, int contacts, const std::function<PhoneBook&()>& book)
{
    QList<SearchText> keys = SearchTexts;
    keys << EmptiedText;
    for (const SearchText& text : keys)
        sampled(benchmark::RegisterBenchmark(key(what, contacts, text.label).c_str(), keystroke, book, text.text),
                contacts >= 1000000 ? 20 : 40);
}

} // namespace

// The program's start up to the main window showing the first screenful of
// the full list, as the program opens it: the application object and the
// protector (made in main), the connection, the window; then up to its search
// holding every contact in memory. Prints "open <window painted ms> <first
// screenful ms> <search ready ms>", all from Start, and the process's CPU
// time up to the search ready in ms. A phone-book file's
// search cache is then written, if it was not current, before the probe ends.
int measureOpen(const QString& connectionText, qint64 startNs)
{
    const auto sinceStart = [startNs] { return double(realtimeNs() - startNs) / 1e6; };
    auto* book = new PhoneBook;
    book->Open(connectionText);
    auto* main = new MainWindow(*book);
    main->Open();
    main->Window->show();
    main->Window->repaint();
    const double appeared = sinceStart();
    if (!main->Repainted(0))
        return 1;
    const double usable = sinceStart();
    if (!main->InMemory())
        return 1;
    const double ready = sinceStart();
    std::printf("open %.3f %.3f %.3f %.3f\n", appeared, usable, ready, cpuSeconds() * 1000);
    std::fflush(stdout);
    if (!book->Xcon().IsServer()) {
        const QString cache = ContactCache::PathFor(book->Xcon().FilePath());
        waitUntil([&] { return QFile::exists(cache); });
    }
    // Closing the window and the search would only slow the benchmark down.
    std::_Exit(0);
}

void registerWindowBenchmarks(int contacts)
{
    const bool million = contacts >= 1000000;
    const auto text = [contacts] {
        phoneBook(contacts);
        return ConnectionTextFor(phoneBookPath(contacts));
    };
    manual(benchmark::RegisterBenchmark(key("OpenProgram", contacts).c_str(), openProgram, text), 5);
    manual(benchmark::RegisterBenchmark(key("SearchReady", contacts).c_str(), openWithCache, contacts, false),
           million ? 3 : 5);
    manual(benchmark::RegisterBenchmark(key("ColdOpen", contacts).c_str(), openWithCache, contacts, true),
           million ? 2 : 3);
    manual(benchmark::RegisterBenchmark(key("OpenMainWindow", contacts).c_str(), openWindow, contacts),
           million ? 3 : 5);
    registerKeystrokes("SearchKeystroke", contacts, [contacts]() -> PhoneBook& { return fileBook(contacts); });
    manual(benchmark::RegisterBenchmark(key("SaveInWindow", contacts).c_str(), saveInWindow, contacts),
           million ? 15 : 20);
}

void registerSharedWindowBenchmarks(int contacts, const std::function<QString()>& connectionText,
                                    const std::function<PhoneBook&()>& book)
{
    manual(benchmark::RegisterBenchmark(key("SharedOpenProgram", contacts).c_str(), openProgram, connectionText), 5);
    registerKeystrokes("SharedSearchKeystroke", contacts, book);
}

void registerIdleCpu()
{
    manual(benchmark::RegisterBenchmark("IdleCpu", idleCpu, 10000), 1);
}

void closeWindows()
{
    Windows.clear();
}
