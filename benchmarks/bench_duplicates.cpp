#include "bench_duplicates.h"

#include "bench_support.h"

#include "duplicates/DuplicateJob.h"
#include "store/book/Connection.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The generated book's duplicates are its numbers and e-mail addresses that
// two contacts or more happen to share (the few digits of its addresses and
// account numbers make many); the counters say how many groups were found.
void findDuplicates(benchmark::State& state, int contacts)
{
    const QString text = phoneBook(contacts).ReaderConnectionText();
    std::vector<double> times;
    double cpuMs = 0;
    std::size_t strong = 0;
    std::size_t weak = 0;
    for (auto _ : state) {
        DuplicateJob job(text);
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuMs();
        if (!job.Run()) {
            state.SkipWithError("the job was cancelled");
            break;
        }
        times.push_back(elapsedMs(timer));
        cpuMs += processCpuMs() - cpuBefore;
        state.SetIterationTime(times.back() / 1000);
        weak =
            std::size_t(std::count_if(job.Groups().begin(), job.Groups().end(), [](const auto& g) { return g.Weak; }));
        strong = job.Groups().size() - weak;
    }
    countSamples(state, "", times);
    // The CPU of both threads, which the machine's other work does not
    // stretch as it does the time.
    state.counters["cpu_ms"] = times.empty() ? 0 : cpuMs / double(times.size());
    state.counters["strong_groups"] = double(strong);
    state.counters["weak_groups"] = double(weak);
}

} // namespace

void registerDuplicateBenchmarks(int contacts)
{
    manual(benchmark::RegisterBenchmark(key("Duplicates", contacts).c_str(), findDuplicates, contacts), 3);
}
