#pragma once

// The contact search: each text from its arrival to its first screenful and
// its whole result, against the search statement in the sqlite3 program; the
// reading of every contact into memory; the resident size of a program
// holding the search.
void registerSearchBenchmarks(int contacts);
void registerResidentSize(int contacts);
// Run as a separate process (--resident <contacts> <searches>).
int measureResident(int contacts, int searches);
