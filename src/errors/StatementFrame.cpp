#include "errors/StatementFrame.h"

#include "errors/vbwExceptionFilter.h"
#include "errors/vbwProtector.h"

#include <QThread>

#include <new>

StatementFrame*& CurrentStatementFrame()
{
    static thread_local StatementFrame* top = nullptr;
    return top;
}

bool ReachableFromHere(const StatementFrame& frame)
{
    return frame.thread->loopLevel() == frame.loopLevel;
}

std::optional<Failure> AttemptStatement(void (*call)(void*), void* statement)
{
    StatementFrame frame;
    frame.previous = CurrentStatementFrame();
    frame.stackDepth = vbwProtector::StackDepth;
    frame.traceDepth = vbwProtector::TraceDepth;
    frame.thread = QThread::currentThread();
    frame.loopLevel = frame.thread->loopLevel();
    CurrentStatementFrame() = &frame;

    // The mask is not saved: the crash handler runs with SA_NODEFER, so a jump
    // out of it leaves the signal mask as it was, and the statement stays cheap.
    if (sigsetjmp(frame.jump, 0) != 0) {
        CurrentStatementFrame() = frame.previous;
        // Before anything here allocates memory.
        vbwEndIfAllocatorLocked(frame.signal, frame.exceptionCode);
        // Procedures entered after this statement began were abandoned by the
        // jump without their exit hooks.
        vbwProtector::StackDepth = frame.stackDepth;
        vbwProtector::TraceDepth = frame.traceDepth;
        return Failure(65535, vbwExceptionText(frame.exceptionCode));
    }

    std::optional<Failure> failure;
    try {
        call(statement);
    } catch (const Failure& f) {
        failure = f;
    } catch (const std::bad_alloc&) {
        failure = Failure(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        failure = Failure(5, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failure = Failure(5, QStringLiteral("Unknown failure"));
    }
    CurrentStatementFrame() = frame.previous;
    return failure;
}
