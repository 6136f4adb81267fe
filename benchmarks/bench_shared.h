#pragma once

#include <QString>
#include <QtGlobal>

// A phone book shared on a PostgreSQL server: a private server of this
// machine (tests/support/pg_cluster.sh: its own cluster, reached through a
// Unix socket, fsync off), started by the first benchmark that needs it and
// stopped by stopSharedServer; the generated phone book of each size loaded
// into it by COPY. Measures the loading, the reading of every contact into
// memory against the file's, the search and the opening (bench_window), the
// way of a save at one desk to the search of another desk in a process of
// its own, and twenty desks adding and editing at once, each acknowledged
// change then checked on the server.
void registerSharedBenchmarks(int contacts);
// Closes the shared phone books and stops the server.
void stopSharedServer();

// Run as processes of their own: the other desk of the propagation
// (--listening-desk <connection text>), and one of the twenty desks
// (--desk <connection text> <number> <start ns> <seconds> <record file>).
int runListeningDesk(const QString& connectionText);
int runDesk(const QString& connectionText, int number, qint64 startNs, int seconds, const QString& recordFile);
