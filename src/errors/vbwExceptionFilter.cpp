/*
 * Installs handlers for crash signals and turns each fault into an exception code and text from a
 * constant table. vbwHandleException finds the calling thread's stack bounds, gives it an
 * alternate signal stack and registers crashHandler. crashHandler jumps back into the innermost
 * reachable StatementFrame, or else writes one line and re-raises the signal with its default
 * action. After such a jump, vbwEndIfAllocatorLocked probes malloc under an alarm, so a fault
 * inside the allocator ends the program instead of hanging it.
 */
#include "errors/vbwExceptionFilter.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/StatementFrame.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

struct ExceptionName
{
    quint32 code;
    const char* text;
};

constexpr ExceptionName Texts[] = {
    {0xC0000005, "Exception: Access Violation"},
    {0x80000002, "Exception: Datatype Misalignment"},
    {0x80000003, "Exception: Breakpoint"},
    {0x80000004, "Exception: Single Step"},
    {0xC000008C, "Exception: Array Bounds Exceeded"},
    {0xC000008D, "Exception: Float Denormal Operand"},
    {0xC000008E, "Exception: Float Divide By Zero"},
    {0xC000008F, "Exception: Float Inexact Result"},
    {0xC0000090, "Exception: Float Invalid Operation"},
    {0xC0000091, "Exception: Float Overflow"},
    {0xC0000092, "Exception: Float Stack Check"},
    {0xC0000093, "Exception: Float Underflow"},
    {0xC0000094, "Exception: Integer Divide By Zero"},
    {0xC0000095, "Exception: Integer Overflow"},
    {0xC0000096, "Exception: Priv Instruction"},
    {0xC0000006, "Exception: In Page Error"},
    {0xC000001D, "Exception: Illegal Instruction"},
    {0xC0000025, "Exception: Non Continuable Exception"},
    {0xC00000FD, "Exception: Stack Overflow"},
    {0xC0000026, "Exception: Invalid Disposition"},
    {0x80000001, "Exception: Guard Page"},
    {0xC0000008, "Exception: Invalid Handle"},
    {0xC000013A, "Exception: Control C Exit"},
};

constexpr const char* UnknownText = "Unknown Exception";

// Async-signal-safe: a lookup in a constant table.
const char* exceptionText(quint32 code)
{
    for (const ExceptionName& name : Texts) {
        if (name.code == code)
            return name.text;
    }
    return UnknownText;
}

// The signals handed to crashHandler, each installed in vbwHandleException.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// The lowest address of the main thread's stack, found when the handlers are
// installed (the lookup is not async-signal-safe).
uintptr_t stackLimit = 0;
// A fault this far below or above the stack limit counts as a stack overflow:
// the kernel keeps a guard gap of 1 MiB under the main stack.
constexpr uintptr_t StackOverflowMargin = 1024 * 1024 + 64 * 1024;

// An address counts when it lies between the limit minus the margin and 64 KiB above the limit.
// With limit L, a fault at L - 4096 is an overflow and one at L + 100000 is not. A zero limit or a
// null address stays an Access Violation.
bool nearStackLimit(const void* address)
{
    const auto a = reinterpret_cast<uintptr_t>(address);
    if (stackLimit == 0 || a == 0)
        return false;
    return a + StackOverflowMargin >= stackLimit && a < stackLimit + 64 * 1024;
}

