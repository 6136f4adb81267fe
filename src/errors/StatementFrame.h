#pragma once

#include "base/Failure.h"

#include <csetjmp>
#include <csignal>
#include <optional>

class QThread;

// One guarded statement while it runs. The frames form a per-thread stack, so
// the crash-signal handler knows which statement to hand a hardware fault to:
// it records the fault's exception code and jumps back into the frame.
//
// A frame remembers the event-loop level it was entered at. A fault found at a
// deeper level happened inside an event loop that the statement opened (a
// dialog's exec, a message box, QEventLoop::exec); jumping back would leave
// that loop half run, so the handler reports the fault and ends the program.
struct StatementFrame
{
    sigjmp_buf jump;
    StatementFrame* previous = nullptr;
    QThread* thread = nullptr;
    int loopLevel = 0;
    int stackDepth = 0;       // call-stack depth to restore when a fault
    int traceDepth = 0;       // abandons the procedures entered since
    volatile quint32 exceptionCode = 0;
    volatile int signal = 0;
};

// The innermost statement running on this thread, or null.
StatementFrame*& CurrentStatementFrame();

// True when a fault now can be handed to the frame: no event loop was entered
// since the frame's statement began. Only reads memory, so the crash handler
// may call it.
bool ReachableFromHere(const StatementFrame& frame);

// Runs one statement. Returns the failure it raised, whether thrown as a C++
// exception or arriving as a crash signal (number 65535), or nothing.
std::optional<Failure> AttemptStatement(void (*call)(void*), void* statement);
