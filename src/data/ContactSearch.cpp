/*
 * Runs contact searches on a worker thread and keeps the worker's in-memory texts in step with the
 * phone book. The constructor wires the worker's signals and the book's change signals, queues the
 * first Open and starts the thread. Each Search or ShowAll first calls follow, which queues either
 * a full reread or a Patch of the changed IDs, and then takes a new ticket. The shared latest_
 * counter holds the newest ticket: the worker drops or abandons older requests, and Found results
 * for any other ticket are not passed on. Every call to the worker is queued, so calls run on its
 * thread in the order they were made.
 */
#include "data/ContactSearch.h"

#include "base/Failure.h"
#include "data/Connection.h"
#include "data/ConnectionParts.h"
#include "data/ContactSearchWorker.h"
#include "data/PhoneBook.h"
#include "data/Statement.h"
#include "errors/Guard.h"

#include <QMetaObject>
#include <QVariant>

namespace {
const QString Module = QStringLiteral("ContactSearch");
} // namespace

// ContactReader sizes its first sorted batch with ContactSearch::Screenful, while the worker sends
// its first partial result at ContactSearchWorker::Screenful. The two values must agree.
static_assert(ContactSearch::Screenful == ContactSearchWorker::Screenful);

namespace {
// More changes than are worth patching one by one: the texts are read again.
constexpr qsizetype MostChanges = 4096;
} // namespace

ContactSearch::ContactSearch(PhoneBook& Book, QObject* parent)
    : QObject(parent), book_(Book), latest_(std::make_shared<std::atomic<quint64>>(0))
{
    qRegisterMetaType<ContactHits>();
    thread_.setObjectName(QStringLiteral("ContactSearch"));
    worker_ = new ContactSearchWorker(latest_);
    worker_->moveToThread(&thread_);
    // The worker is deleted by its own thread's event loop once that thread finishes.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &ContactSearchWorker::Found, this, [this](quint64 ticket, const ContactHits& hits, bool complete) {
        Guard g(Module, QStringLiteral("Worker_Found(Sub)"));
        // Only results for the newest ticket are emitted. After Cancel or a newer request, any
        // result still in flight is dropped here.
        if (g.test(8, [&] { return ticket == latest_->load(); }))
            g(9, [&] { emit Found(ticket, hits, complete); });
    });
    connect(worker_, &ContactSearchWorker::Loaded, this, [this](qint64 contacts) {
        Guard g(Module, QStringLiteral("Worker_Loaded(Sub)"));
        g(8, [&] { inMemory_ = true; });
        g(9, [&] { emit Loaded(contacts); });
    });
    connect(worker_, &ContactSearchWorker::Failed, this, [](int number, const QString& description) {
        Guard g(Module, QStringLiteral("Worker_Failed(Sub)"));
        // A worker failure is rethrown on this thread as a Failure inside the guard.
        g(8, [&] { throw Failure(number, description); });
    });
    connect(&book_, &PhoneBook::Reopened, this, [this] {
        Guard g(Module, QStringLiteral("Book_Reopened(Sub)"));
        g(8, [&] { reopened_ = true; });
    });
    connect(&book_, &PhoneBook::ContactsChanged, this, [this](const QList<qint64>& ids) {
        Guard g(Module, QStringLiteral("Book_ContactsChanged(Sub)"));
        // Suppose 4000 IDs are pending and 100 more arrive. That is over 4096, so the list is
        // dropped and the next request rereads everything.
        if (g.test(8, [&] { return changed_.size() + ids.size() > MostChanges; })) {
            g(9, [&] {
                changed_.clear();
                tooManyChanged_ = true;
            });
            return;
        }
        // Once a full reread is due, further IDs are not collected, because the reread covers
        // them.
        if (g.test(10, [&] { return !tooManyChanged_; }))
            g(11, [&] { changed_ << ids; });
    });
    // A connection that cannot be read fails the construction; the thread is
    // started only once the reading is under way.
    try {
        readAgain();
    } catch (...) {
        // The thread has not been started yet, so the worker is deleted directly rather than
        // through the finished connection.
        delete worker_;
        throw;
    }
    thread_.start();
}

ContactSearch::~ContactSearch()
{
    // Cancel moves the ticket on, so a running search stops at its next KeepGoing check and wait
    // does not hang behind it.
    Cancel();
    thread_.quit();
    thread_.wait();
}

Connection& ContactSearch::connection() const
{
    return book_.Xcon();
}

// Another program's change to a phone-book file is seen in the file's data
// version; on a server, other desks' changes arrive as ContactsChanged.
qint64 ContactSearch::dataVersion() const
{
    // A server always gives 0, so the version comparison in follow never forces a reread there.
    if (connection().IsServer())
        return 0;
    // SQLite changes data_version when another connection commits to the file.
    QSqlQuery version = RunStatement(connection().Database(), "PRAGMA data_version", {});
    version.next();
    return version.value(0).toLongLong();
}

void ContactSearch::readAgain()
{
    reopened_ = false;
    changed_.clear();
    tooManyChanged_ = false;
    dataVersion_ = dataVersion();
    // Searches count as not in memory until the worker's Loaded arrives for the new read.
    inMemory_ = false;
    QMetaObject::invokeMethod(worker_, "Open", Qt::QueuedConnection, Q_ARG(QString, readerText()));
}

// The worker's reader connects as the phone book's connection did: to the
// same file, or to the same server database as the same user.
QString ContactSearch::readerText() const
{
    const Connection& book = connection();
    if (!book.IsServer())
        return ConnectionTextFor(book.FilePath());
    ConnectionParts parts = ParseConnectionText(book.ConnectionText());
    const QString user = book.Database().userName();
    // The user of the open database replaces the text's UserID only when it is not empty.
    if (!user.isEmpty())
        parts.UserID = user;
    return ServerConnectionTextFor(parts);
}

void ContactSearch::follow()
{
    // A reopen, too many changes or a changed data version each forces a full reread, which makes
    // any pending patch list unnecessary.
    if (reopened_ || tooManyChanged_ || dataVersion() != dataVersion_) {
        readAgain();
        return;
    }
    if (!changed_.isEmpty())
        QMetaObject::invokeMethod(worker_, "Patch", Qt::QueuedConnection,
                                  Q_ARG(QList<qint64>, std::exchange(changed_, {})));
}

quint64 ContactSearch::request(const QString& text, bool all)
{
    follow();
    // Pre-incrementing makes the first ticket 1, which differs from the counter's starting 0.
    const quint64 ticket = ++tickets_;
    latest_->store(ticket);
    QMetaObject::invokeMethod(worker_, "Search", Qt::QueuedConnection, Q_ARG(quint64, ticket), Q_ARG(QString, text),
                              Q_ARG(bool, all));
    return ticket;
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
    // The stored value is a ticket that no request carries. The running search then fails its
    // current check, and its results are dropped by the Found handler.
    latest_->store(++tickets_);
}