void writeAll(const char* text)
{
    size_t left = std::strlen(text);
    // Loops because write may take only part of the text or be interrupted; any other error gives
    // up.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

void crashHandler(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    const bool overflow = signal == SIGSEGV && nearStackLimit(info->si_addr);
    const quint32 code = vbwExceptionCode(signal, info->si_code, overflow);

    StatementFrame* const frame = CurrentStatementFrame();
    // Jumps only when the frame's statement has opened no event loop since it began.
    // AttemptStatement then returns the fault as a failure.
    if (frame && ReachableFromHere(*frame)) {
        frame->exceptionCode = code;
        frame->signal = signal;
        siglongjmp(frame->jump, 1);
    }

    // No guard can take it: say so in one line and end with the signal's
    // default action, so the exit status still names the signal.
    writeAll(program_invocation_short_name);
    writeAll(": ");
    writeAll(exceptionText(code));
    writeAll(" (");
    writeAll(sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
    writeAll(frame ? ") inside an event loop that a guarded statement opened, outside any guarded statement of its own; "
                     "the program ends\n"
                   : ") outside any guarded statement; the program ends\n");

    // Restores the default action and re-raises, so the process ends by this very signal;
    // SA_NODEFER leaves it unblocked here.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    errno = savedErrno;
    raise(signal);
}

// The crash that vbwEndIfAllocatorLocked is checking after.
volatile sig_atomic_t checkedSignal = 0;
volatile quint32 checkedCode = 0;
constexpr unsigned AllocatorWaitSeconds = 3;

// Runs when the allocator probe outlasts its alarm. It reports with the saved crash code and ends
// by the saved signal, with _exit used if raise returns.
void allocatorStayedLocked(int)
{
    writeAll(program_invocation_short_name);
    writeAll(": ");
    writeAll(exceptionText(checkedCode));
    writeAll(" inside the memory allocator, which stayed locked; the program ends\n");
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(checkedSignal, &fallback, nullptr);
    raise(checkedSignal);
    _exit(128 + checkedSignal);
}

void findStackLimit()
{
    pthread_attr_t attributes;
    // On failure stackLimit stays 0, and no fault then counts as a stack overflow.
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
        stackLimit = reinterpret_cast<uintptr_t>(low);
    pthread_attr_destroy(&attributes);
}

void installAlternateStack()
{
    static bool installed = false;
    if (installed)
        return;
    // Large enough for the handler, also on machines with wide vector
    // registers; never freed, the handlers stay for the life of the process.
    // Held here as well as by the system, so leak checkers see it in use.
    static void* memory = nullptr;
    // At least 64 KiB, or the system's minimum signal stack size when that is larger.
    const size_t size = std::max<size_t>(sysconf(_SC_SIGSTKSZ), 64 * 1024);
    memory = std::malloc(size);
    stack_t alternate = {};
    alternate.ss_sp = memory;
    if (!alternate.ss_sp)
        throw Failure(7, QStringLiteral("Out of memory"));
    alternate.ss_size = size;
    // Needed by SA_ONSTACK, since a handler cannot run on a stack that has already overflowed.
    if (sigaltstack(&alternate, nullptr) != 0)
        throw Failure(errno, QString::fromLocal8Bit(std::strerror(errno)));
    installed = true;
}

} // namespace

QString vbwExceptionText(quint32 code)
{
    return QString::fromLatin1(exceptionText(code));
}

// Picks the code from the signal and its si_code, so SIGFPE with FPE_INTDIV gives 0xC0000094. An
// unlisted combination gives 0, which exceptionText reports as Unknown Exception.
quint32 vbwExceptionCode(int signal, int siCode, bool stackOverflow)
{
    switch (signal) {
    case SIGSEGV:
        return stackOverflow ? 0xC00000FD : 0xC0000005;
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        }
        return 0;
    case SIGILL:
        return siCode == ILL_PRVOPC ? 0xC0000096 : 0xC000001D;
    case SIGBUS:
        switch (siCode) {
        case BUS_ADRALN: return 0x80000002;
        case BUS_ADRERR:
        case BUS_OBJERR: return 0xC0000006;
        }
        return 0;
    case SIGTRAP:
        return siCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    }
    return 0;
}

// A fault may strike while the allocator holds its lock, which the jump never releases, so a later
// malloc would hang. A three-second SIGALRM bounds the probe, after which allocatorStayedLocked
// ends the program. The previous SIGALRM handler and any pending alarm are then put back.
void vbwEndIfAllocatorLocked(int signal, quint32 code)
{
    checkedSignal = signal;
    checkedCode = code;
    struct sigaction waiting = {};
    struct sigaction previous = {};
    waiting.sa_handler = allocatorStayedLocked;
    sigemptyset(&waiting.sa_mask);
    sigaction(SIGALRM, &waiting, &previous);
    const unsigned pending = alarm(AllocatorWaitSeconds);
    // A block from the allocator's front door, then every arena's lock.
    void* volatile block = std::malloc(64);
    std::free(block);
    // malloc_trim walks every arena, so a lock left held in any of them is met here.
    malloc_trim(0);
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    if (pending > 0)
        alarm(pending);
}

void vbwHandleException()
{
    Guard g(Guard::Protector{}, QStringLiteral("vbwHandleException"));
    g(23, [] { findStackLimit(); });
    g(24, [] { installAlternateStack(); });
    for (const int signal : CrashSignals) {
        g(25, [signal] {
            struct sigaction action = {};
            action.sa_sigaction = crashHandler;
            // SA_SIGINFO supplies si_code and si_addr, SA_NODEFER keeps the signal unblocked after
            // a jump out, and SA_ONSTACK runs the handler on the alternate stack.
            action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            if (sigaction(signal, &action, nullptr) != 0)
                throw Failure(errno, QString::fromLocal8Bit(std::strerror(errno)));
        });
    }
}
