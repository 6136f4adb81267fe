// A crash inside the memory allocator while it holds its lock. The
// allocator of this test takes a lock of its own around the system's, and can
// be made to crash while holding it, as a damaged heap makes the real one do.
// Not built with AddressSanitizer, which brings its own allocator.

#include "ChildProcess.h"
#include "ScriptedErrorDialog.h"

#include "errors/Guard.h"
#include "errors/vbwExceptionFilter.h"

#include <QElapsedTimer>
#include <QTest>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t size);

namespace {

pthread_mutex_t allocatorLock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> crashInsideTheAllocator{false};

} // namespace

extern "C" void* malloc(size_t size)
{
    pthread_mutex_lock(&allocatorLock);
    if (crashInsideTheAllocator.exchange(false)) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    void* block = __libc_malloc(size);
    pthread_mutex_unlock(&allocatorLock);
    return block;
}

class TstAllocatorCrash : public QObject
{
    Q_OBJECT
private slots:
    void crashWithTheAllocatorLockedEndsTheProgram()
    {
        QElapsedTimer clock;
        clock.start();
        const ChildResult child = RunInChild([] {
            vbwHandleException();
            ScriptedErrorDialog dialog({ActionCode::Skip});
            Guard g(QStringLiteral("FrmMain"), QStringLiteral("CmdSave_Click(Sub)"));
            g(8, [] {
                crashInsideTheAllocator = true;
                void* volatile block = std::malloc(32);
                std::free(block);
            });
            std::fputs("went on\n", stderr);
        });
        QVERIFY2(WIFSIGNALED(child.status), child.errors.constData());
        QCOMPARE(WTERMSIG(child.status), SIGSEGV);
        QVERIFY2(child.errors.contains("Exception: Access Violation inside the memory allocator, which stayed locked; "
                                       "the program ends"),
                 child.errors.constData());
        QVERIFY(!child.errors.contains("went on"));
        QVERIFY2(clock.elapsed() < 9000, "waited for the allocator's lock");
    }

    // A crash elsewhere leaves the allocator free: the guard reports it and
    // the program goes on at once.
    void crashOutsideTheAllocatorGoesOn()
    {
        const ChildResult child = RunInChild([] {
            vbwHandleException();
            ScriptedErrorDialog dialog({ActionCode::Skip});
            Guard g(QStringLiteral("FrmMain"), QStringLiteral("CmdSave_Click(Sub)"));
            g(8, [] {
                volatile int* nowhere = nullptr;
                *nowhere = 1;
            });
            std::fprintf(stderr, "went on after %s\n", qPrintable(dialog.Reports.value(0).Description));
        });
        QVERIFY2(WIFEXITED(child.status), child.errors.constData());
        QVERIFY2(child.errors.contains("went on after Exception: Access Violation"), child.errors.constData());
    }
};

QTEST_GUILESS_MAIN(TstAllocatorCrash)
#include "tst_AllocatorCrash.moc"
