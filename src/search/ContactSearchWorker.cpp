#include "search/ContactSearchWorker.h"

#include "base/Failure.h"
#include "store/book/Engines.h"
#include "text/SearchText.h"

#include <QMetaObject>

#include <malloc.h>

ContactSearchWorker::ContactSearchWorker(std::shared_ptr<std::atomic<quint64>> Latest) : latest_(std::move(Latest)) {}

ContactSearchWorker::~ContactSearchWorker() = default;

void ContactSearchWorker::Open(const QString& ConnectionText, const QString& BookPath, const QString& CachePath)
{
    cache_.Close();
    readingCache_ = false;
    writingCache_ = false;
    reader_.reset();
    index_.Build({});
    ++changes_;
    savedChanges_ = -1;
    loaded_ = false;
    loading_.clear();
    loadedUpTo_ = 0;
    patchedWhileLoading_.clear();
    bookPath_ = BookPath;
    cachePath_ = CachePath;
    try {
        reader_ = Engines::OpenContactReader(ConnectionText);
    } catch (const Failure& failure) {
        emit Failed(failure.Number(), failure.Description());
        return;
    }
    if (!cachePath_.isEmpty()) {
        // A cache of another state of the file, of other versions or damaged
        // goes at once; it is written anew once the texts are read.
        readingCache_ = cache_.OpenToRead(cachePath_, ContactCache::StampOf(bookPath_));
        if (!readingCache_)
            ContactCache::Remove(cachePath_);
        else
            index_.Reserve(std::size_t(cache_.Contacts()));
        // The first block now, for the full list's first screenful.
        if (readingCache_ && !cache_.ReadBlocks(index_, 1))
            useDatabaseInstead();
    }
    QMetaObject::invokeMethod(this, &ContactSearchWorker::loadMore, Qt::QueuedConnection);
}

// The cache file is of no use: the texts are read from the database.
void ContactSearchWorker::useDatabaseInstead()
{
    cache_.Close();
    readingCache_ = false;
    ContactCache::Remove(cachePath_);
    index_.Build({});
    ++changes_;
}

// One step of reading the cache; false when the reading is over: every
// contact in memory, or the cache dropped.
bool ContactSearchWorker::readCache()
{
    if (!cache_.ReadBlocks(index_, CacheBlocksPerStep)) {
        useDatabaseInstead();
        return false;
    }
    if (!cache_.AllRead())
        return true;
    cache_.Close();
    readingCache_ = false;
    // The stamp matched; the count of contacts is asked too, in case the
    // file was written without its stamp changing.
    if (reader_->Count() != index_.Count()) {
        useDatabaseInstead();
        return false;
    }
    savedChanges_ = changes_;
    finishLoading(true);
    return false;
}

void ContactSearchWorker::finishLoading(bool fromCache)
{
    loaded_ = true;
    applyPatches(std::exchange(patchedWhileLoading_, {}));
    emit Loaded(index_.Count(), fromCache);
}

void ContactSearchWorker::loadMore()
{
    if (!reader_ || loaded_)
        return;
    try {
        if (readingCache_) {
            if (readCache() || !loaded_)
                QMetaObject::invokeMethod(this, &ContactSearchWorker::loadMore, Qt::QueuedConnection);
            return;
        }
        if (loadedUpTo_ == 0)
            loading_.reserve(std::size_t(reader_->Count()) + ContactsPerStep);
        const std::size_t before = loading_.size();
        loadedUpTo_ = reader_->ReadAfter(loadedUpTo_, ContactsPerStep, loading_);
        if (loading_.size() - before == std::size_t(ContactsPerStep)) {
            QMetaObject::invokeMethod(this, &ContactSearchWorker::loadMore, Qt::QueuedConnection);
            return;
        }
        index_.Build(std::exchange(loading_, {}));
        ++changes_;
        // The many small pieces of the reading are gone: give their memory back.
        malloc_trim(0);
        finishLoading(false);
    } catch (const Failure& failure) {
        reader_.reset();
        loading_.clear();
        cache_.Close();
        readingCache_ = false;
        emit Failed(failure.Number(), failure.Description());
    }
}

