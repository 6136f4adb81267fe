// make bench-load: a phone book of 1,000,000 contacts, then 10,000 rounds in
// a row of adding a contact and searching, as fast as they go. Prints the
// time and the memory every 1,000 rounds; ends with status 1 when a round
// failed or the memory grew after the first 1,000 rounds (by more than 8 MiB).
#include "ContactOracle.h"
#include "PhoneBookGenerator.h"

#include "errors/vbwErrHandler.h"
#include "store/book/ClsDataBase.h"
#include "store/engine/ConnectionParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Rounds = 10000;
constexpr int ReportEvery = 1000;
constexpr double AllowedGrowthMiB = 8;

// Counts failures instead of showing them; the guard leaves its procedure.
class CountingDialog : public vbwErrHandler::ErrorDialog
{
public:
    int Show() override
    {
        ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(vbwErrHandler::ErrorText));
        return 1;
    }
    int failures = 0;
};

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

double heapMiB()
{
    return double(mallinfo2().uordblks) / (1 << 20);
}

// The phone book of that size, generated once and kept with the benchmarks'
// phone books; the rounds run on a copy.
QString workingCopy(int contacts)
{
    const QString kept = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/phonebook-%1.db").arg(contacts);
    const QFileInfo shipped(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE));
    if (!QFileInfo(kept).exists() || QFileInfo(kept).lastModified() < shipped.lastModified()) {
        std::fprintf(stderr, "Generating a phone book of %d contacts...\n", contacts);
        QDir().mkpath(QStringLiteral(PHONEBOOK_BENCH_DATA_DIR));
        GeneratePhoneBook(shipped.filePath(), kept, contacts);
    }
    const QString copy = QStringLiteral(PHONEBOOK_BENCH_DATA_DIR "/load-%1.db").arg(contacts);
    QFile::remove(copy);
    if (!QFile::copy(kept, copy))
        qFatal("cannot copy %s", qPrintable(kept));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int contacts = 1000000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--contacts") == 0)
            contacts = std::atoi(argv[i + 1]);
    const QString path = workingCopy(contacts);
    CountingDialog dialog;
    vbwErrHandler::SetErrorDialog(&dialog);
    ClsDataBase data;
    double grownFrom = 0;
    double endMiB = 0;
    {
        Connection connection;
        connection.Open(ConnectionTextFor(path));
        // One search walked to its end fills the page cache to its limit.
        {
            Recordset rs;
            ContactOracle::SearchName(QStringLiteral("ژژژژژ"), rs, connection);
        }
        const QStringList texts{QStringLiteral("ر"), QStringLiteral("علي"), QStringLiteral("09"),
                                QStringLiteral("م")};
        const FieldValues fields{{1, QStringLiteral("021-5555")}, {2, QStringLiteral("09121234567")}};
        std::printf("%d contacts; each round adds one and searches, reading the first 20 found\n", contacts);
        std::printf("%8s %12s %12s %12s %12s\n", "rounds", "add ms", "search ms", "resident MiB", "heap MiB");
        QElapsedTimer clock;
        qint64 addNs = 0;
        qint64 searchNs = 0;
        for (int round = 1; round <= Rounds; ++round) {
            clock.start();
            data.AddContact(1, QStringLiteral("بار %1").arg(round), QStringLiteral("توضيح"), fields, connection);
            addNs += clock.nsecsElapsed();
            clock.start();
            Recordset rs;
            ContactOracle::SearchName(texts[round % texts.size()], rs, connection);
            for (int row = 0; row < 20 && !rs.EOF(); ++row) {
                rs.Fields(QStringLiteral("Name"));
                rs.MoveNext();
            }
            searchNs += clock.nsecsElapsed();
            if (round % ReportEvery == 0) {
                endMiB = residentMiB();
                if (round == ReportEvery)
                    grownFrom = endMiB;
                std::printf("%8d %12.3f %12.3f %12.1f %12.1f\n", round, addNs / 1e6 / ReportEvery,
                            searchNs / 1e6 / ReportEvery, endMiB, heapMiB());
                std::fflush(stdout);
                addNs = searchNs = 0;
            }
        }
    }
    QFile::remove(path);
    const double growth = endMiB - grownFrom;
    std::printf("memory grew %.1f MiB from round %d to round %d; %d failures\n", growth, ReportEvery, Rounds,
                dialog.failures);
    return dialog.failures == 0 && growth <= AllowedGrowthMiB ? 0 : 1;
}
