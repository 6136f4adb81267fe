#pragma once

// The data store: saving, editing and deleting a contact with the list
// reload that follows, the lists walked to their end, the export against
// sqlite3 -csv, and adding a contact in two journal modes.
void registerStoreBenchmarks(int contacts);
void registerJournalModes();
