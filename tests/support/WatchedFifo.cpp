#include "WatchedFifo.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto Patience = std::chrono::seconds(5);

} // namespace

WatchedFifo::WatchedFifo(const QString& Path) : path_(Path)
{
    made_ = ::mkfifo(QFile::encodeName(path_).constData(), 0600) == 0;
    if (!made_)
        return;
    watchdog_ = std::thread([this] {
        const auto from = std::chrono::steady_clock::now();
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - from < Patience)
                continue;
            // Succeeds only while a reader has the FIFO open or waits in
            // open(); again for each time a reader blocks.
            const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                unblocked_ = true;
                ::close(fd);
            }
        }
    });
}

WatchedFifo::~WatchedFifo()
{
    done_ = true;
    if (watchdog_.joinable())
        watchdog_.join();
}
