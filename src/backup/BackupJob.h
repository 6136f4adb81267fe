#pragma once

#include "backup/BookBackups.h"
#include "base/BackgroundJob.h"

#include <optional>

// A copy of a phone-book file off the window's thread: the day's copy, or
// the copy before an operation. It runs to its end once begun (a copy is
// never left half made); its failure comes back from Run.
class BackupJob : public BackgroundJob
{
public:
    // The day's copy when Before is nothing.
    BackupJob(BookBackups Backups, std::optional<BookBackups::Operation> Before);

    bool Run() override;

private:
    BookBackups backups_;
    std::optional<BookBackups::Operation> before_;
};
