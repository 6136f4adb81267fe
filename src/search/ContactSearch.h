#pragma once

#include "search/ContactHits.h"
#include "store/engine/ContactReader.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class Connection;
class PhoneBook;
class ContactSearchWorker;

// The contact list's source: every contact, or the contacts a search text
// finds, in list order, as fast as the phone book's size allows. A contact
// is found when its name, one of its fields or its description holds the
// text as a Like pattern does (LikePattern), both folded (SearchFold), so a
// Persian user finds a contact whatever Yeh, Kaf or digits either side
// typed; a phone number typed also finds the numbers that hold its digits,
// however either is written (PhoneDigits). The work runs on a thread of its own; each request returns a ticket,
// and Found is emitted only for the latest ticket: first with the first
// screenful (as soon as it is known), then with the whole result. A request
// made while an earlier one is still running abandons the earlier one.
//
// It follows the phone book: the contacts ClsDataBase adds, edits or deletes
// through it, or another desk changes on a shared phone book
// (ContactsChanged), are taken into account by the next request, and so is a
// connection replaced or opened again (Reopened); a change made through
// another connection to a phone-book file is noticed at the next request
// (the file is read again). The search reads over a connection of its own
// (ContactReader), to the file or to the server. When its reading fails the
// next request reads again; a server that does not answer is told once
// (ServerLost), any other failure through the guard, whose Retry reads again
// and asks the latest request once more.
// Until every contact's texts are read (a second or so at a million
// contacts) requests are answered from the database.
//
// A phone-book file's texts are also kept in a cache file of the user's
// (ContactCache), read in place of the database when the phone-book file is
// as it was when the cache was written: the full list's first screenful then
// comes from the cache at once, and every contact is in memory in a fraction
// of the time. The cache is written on the search's thread after the texts
// are read from the database, and again once the phone book has been quiet
// for CacheQuietMs after changes; only when no other connection changed the
// file since the texts were read (the file's data version), so that it holds
// exactly the file's contacts. A phone book on a server has no cache.
class ContactSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype Screenful = ContactReader::Screenful;
    // The quiet after the phone book's last change before the cache is
    // written again.
    static constexpr int CacheQuietMs = 2000;

    // Starts reading the contacts of the phone book in the background. The
    // book must outlive the search. Fails when its connection is not open;
    // requests fail while it is not.
    explicit ContactSearch(PhoneBook& Book, QObject* parent = nullptr);
    ~ContactSearch() override;

    // The contacts whose name, any field or description holds Text.
    quint64 Search(const QString& Text);
    // Every contact.
    quint64 ShowAll();
    // Drops the request under way: nothing more is emitted for it.
    void Cancel();
    // True once every contact's texts are in memory.
    bool InMemory() const { return inMemory_; }
    // True when the texts in memory were read from the cache file.
    bool FromCache() const { return fromCache_; }

signals:
    // The first screenful (Complete false; not emitted when the whole result
    // comes as quickly), then every contact found (Complete true).
    void Found(quint64 Ticket, const ContactHits& Hits, bool Complete);
    // Every contact's texts are in memory.
    void Loaded(qint64 Contacts);
    // The cache file holds every contact's texts as they are in memory.
    void CacheSaved();
    // The search could not reach the shared phone book's server; not again
    // until it has read the phone book since.
    void ServerLost();

private:
    struct Request
    {
        quint64 Ticket = 0;
        QString Text;
        bool All = false;
    };

    quint64 request(const QString& text, bool all);
    void ask(const Request& request);
    void follow();
    // Asks the worker to read these contacts again.
    void patch(const QList<qint64>& IDs);
    void readAgain();
    void saveCache();
    bool changedElsewhere() const;
    Connection& connection() const;

    PhoneBook& book_;
    QThread thread_;
    ContactSearchWorker* worker_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    quint64 tickets_ = 0;
    Request last_;
    std::optional<qint64> dataVersion_;
    bool inMemory_ = false;
    bool fromCache_ = false;
    bool serverLost_ = false;
    // The worker was told to drop the cache file since it was last asked to write it.
    bool cacheDropped_ = false;
    // What the phone book announced since the last request.
    bool reopened_ = false;
    QList<qint64> changed_;
    bool tooManyChanged_ = false;
    QTimer cacheTimer_;
};