// The texts in memory change: the cache file no longer holds them, and goes
// at once, so that no contact deleted lives on in it.
void ContactSearchWorker::changed()
{
    ++changes_;
    if (savedChanges_ != -1)
        ContactCache::Remove(cachePath_);
    savedChanges_ = -1;
}

void ContactSearchWorker::applyPatches(const std::vector<qint64>& ids)
{
    if (ids.empty())
        return;
    changed();
    std::vector<ContactText> contacts;
    reader_->ReadIDs(ids, contacts);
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
        changed();
        loaded_ = false;
        loadedUpTo_ = 0;
        loading_.clear();
        QMetaObject::invokeMethod(this, &ContactSearchWorker::loadMore, Qt::QueuedConnection);
        emit Failed(failure.Number(), failure.Description());
    }
}

void ContactSearchWorker::SaveCache(const ContactCache::Stamp& Stamp)
{
    if (!loaded_ || cachePath_.isEmpty() || savedChanges_ == changes_)
        return;
    cache_.Close();
    writingCache_ = cache_.StartWriting(cachePath_, Stamp, index_);
    writingChanges_ = changes_;
    if (writingCache_)
        QMetaObject::invokeMethod(this, &ContactSearchWorker::saveMore, Qt::QueuedConnection);
}

void ContactSearchWorker::DropCache()
{
    if (cachePath_.isEmpty() || readingCache_)
        return;
    if (writingCache_)
        cache_.Close();
    writingCache_ = false;
    ContactCache::Remove(cachePath_);
    savedChanges_ = -1;
}

void ContactSearchWorker::saveMore()
{
    if (!writingCache_)
        return;
    // Texts changed since the writing began are not those of its stamp.
    if (!loaded_ || changes_ != writingChanges_ || !cache_.WriteBlocks(index_, CacheBlocksPerStep)) {
        cache_.Close();
        writingCache_ = false;
        return;
    }
    if (!cache_.AllWritten()) {
        QMetaObject::invokeMethod(this, &ContactSearchWorker::saveMore, Qt::QueuedConnection);
        return;
    }
    writingCache_ = false;
    if (!cache_.FinishWriting())
        return;
    savedChanges_ = writingChanges_;
    emit CacheSaved();
}

void ContactSearchWorker::Search(quint64 Ticket, const QString& Text, bool All)
{
    const auto current = [&] { return latest_->load(std::memory_order_relaxed) == Ticket; };
    if (!current())
        return;
    // The reading failed and said so; the search reads again at its next
    // request.
    if (!reader_)
        return;
    ContactHits hits;
    bool firstSent = false;
    const auto hit = [&](qint64 id, const char* name, std::size_t size) {
        hits.Append(id, name, size);
        if (!firstSent && hits.Count() == Screenful) {
            firstSent = true;
            emit Found(Ticket, hits.First(Screenful), false);
        }
    };
    bool finished = false;
    try {
        if (!loaded_ && readingCache_) {
            // The cache's first blocks are the list's first rows: the full
            // list's first screenful is sent from them; then the rest of the
            // cache is read, as quick as any answer from the database.
            if (All) {
                while (readingCache_ && index_.Count() < Screenful && readCache()) {
                }
                if (readingCache_ && index_.Count() >= Screenful) {
                    ContactHits first;
                    index_.Scan(
                        nullptr,
                        [&](qint64 id, std::string_view name) {
                            if (first.Count() < Screenful)
                                first.Append(id, name.data(), name.size());
                        },
                        [&] { return first.Count() < Screenful; });
                    firstSent = true;
                    emit Found(Ticket, first, false);
                }
            }
            while (readingCache_ && readCache()) {
            }
        }
        if (loaded_) {
            if (All)
                hits.Reserve(qsizetype(index_.Count()), index_.NameBytes());
            const SearchText search(Text);
            finished = index_.Scan(
                All ? nullptr : &search, [&](qint64 id, std::string_view name) { hit(id, name.data(), name.size()); },
                current);
        } else {
            finished = reader_->Search(Text, All, hit, current);
        }
    } catch (const Failure& failure) {
        emit Failed(failure.Number(), failure.Description());
        return;
    }
    if (finished)
        emit Found(Ticket, hits, true);
}
