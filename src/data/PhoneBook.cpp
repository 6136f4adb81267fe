/*
 * Wraps one shared Connection and turns its listener callbacks into the phone book's Qt signals.
 * Both constructors and Renew install the listeners through follow, and Renew and the destructor
 * clear them before the connection is dropped, since readers holding Shared() can keep it alive.
 */
#include "data/PhoneBook.h"

#include "data/Connection.h"

PhoneBook::PhoneBook(QObject* parent) : PhoneBook(std::make_shared<Connection>(), parent) {}

PhoneBook::PhoneBook(std::shared_ptr<Connection> Opened, QObject* parent)
    : QObject(parent), connection_(std::move(Opened))
{
    follow();
}

PhoneBook::~PhoneBook()
{
    // The listeners capture this, and a reader holding Shared() may keep the connection alive, so
    // they are cleared before this object goes.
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
                               .Reconnected = [this] { QMetaObject::invokeMethod(this, &PhoneBook::Reopened,
                                                                                 Qt::QueuedConnection); }});
}

void PhoneBook::Renew()
{
    // The old connection must stop calling into this object before it is replaced.
    connection_->SetListeners({});
    connection_ = std::make_shared<Connection>();
    follow();
    emit Reopened();
}

void PhoneBook::Open(const QString& ConnectionText, const QString& UserID, const QString& Password)
{
    // The guard's destructor emits Reopened when Open returns and also while an exception from
    // Open unwinds, so a failed opening is announced too.
    struct Announce
    {
        PhoneBook& book;
        ~Announce() { emit book.Reopened(); }
    } announce{*this};
    connection_->Open(ConnectionText, UserID, Password);
}

bool PhoneBook::IsOpen() const
{
    return connection_->IsOpen();
}
