#pragma once

#include "search/ContactCache.h"
#include "search/ContactHits.h"
#include "search/ContactIndex.h"
#include "store/engine/ContactReader.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// The contact search's own thread. It reads every contact's texts into a
// ContactIndex in short steps, from the search's cache file of the phone book
// (ContactCache) when there is a current one, otherwise from the database,
// answering searches from the database until the texts are all in; then it
// answers from memory. The full list's first screenful comes from the cache
// as soon as its first block is read. Only the latest request (the ticket in
// Latest) is worked on: an older one is dropped, and abandoned as soon as a
// newer one is made. The cache is written when the search asks
// (SaveCache), in steps, and dropped as soon as the texts in memory change.
class ContactSearchWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype Screenful = ContactReader::Screenful;
    // Contacts read in one step: a few milliseconds, so searches and the
    // program's writes never wait long for the reading.
    static constexpr int ContactsPerStep = 5000;
    // Blocks of the cache file read or written in one step (ContactIndex's
    // blocks hold about 1024 contacts).
    static constexpr std::size_t CacheBlocksPerStep = 16;

    explicit ContactSearchWorker(std::shared_ptr<std::atomic<quint64>> Latest);
    ~ContactSearchWorker() override;

public slots:
    // Forgets everything and starts reading the contacts of the phone book
    // the connection text names, over a connection of its own; from the
    // cache file at CachePath when it is of the phone-book file at BookPath
    // as it is now (both empty for a phone book on a server).
    void Open(const QString& ConnectionText, const QString& BookPath, const QString& CachePath);
    // The contacts with these IDs were added, edited or deleted.
    void Patch(const QList<qint64>& IDs);
    // The contacts of Text (with All, every contact), in list order.
    void Search(quint64 Ticket, const QString& Text, bool All);
    // Writes the cache file, unless it is current: the texts in memory are
    // those of the phone-book file with this stamp.
    void SaveCache(const ContactCache::Stamp& Stamp);
    // The phone book changed: the cache file goes (a writing under way is
    // abandoned) until the search asks for it again.
    void DropCache();

signals:
    // The first screenful of the result (Complete false) as soon as there is
    // one, then the whole result (Complete true).
    void Found(quint64 Ticket, const ContactHits& Hits, bool Complete);
    // Every contact is in memory, from the cache file or the database.
    void Loaded(qint64 Contacts, bool FromCache);
    void Failed(int Number, const QString& Description);
    // The cache file holds the texts in memory.
    void CacheSaved();

private slots:
    void loadMore();
    void saveMore();

private:
    void applyPatches(const std::vector<qint64>& ids);
    void changed();
    bool readCache();
    void useDatabaseInstead();
    void finishLoading(bool fromCache);

    std::shared_ptr<std::atomic<quint64>> latest_;
    std::unique_ptr<ContactReader> reader_;
    ContactIndex index_;
    bool loaded_ = false;
    std::vector<ContactText> loading_;
    qint64 loadedUpTo_ = 0;
    std::vector<qint64> patchedWhileLoading_;

    QString bookPath_;
    QString cachePath_;
    // The cache file being read (into index_ before loaded_) or written.
    ContactCache cache_;
    bool readingCache_ = false;
    bool writingCache_ = false;
    // Counts the changes to the texts in memory; the cache file holds those
    // of change number savedChanges_ (none held: -1).
    qint64 changes_ = 0;
    qint64 savedChanges_ = -1;
    qint64 writingChanges_ = -1;
};
