/*
 * Finds duplicate contacts by splitting tblPhones' ID range in two, reading each half in batches
 * on its own core into its own DuplicateFinder, then merging the second finder into the first and
 * taking its groups. The count and ID bounds are read before either half starts.
 */
#include "duplicates/DuplicateJob.h"

#include "duplicates/DuplicateFinder.h"
#include "store/book/Engines.h"
#include "store/engine/ContactReader.h"
#include "store/engine/RowReader.h"

#include <algorithm>
#include <memory>

DuplicateJob::DuplicateJob(const QString& ConnectionText) : connectionText_(ConnectionText) {}

void DuplicateJob::readHalf(DuplicateFinder& Finder, qint64 From, qint64 To, const std::atomic<bool>& Stopped)
{
    const std::unique_ptr<ContactReader> reader = Engines::OpenContactReader(connectionText_);
    std::vector<ContactText> batch;
    // Starts one below From so that the first ReadAfter can return From itself, and stops at the
    // end of the half, on the job's cancel, or once Stopped is set.
    for (qint64 after = From - 1; after < To && !cancelled_ && !Stopped;) {
        batch.clear();
        const qint64 last = reader->ReadAfter(after, Batch, batch);
        if (last == after)
            break;
        for (const ContactText& contact : batch) {
            // A batch can run past To into the other half, whose reader adds those contacts
            // itself.
            if (contact.ID > To)
                break;
            Finder.Add(contact);
            ++done_;
        }
        after = last;
    }
    Finder.SortKeys();
}

bool DuplicateJob::Run()
{
    groups_.clear();
    done_ = 0;
    total_ = 0;
    qint64 lowest = 0;
    qint64 highest = -1;
    {
        const std::unique_ptr<RowReader> book = Engines::OpenRowReader(connectionText_, "duplicates");
        book->Run("SELECT count(*), min(ID), max(ID) FROM tblPhones");
        if (book->Next() && book->Text(1)) {
            total_ = book->Integer(0);
            lowest = book->Integer(1);
            highest = book->Integer(2);
        }
    }
    // The difference is taken unsigned so that a wide ID range cannot overflow. For example, IDs 1
    // to 10 give a middle of 5, so the halves are 1–5 and 6–10.
    const qint64 middle = lowest + qint64((quint64(highest) - quint64(lowest)) / 2);
    // The first finder takes the second's contacts in the end.
    DuplicateFinder finders[2];
    finders[0].Reserve(std::size_t(total_));
    finders[1].Reserve(std::size_t(total_ / 2 + Batch));
    if (highest >= lowest)
        RunOnTwoCores([&](int half, const std::atomic<bool>& stopped) {
            if (half == 0)
                readHalf(finders[0], lowest, middle, stopped);
            else
                readHalf(finders[1], middle + 1, highest, stopped);
        });
    // A cancel ends the job before the merge.
    if (cancelled_)
        return false;
    finders[0].Take(std::move(finders[1]));
    groups_ = finders[0].Groups();
    return !cancelled_;
}
