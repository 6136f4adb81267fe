#pragma once

#include <QtGlobal>

// The main window with its real widgets offscreen: opening (in a process of
// its own and on a phone book already open), each keystroke in the search
// box until the list is repainted, saves with their list reload, and the CPU
// it takes while idle.
void registerWindowBenchmarks(int contacts);
void registerIdleCpu();
// Run as a separate process (--open <contacts> <start ns>).
int measureOpen(int contacts, qint64 startNs);
// Closes the windows the keystrokes were typed into.
void closeWindows();
