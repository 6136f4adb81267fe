/*
 * Does the contact search's work on its own thread. Open drops the old reader and index and opens
 * a new reader. loadMore then runs as a chain of queued calls, each reading ContactsPerStep
 * contacts after the last ID read, so Patch and Search calls queued between steps are served in
 * turn. Until the index is built, searches go to the reader's database search and patches are
 * saved; once it is built, the saved patches are applied and searches scan the index. Every search
 * checks the shared latest ticket and is dropped or abandoned when it is no longer the newest.
 */
#include "data/ContactSearchWorker.h"

#include "base/Failure.h"
#include "data/DataErrors.h"
#include "data/LikePattern.h"

#include <QMetaObject>

#include <malloc.h>

ContactSearchWorker::ContactSearchWorker(std::shared_ptr<std::atomic<quint64>> Latest) : latest_(std::move(Latest)) {}

ContactSearchWorker::~ContactSearchWorker() = default;

void ContactSearchWorker::Open(const QString& ConnectionText)
{
    reader_.reset();
    index_.Build({});
    loaded_ = false;
    loading_.clear();
    loadedUpTo_ = 0;
    patchedWhileLoading_.clear();
    try {
        reader_ = ContactReader::Open(ConnectionText);
    } catch (const Failure& failure) {
        emit Failed(failure.Number(), failure.Description());
        return;
    }
    // Loading is queued rather than called directly, so requests already queued are served between
    // Open and the first step.
    QMetaObject::invokeMethod(this, &ContactSearchWorker::loadMore, Qt::QueuedConnection);
}

void ContactSearchWorker::loadMore()
{
    if (!reader_ || loaded_)
        return;
    try {
        if (loadedUpTo_ == 0)
            loading_.reserve(std::size_t(reader_->Count()) + ContactsPerStep);
        const std::size_t before = loading_.size();
        loadedUpTo_ = reader_->ReadAfter(loadedUpTo_, ContactsPerStep, loading_);
        // A full step means more rows may remain. A short step, for example 1200 of 5000, means
        // the end was reached. When the count is an exact multiple of the step, one more step
        // reads nothing and finishes.
        if (loading_.size() - before == std::size_t(ContactsPerStep)) {
            QMetaObject::invokeMethod(this, &ContactSearchWorker::loadMore, Qt::QueuedConnection);
            return;
        }
        index_.Build(std::exchange(loading_, {}));
        // The many small pieces of the reading are gone: give their memory back.
        malloc_trim(0);
        loaded_ = true;
        // Patches saved during loading are applied only now, because contacts read before a change
        // may hold old texts.
        applyPatches(std::exchange(patchedWhileLoading_, {}));
    } catch (const Failure& failure) {
        reader_.reset();
        loading_.clear();
        emit Failed(failure.Number(), failure.Description());
        return;
    }
    emit Loaded(index_.Count());
}

void ContactSearchWorker::applyPatches(const std::vector<qint64>& ids)
{
    std::vector<ContactText> contacts;
    reader_->ReadIDs(ids, contacts);
    // Every ID is removed first and then only the rows ReadIDs found are put back. A deleted
    // contact, which ReadIDs leaves out, simply disappears.
    for (const qint64 id : ids)
        index_.Remove(id);
    for (ContactText& contact : contacts)
        index_.Put(std::move(contact));
}

void ContactSearchWorker::Patch(const QList<qint64>& IDs)
{
    if (!reader_)
        return;
    if (!loaded_) {
        patchedWhileLoading_.insert(patchedWhileLoading_.end(), IDs.begin(), IDs.end());
        return;
    }
    try {
        applyPatches(std::vector<qint64>(IDs.begin(), IDs.end()));
    } catch (const Failure& failure) {
        // The texts in memory may now be stale: answer from the database
        // and read everything again.
        index_.Build({});
        // With loaded_ false, searches meanwhile go to the database and new patches are saved
        // until the reload ends.
        loaded_ = false;
        loadedUpTo_ = 0;
        loading_.clear();
        QMetaObject::invokeMethod(this, &ContactSearchWorker::loadMore, Qt::QueuedConnection);
        emit Failed(failure.Number(), failure.Description());
    }
}

void ContactSearchWorker::Search(quint64 Ticket, const QString& Text, bool All)
{
    // The ticket is read on every KeepGoing check, so a newer request stops this search part-way.
    const auto current = [&] { return latest_->load(std::memory_order_relaxed) == Ticket; };
    if (!current())
        return;
    if (!reader_) {
        emit Failed(DataErrors::ObjectClosed, QStringLiteral("The phone book could not be opened for the search."));
        return;
    }
    ContactHits hits;
    bool firstSent = false;
    const auto hit = [&](qint64 id, const char* name, std::size_t size) {
        hits.Append(id, name, size);
        // The partial result is sent once, when exactly Screenful hits have arrived. A result with
        // fewer hits is sent only as the complete one.
        if (!firstSent && hits.Count() == Screenful) {
            firstSent = true;
            emit Found(Ticket, hits.First(Screenful), false);
        }
    };
    bool finished = false;
    try {
        if (loaded_) {
            if (All)
                hits.Reserve(qsizetype(index_.Count()), index_.NameBytes());
            const LikePattern pattern(Text);
            // With All no pattern is passed, so Scan yields every contact.
            finished = index_.Scan(All ? nullptr : &pattern,
                                   [&](qint64 id, std::string_view name) { hit(id, name.data(), name.size()); },
                                   current);
        } else {
            finished = reader_->Search(Text, All, hit, current);
        }
    } catch (const Failure& failure) {
        emit Failed(failure.Number(), failure.Description());
        return;
    }
    // An abandoned search sends nothing more, though a first screenful may already have gone out.
    if (finished)
        emit Found(Ticket, hits, true);
}
