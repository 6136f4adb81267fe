#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class PhoneBook;

// The main window with its real widgets offscreen: opening (in a process of
// its own and on a phone book already open), each keystroke in the search
// box until the list is repainted, saves with their list reload, and the CPU
// it takes while idle.
void registerWindowBenchmarks(int contacts);
// The opening in a process of its own and the keystrokes, over a phone book
// shared on a server: its connection text and the book, opened.
void registerSharedWindowBenchmarks(int contacts, const std::function<QString()>& connectionText,
                                    const std::function<PhoneBook&()>& book);
void registerIdleCpu();
// Run as a separate process (--open <connection text> <start ns>).
int measureOpen(const QString& connectionText, qint64 startNs);
// Closes the windows the keystrokes were typed into.
void closeWindows();
