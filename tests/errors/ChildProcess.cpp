/*
 * Runs a callable in a forked child whose standard error goes into a pipe, and returns that output
 * together with the wait status.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

ChildResult RunInChild(const std::function<void()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        body();
        std::_Exit(0);
    }
    ::close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t n;
    // The read only ends once every write end is closed, which is why the parent closes its own
    // copy first.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.errors.append(buffer, n);
    ::close(pipeEnds[0]);
    ::waitpid(child, &result.status, 0);
    return result;
}
