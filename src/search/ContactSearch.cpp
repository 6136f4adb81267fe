#include "search/ContactSearch.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "search/ContactCache.h"
#include "search/ContactSearchWorker.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"

#include <QMetaObject>
#include <QVariant>

namespace {
const QString Module = QStringLiteral("ContactSearch");
} // namespace

static_assert(ContactSearch::Screenful == ContactSearchWorker::Screenful);

namespace {
// More changes than are worth patching one by one: the texts are read again.
constexpr qsizetype MostChanges = 4096;
} // namespace

ContactSearch::ContactSearch(PhoneBook& Book, QObject* parent)
    : QObject(parent), book_(Book), latest_(std::make_shared<std::atomic<quint64>>(0))
{
    qRegisterMetaType<ContactHits>();
    cacheTimer_.setSingleShot(true);
    connect(&cacheTimer_, &QTimer::timeout, this, [this] {
        Guard g(Module, QStringLiteral("CacheTimer_Timer(Sub)"));
        g(8, [&] { saveCache(); });
    });
    thread_.setObjectName(QStringLiteral("ContactSearch"));
    worker_ = new ContactSearchWorker(latest_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &ContactSearchWorker::Found, this, [this](quint64 ticket, const ContactHits& hits, bool complete) {
        Guard g(Module, QStringLiteral("Worker_Found(Sub)"));
        if (g.test(8, [&] { return ticket == latest_->load(); }))
            g(9, [&] { emit Found(ticket, hits, complete); });
    });
    connect(worker_, &ContactSearchWorker::Loaded, this, [this](qint64 contacts, bool fromCache) {
        Guard g(Module, QStringLiteral("Worker_Loaded(Sub)"));
        g(8, [&] {
            inMemory_ = true;
            fromCache_ = fromCache;
            serverLost_ = false;
        });
        g(9, [&] { cacheTimer_.start(0); });
        g(10, [&] { emit Loaded(contacts); });
    });
    connect(worker_, &ContactSearchWorker::CacheSaved, this, [this] {
        Guard g(Module, QStringLiteral("Worker_CacheSaved(Sub)"));
        g(8, [&] { emit CacheSaved(); });
    });
    connect(worker_, &ContactSearchWorker::Failed, this, [this](int number, const QString& description) {
        Guard g(Module, QStringLiteral("Worker_Failed(Sub)"));
        // The reader is opened again at the next request.
        g(8, [&] { reopened_ = true; });
        // A server that does not answer is said once, until the search
        // reads the phone book again, however many requests fail meanwhile.
        if (g.test(9, [&] { return number == DataErrors::ServerNotReached; })) {
            if (g.test(10, [&] { return !serverLost_; }))
                g(11, [&] {
                    serverLost_ = true;
                    emit ServerLost();
                });
            return;
        }
        // The failure is reported; Retry reads the phone book again and asks
        // the latest request once more.
        bool reported = false;
        g(12, [&] {
            if (!std::exchange(reported, true))
                throw Failure(number, description);
            readAgain();
            if (last_.Ticket == latest_->load())
                ask(last_);
        });
    });
    connect(&book_, &PhoneBook::Reopened, this, [this] {
        Guard g(Module, QStringLiteral("Book_Reopened(Sub)"));
        g(8, [&] { reopened_ = true; });
    });
    connect(&book_, &PhoneBook::ContactsChanged, this, [this](const QList<qint64>& ids) {
        Guard g(Module, QStringLiteral("Book_ContactsChanged(Sub)"));
        // The cache file goes at once, so that a deleted contact does not
        // live on in it; it is written again once the phone book is quiet.
        g(8, [&] { cacheTimer_.start(CacheQuietMs); });
        if (g.test(9, [&] { return !cacheDropped_; }))
            g(10, [&] {
                cacheDropped_ = true;
                QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->DropCache(); }, Qt::QueuedConnection);
            });
        if (g.test(11, [&] { return changed_.size() + ids.size() > MostChanges; })) {
            g(12, [&] {
                changed_.clear();
                tooManyChanged_ = true;
            });
            return;
        }
        if (g.test(13, [&] { return !tooManyChanged_; }))
            g(14, [&] { changed_ << ids; });
    });
    // A connection that cannot be read fails the construction; the thread is
    // started only once the reading is under way.
    try {
        readAgain();
    } catch (...) {
        delete worker_;
        throw;
    }
    thread_.start();
}

ContactSearch::~ContactSearch()
{
    Cancel();
    thread_.quit();
    thread_.wait();
}

Connection& ContactSearch::connection() const
{
    return book_.Xcon();
}

// Another program's change to a phone-book file is seen in the file's data
// version; on a server, other desks' changes arrive as ContactsChanged. A
// version not known (another program is writing) differs from any.
bool ContactSearch::changedElsewhere() const
{
    if (connection().IsServer())
        return false;
    const std::optional<qint64> version = connection().ChangeStamp();
    return !version || version != dataVersion_;
}

void ContactSearch::readAgain()
{
    if (!book_.IsOpen())
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The phone book is not open for the search."));
    reopened_ = false;
    changed_.clear();
    tooManyChanged_ = false;
    dataVersion_ = connection().ChangeStamp();
    inMemory_ = false;
    fromCache_ = false;
    const QString bookPath = connection().IsServer() ? QString() : connection().FilePath();
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, text = connection().ReaderConnectionText(), bookPath,
         cachePath = bookPath.isEmpty() ? QString() : ContactCache::PathFor(bookPath)] {
            worker->Open(text, bookPath, cachePath);
        },
        Qt::QueuedConnection);
}

// Asks the worker to write the cache when the texts in memory, with the
// changes announced since, are those of the file as it is now.
void ContactSearch::saveCache()
{
    if (!inMemory_ || !book_.IsOpen() || connection().IsServer() || reopened_ || tooManyChanged_)
        return;
    // The stamp is taken before the data version is asked: another
    // connection's write before the stamp shows in the version, one after it
    // in the stamp, which then never matches the file again.
    const ContactCache::Stamp stamp = ContactCache::StampOf(connection().FilePath());
    if (changedElsewhere())
        return;
    if (!changed_.isEmpty())
        patch(std::exchange(changed_, {}));
    cacheDropped_ = false;
    QMetaObject::invokeMethod(worker_, [worker = worker_, stamp] { worker->SaveCache(stamp); }, Qt::QueuedConnection);
}

void ContactSearch::follow()
{
    if (reopened_ || tooManyChanged_ || changedElsewhere()) {
        readAgain();
        return;
    }
    if (!changed_.isEmpty())
        patch(std::exchange(changed_, {}));
}

void ContactSearch::patch(const QList<qint64>& IDs)
{
    QMetaObject::invokeMethod(worker_, [worker = worker_, IDs] { worker->Patch(IDs); }, Qt::QueuedConnection);
}

quint64 ContactSearch::request(const QString& text, bool all)
{
    follow();
    last_ = {++tickets_, text, all};
    latest_->store(last_.Ticket);
    ask(last_);
    return last_.Ticket;
}

void ContactSearch::ask(const Request& request)
{
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, request] { worker->Search(request.Ticket, request.Text, request.All); },
        Qt::QueuedConnection);
}

quint64 ContactSearch::Search(const QString& Text)
{
    return request(Text, false);
}

quint64 ContactSearch::ShowAll()
{
    return request(QString(), true);
}

void ContactSearch::Cancel()
{
    latest_->store(++tickets_);
}
