// Speed of the main window with its real widgets, driven offscreen on
// synthetic phone books of 10,000 and 100,000 contacts: opening the window
// with every name listed, and each keystroke in the search box until the
// list has been repainted.
#include "PhoneBookGenerator.h"

#include "data/Connection.h"
#include "data/ConnectionParts.h"
#include "ui/main/FrmMain.h"
#include "ui/main/FrmMnu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// One scripted key press for the search benchmarks; label becomes the last part of the benchmark
// name.
struct Keystroke
{
    const char* label;
    QString before; // the search box's text before the key
    QString key;    // the character typed; empty for Backspace
};

// Each entry resets the search box to before and then types key, so a case measures one keystroke
// from a known state, including a Backspace that empties a one-letter box.
const QList<Keystroke> Keystrokes = {
    {"fa-1", QString(), QStringLiteral("ر")},
    {"fa-2", QStringLiteral("ر"), QStringLiteral("ض")},
    {"fa-3", QStringLiteral("عل"), QStringLiteral("ي")},
    {"digits-1", QString(), QStringLiteral("5")},
    {"digits-3", QStringLiteral("12"), QStringLiteral("3")},
    {"no-match-5", QStringLiteral("ژژژژ"), QStringLiteral("ژ")},
    {"backspace-to-empty", QStringLiteral("ر"), QString()},
};

// The phone books, generated once next to those of bench_data.
std::map<int, std::shared_ptr<Connection>> PhoneBooks;

// Generates the book when missing or older than the shipped database, then opens one connection
// kept for the whole run and shared by every benchmark of that size.
std::shared_ptr<Connection>& phoneBook(int contacts)
{
    // operator[] creates the empty entry that marks the size as not opened yet.
    auto& connection = PhoneBooks[contacts];
    if (!connection) {
        const QString path = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/phonebook-%1.db").arg(contacts);
        const QFileInfo shipped(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE));
        if (!QFileInfo(path).exists() || QFileInfo(path).lastModified() < shipped.lastModified()) {
            std::fprintf(stderr, "Generating a phone book of %d contacts...\n", contacts);
            QDir().mkpath(QStringLiteral(PHONEBOOK_BENCH_DATA_DIR));
            GeneratePhoneBook(shipped.filePath(), path, contacts);
        }
        connection = std::make_shared<Connection>();
        connection->Open(ConnectionTextFor(path));
    }
    return connection;
}

// Menus is declared before Window so it is constructed first and can be handed to Window's
// constructor; reversing the members would pass an unconstructed FrmMnu.
struct MainWindow
{
    explicit MainWindow(std::shared_ptr<Connection>& database)
        : Window(Menus, database)
    {
        Menus.SetMainWindow(&Window);
        Window.show();
        // Runs the events that show() queued, so the window has listed its names before the
        // constructor returns.
        QApplication::processEvents();
    }

    // Looked up by object name; returns null when no such child exists.
    QLineEdit* Search() { return Window.findChild<QLineEdit*>(QStringLiteral("TxtSearch")); }
    QTreeView* List() { return Window.findChild<QTreeView*>(QStringLiteral("LstNames")); }

    FrmMnu Menus;
    FrmMain Window;
};

void openWindow(benchmark::State& state, int contacts)
{
    std::shared_ptr<Connection>& database = phoneBook(contacts);
    int listed = 0;
    // Each iteration builds and destroys a whole window on the same open connection; listed keeps
    // the row count of the last one.
    for (auto _ : state) {
        MainWindow main(database);
        listed = main.List()->model()->rowCount();
    }
    state.counters["listed"] = listed;
}

// From the key press to the repainted list.
void keystroke(benchmark::State& state, int contacts, Keystroke stroke)
{
    // The window is built once, outside the timing, and reused by every iteration.
    std::shared_ptr<Connection>& database = phoneBook(contacts);
    MainWindow main(database);
    QLineEdit* search = main.Search();
    search->setFocus();
    // An empty key means Backspace; otherwise Key_unknown with the character as event text, which
    // the line edit inserts.
    const Qt::Key code = stroke.key.isEmpty() ? Qt::Key_Backspace : Qt::Key_unknown;
    for (auto _ : state) {
        // Resetting the text may itself start a search; its events are run while timing is paused
        // so only the keystroke below is measured.
        state.PauseTiming();
        search->setText(stroke.before);
        search->end(false);
        QApplication::processEvents();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, stroke.key);
        QApplication::sendEvent(search, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, stroke.key);
        QApplication::sendEvent(search, &release);
        // Runs the queued work the keystroke started, the search and the list's update included.
        QApplication::processEvents();
    }
    state.counters["listed"] = main.List()->model()->rowCount();
}

std::string name(const char* what, int contacts, const char* label = nullptr)
{
    // For example "SearchKeystroke/10000/fa-1", or "OpenMainWindow/10000" without a label.
    std::string text = std::string(what) + '/' + std::to_string(contacts);
    return label ? text + '/' + label : text;
}

} // namespace

// Offscreen there is neither a notification area nor window shaping; the
// window's warnings about them would bury the table.
static void quietWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only critical and fatal messages reach stderr.
    if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietWarnings);
    // Set before QApplication is constructed, since the platform is chosen then; a platform given
    // in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication app(argc, argv);
    // Removes the benchmark library's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    for (int contacts : {10000, 100000}) {
        benchmark::RegisterBenchmark(name("OpenMainWindow", contacts).c_str(), openWindow, contacts)
            ->Unit(benchmark::kMillisecond);
        for (const Keystroke& stroke : Keystrokes)
            benchmark::RegisterBenchmark(name("SearchKeystroke", contacts, stroke.label).c_str(), keystroke,
                                         contacts, stroke)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drops the cached connections while the application object still exists, rather than at
    // static destruction after main returns.
    PhoneBooks.clear();
    return 0;
}
