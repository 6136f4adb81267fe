/*
 * Runs its copy as one step: Total is 1, and Done becomes 1 once the copy returns.
 */
#include "backup/BackupJob.h"

BackupJob::BackupJob(std::function<void()> Copy) : copy_(std::move(Copy)) {}

bool BackupJob::Run()
{
    total_ = 1;
    copy_();
    done_ = 1;
    return true;
}
