#pragma once

#include "base/BackgroundJob.h"

#include <functional>

// A backup or a restore of a phone-book file (BookBackups) off the window's
// thread. It runs to its end once begun, since a copy is never left half
// made; its failure comes back from Run.
class BackupJob : public BackgroundJob
{
public:
    explicit BackupJob(std::function<void()> Copy);

    bool Run() override;

private:
    std::function<void()> copy_;
};
