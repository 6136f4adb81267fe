#pragma once

#include <QString>
#include <QtGlobal>

// Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) become ordinary
// failures with the number 65535, handed to the guard of the running
// statement. A crash with no guarded statement running is reported on
// standard error and ends the program.

// "Exception: Access Violation" for 0xC0000005 and so on; "Unknown Exception"
// for a code without a text.
QString vbwExceptionText(quint32 code);

// The exception code of a crash signal: SIGSEGV is 0xC0000005, a division by
// zero 0xC0000094 and so on; 0 when the signal and its si_code have no code.
// A SIGSEGV whose fault address lies at the end of the stack is a stack
// overflow, 0xC00000FD.
quint32 vbwExceptionCode(int signal, int siCode, bool stackOverflow = false);

// Called after a jump out of a crash, before anything allocates memory. A
// crash inside the memory allocator leaves its lock held, and the next
// allocation would wait for it for ever: when the allocator cannot take each
// of its locks within a few seconds, the crash is reported on standard error
// and ends the program as if no guard had taken it.
void vbwEndIfAllocatorLocked(int signal, quint32 code);

// Installs the crash-signal handlers on an alternate signal stack. Safe to
// call more than once.
void vbwHandleException();
