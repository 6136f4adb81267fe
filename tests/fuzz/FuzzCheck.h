#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A property every input must keep; a broken one ends the run, so the fuzzer
// keeps the input as a crash and a replay names it.
#define FUZZ_CHECK(condition, what)                                                                                \
    do {                                                                                                           \
        if (!(condition)) {                                                                                        \
            std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, qPrintable(what));                          \
            std::abort();                                                                                          \
        }                                                                                                          \
    } while (false)

// Answers the error dialog by leaving the procedure, and counts its showings.
void InstallLeavingErrorDialog();
int ErrorDialogShowings();
