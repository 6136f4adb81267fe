// Speed of the phone book on synthetic phone books of 10,000 and 100,000
// contacts (and 1,000,000 with --with-1m): the contact search, compared
// against the search statement in the sqlite3 program on the same file
// (bench_search); the main window with its real widgets offscreen (opening,
// each keystroke in the search box until the list is repainted, saves with
// their list reload, the CPU it takes while idle: bench_window); the data
// store's changes, lists and export, compared against sqlite3 -csv
// (bench_store); finding the duplicates (bench_duplicates); a phone book
// shared on a private PostgreSQL server (bench_shared). Runs with the error protector initialised, as the program
// does, so every guard's entry and exit hooks are counted. Each benchmark
// records its figures as counters; scripts/bench_table.py turns the JSON
// output (--benchmark_out) into the closing table and the SUMMARY line.
#include "bench_duplicates.h"
#include "bench_search.h"
#include "bench_shared.h"
#include "bench_store.h"
#include "bench_support.h"
#include "bench_window.h"

#include "errors/vbwProtector.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
        return measureOpen(QString::fromUtf8(argv[2]), std::atoll(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--listening-desk") == 0)
        return runListeningDesk(QString::fromUtf8(argv[2]));
    if (argc == 7 && std::strcmp(argv[1], "--desk") == 0)
        return runDesk(QString::fromUtf8(argv[2]), std::atoi(argv[3]), std::atoll(argv[4]), std::atoi(argv[5]),
                       QString::fromUtf8(argv[6]));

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
        registerSearchBenchmarks(contacts);
        registerStoreBenchmarks(contacts);
        registerWindowBenchmarks(contacts);
        registerDuplicateBenchmarks(contacts);
    }
    registerIdleCpu();
    registerJournalModes();
    for (int contacts : sizes)
        registerResidentSize(contacts);
    // The shared phone book at 100,000 contacts (and 1,000,000 with --with-1m).
    for (int contacts : sizes)
        if (contacts >= 100000)
            registerSharedBenchmarks(contacts);

    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    closeWindows();
    closePhoneBooks();
    stopSharedServer();
    return 0;
}
