#include "backup/BackupJob.h"

BackupJob::BackupJob(BookBackups Backups, std::optional<BookBackups::Operation> Before)
    : backups_(std::move(Backups)), before_(Before)
{}

bool BackupJob::Run()
{
    total_ = 1;
    if (before_)
        backups_.Before(*before_);
    else
        backups_.Daily();
    done_ = 1;
    return true;
}
