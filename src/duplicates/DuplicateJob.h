#pragma once

#include "base/BackgroundJob.h"
#include "duplicates/DuplicateGroup.h"

#include <QString>

#include <atomic>
#include <vector>

class DuplicateFinder;

// Finding the duplicates of a whole phone book off the window's thread: the
// contacts are read as the search reads them (ContactReader), over
// connections of the job's own to the book of the connection text, in two
// halves of the IDs, each read and keyed on a core of its own; then
// DuplicateFinder groups them. Done() counts the contacts read of Total().
// Fails as the reading fails.
class DuplicateJob : public BackgroundJob
{
public:
    // Contacts read at a time.
    static constexpr int Batch = 2000;

    explicit DuplicateJob(const QString& ConnectionText);

    bool Run() override;
    // The groups found, once Run returned true.
    const std::vector<DuplicateGroup>& Groups() const { return groups_; }

private:
    void readHalf(DuplicateFinder& Finder, qint64 From, qint64 To, const std::atomic<bool>& Stopped);

    QString connectionText_;
    std::vector<DuplicateGroup> groups_;
};
