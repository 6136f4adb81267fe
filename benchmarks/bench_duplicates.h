#pragma once

// Finding the duplicates of the whole generated phone book, as the window's
// job does (two halves read on two cores, then grouped).
void registerDuplicateBenchmarks(int contacts);
