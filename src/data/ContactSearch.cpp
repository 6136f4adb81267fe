#include "data/ContactSearch.h"

#include "base/Failure.h"
#include "data/Connection.h"
#include "data/ContactSearchWorker.h"
#include "data/DataErrors.h"
#include "data/Statement.h"
#include "errors/Guard.h"

#include <QMetaObject>
#include <QVariant>

namespace {
const QString Module = QStringLiteral("ContactSearch");
} // namespace

static_assert(ContactSearch::Screenful == ContactSearchWorker::Screenful);

ContactSearch::ContactSearch(const std::shared_ptr<Connection>& Xcon, QObject* parent)
    : QObject(parent), xcon_(Xcon), latest_(std::make_shared<std::atomic<quint64>>(0))
{
    qRegisterMetaType<ContactHits>();
    thread_.setObjectName(QStringLiteral("ContactSearch"));
    worker_ = new ContactSearchWorker(latest_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &ContactSearchWorker::Found, this, [this](quint64 ticket, const ContactHits& hits, bool complete) {
        Guard g(Module, QStringLiteral("Worker_Found(Sub)"));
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
        g(8, [&] { throw Failure(number, description); });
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
    if (!xcon_)
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The database connection is not open."));
    return *xcon_;
}

qint64 ContactSearch::dataVersion() const
{
    QSqlQuery version = RunStatement(connection().Database(), "PRAGMA data_version", {});
    version.next();
    return version.value(0).toLongLong();
}

void ContactSearch::readAgain()
{
    generation_ = connection().Generation();
    dataVersion_ = dataVersion();
    QList<qint64> noted;
    connection().TakeContactChanges(noted);
    inMemory_ = false;
    QMetaObject::invokeMethod(worker_, "Open", Qt::QueuedConnection, Q_ARG(QString, connection().FilePath()));
}

void ContactSearch::follow()
{
    if (connection().Generation() != generation_ || dataVersion() != dataVersion_) {
        readAgain();
        return;
    }
    QList<qint64> changed;
    if (!connection().TakeContactChanges(changed))
        readAgain();
    else if (!changed.isEmpty())
        QMetaObject::invokeMethod(worker_, "Patch", Qt::QueuedConnection, Q_ARG(QList<qint64>, changed));
}

quint64 ContactSearch::request(const QString& text, bool all)
{
    follow();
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
    latest_->store(++tickets_);
}
