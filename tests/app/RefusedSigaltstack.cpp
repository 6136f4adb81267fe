// Loaded into the program before the system library: the alternate signal
// stack is refused, as on a system out of memory, so the protector's start
// fails.

#include <cerrno>
#include <csignal>

extern "C" int sigaltstack(const stack_t*, stack_t*) noexcept
{
    errno = ENOMEM;
    return -1;
}
