/*
 * Turns a failure that escaped an event handler into one line on standard error and aborts.
 * Rethrowing the captured exception lets a Failure show its number and a standard exception its
 * what() text.
 */
#include "errors/GuardedApplication.h"

#include "base/Failure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void EndAfterEscapedFailure(std::exception_ptr failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& f) {
        text = QStringLiteral("Error %1: %2").arg(f.Number()).arg(f.Description());
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown failure");
    }
    std::fprintf(stderr, "%s: %s left an event handler that has no guard; the program ends\n",
                 program_invocation_short_name, text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}
