#pragma once

#include "errors/Failure.h"

#include <csetjmp>
#include <csignal>
#include <optional>

// One guarded statement while it runs. The frames form a per-thread stack, so
// the crash-signal handler knows which statement to hand a hardware fault to:
// it records the fault's exception code and jumps back into the frame.
struct StatementFrame
{
    sigjmp_buf jump;
    StatementFrame* previous = nullptr;
    int stackDepth = 0;       // call-stack depth to restore when a fault
    int traceDepth = 0;       // abandons the procedures entered since
    volatile quint32 exceptionCode = 0;
};

// The innermost statement running on this thread, or null.
StatementFrame*& CurrentStatementFrame();

// Runs one statement. Returns the failure it raised, whether thrown as a C++
// exception or arriving as a crash signal (number 65535), or nothing.
std::optional<Failure> AttemptStatement(void (*call)(void*), void* statement);
