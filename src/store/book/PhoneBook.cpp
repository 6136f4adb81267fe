#include "store/book/PhoneBook.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "store/book/Connection.h"
#include "store/engine/ConnectionParts.h"

#include <chrono>

namespace {
const QString Module = QStringLiteral("PhoneBook");
constexpr int WatchMs = 500;
} // namespace

PhoneBook::PhoneBook(QObject* parent) : PhoneBook(std::make_shared<Connection>(), parent) {}

PhoneBook::PhoneBook(std::shared_ptr<Connection> Opened, QObject* parent)
    : QObject(parent), connection_(std::move(Opened))
{
    follow();
    connect(&watch_, &QTimer::timeout, this, &PhoneBook::Watch_Timer);
    watch_.start(WatchMs);
}

PhoneBook::~PhoneBook()
{
    connection_->SetListeners({});
}

void PhoneBook::follow()
{
    // A reconnection happens inside a statement: whoever reads the phone book
    // again hears of it once that statement is over.
    connection_->SetListeners({.Contact =
                                   [this](qint64 id, bool elsewhere) {
                                       emit ContactsChanged({id});
                                       if (elsewhere)
                                           emit ContactsChangedElsewhere();
                                   },
                               .Definitions = [this] { emit DefinitionsChanged(); },
                               .Reconnected =
                                   [this] {
                                       QMetaObject::invokeMethod(this, &PhoneBook::Reopened, Qt::QueuedConnection);
                                       QMetaObject::invokeMethod(this, &PhoneBook::Reconnected, Qt::QueuedConnection);
                                   },
                               .OwnWrite =
                                   [this](bool starting) {
                                       if (starting)
                                           emit OwnWriteStarting();
                                       else
                                           emit OwnWriteEnded();
                                   }});
    dataVersion_ = connection_->ChangeStamp();
}

void PhoneBook::Renew()
{
    connection_->SetListeners({});
    connection_ = std::make_shared<Connection>();
    follow();
    emit Reopened();
}

void PhoneBook::Open(const QString& ConnectionText, const QString& UserID, const QString& Password)
{
    struct Announce
    {
        PhoneBook& book;
        ~Announce() { emit book.Reopened(); }
    } announce{*this};
    dataVersion_.reset();
    connection_->Open(ConnectionText, UserID, Password);
    dataVersion_ = connection_->ChangeStamp();
}

bool PhoneBook::IsOpen() const
{
    return connection_->IsOpen();
}

void PhoneBook::Watch_Timer()
{
    Guard g(Module, QStringLiteral("Watch_Timer(Sub)"));
    if (g.test(8, [&] { return connection_->IsServer(); })) {
        g(9, [&] { watchServer(); });
        return;
    }
    // Unknown while another program writes: asked again at the next tick.
    const std::optional<qint64> version = g.value(10, [&] { return connection_->ChangeStamp(); });
    if (g.test(11, [&] { return version && dataVersion_ && *version != *dataVersion_; }))
        g(12, [&] { emit ContactsChangedElsewhere(); });
    if (g.test(13, [&] { return version.has_value(); }))
        g(14, [&] { dataVersion_ = version; });
}

// A dropped connection is made again once a ping says the server answers:
// the ping may wait for an unreachable server, the making then does not.
void PhoneBook::watchServer()
{
    if (!serverAnswers_.valid()) {
        if (connection_->Dropped())
            serverAnswers_ = std::async(std::launch::async, &Connection::ServerAnswers,
                                        ParseConnectionText(connection_->ConnectionText()));
        return;
    }
    if (serverAnswers_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    if (!serverAnswers_.get() || !connection_->Dropped())
        return;
    try {
        connection_->Reconnect();
    } catch (const Failure&) {
        // The server went away again: the next tick asks once more, and a
        // statement run meanwhile reports why it cannot reach it.
    }
}
