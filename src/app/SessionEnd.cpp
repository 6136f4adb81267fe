/*
 * Turns SIGTERM and SIGHUP into the Qt signal Ended. The constructor makes a non-blocking Unix
 * socket pair and stores its write end in the file-scope writeEnd. It then installs signalArrived
 * for both signals and watches the read end with a QSocketNotifier. A signal makes the handler
 * write one byte, the notifier wakes the event loop, and Notifier_Activated drains the socket and
 * emits Ended once. Close, run by the destructor or by a constructor that fails, gives the signals
 * their default action back before it closes both ends.
 */
#include "app/SessionEnd.h"

#include "base/Failure.h"
#include "errors/Guard.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP};

// The socket pair's end the handler writes to; -1 while nobody listens.
volatile sig_atomic_t writeEnd = -1;

void signalArrived(int)
{
    // The handler's write can change errno. Restoring it keeps the interrupted code from seeing a
    // value it did not set.
    const int savedErrno = errno;
    const char byte = 1;
    // A full socket already holds a wake-up: this byte may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

void restoreDefaults()
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int signal : Signals)
        ::sigaction(signal, &fallback, nullptr);
}

Failure failure(const char* what)
{
    return Failure(errno, QStringLiteral("The end of the desktop session cannot be heard (%1: %2); at a logout the "
                                         "program ends without its last steps.")
                              .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

SessionEnd::SessionEnd(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        throw failure("socketpair");
    readEnd_ = ends[0];
    writeEnd = ends[1];
    struct sigaction action = {};
    action.sa_handler = signalArrived;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : Signals) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            // The failure is built before Close, whose calls may change errno, so it reports
            // sigaction's own error.
            const Failure failed = failure("sigaction");
            Close();
            throw failed;
        }
    }
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SessionEnd::Notifier_Activated);
}

SessionEnd::~SessionEnd()
{
    Close();
}

void SessionEnd::Close()
{
    // The defaults come back first, and writeEnd becomes -1 before the close, so a signal arriving
    // meanwhile never writes into a descriptor just closed.
    restoreDefaults();
    notifier_.reset();
    const int write = writeEnd;
    writeEnd = -1;
    ::close(write);
    ::close(readEnd_);
    readEnd_ = -1;
}

void SessionEnd::Notifier_Activated()
{
    Guard g(QStringLiteral("SessionEnd"), QStringLiteral("Notifier_Activated(Sub)"));
    char bytes[64];
    // Reads until the non-blocking socket is empty (read gives 0 or -1), so several signals make a
    // single activation.
    while (g.value(8, [&] { return ::read(readEnd_, bytes, sizeof bytes); }) > 0) {
    }
    if (g.test(9, [&] { return ended_; }))
        return;
    g(10, [&] { ended_ = true; });
    g(11, [&] { emit Ended(); });
}
