#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <future>
#include <memory>
#include <optional>

class Connection;

// The program's phone book: the one shared connection (DbConnection) and the
// news of it. The data-access procedures (ClsDataBase) are called on its
// connection, Xcon(). Whoever follows the phone book connects to its signals
// instead of asking the connection: Reopened when the connection is replaced
// or opened again (also when the opening failed, and when a shared phone book's
// server dropped it and it was made again: then Reconnected follows),
// ContactsChanged when a contact is added, edited or deleted through it or, on
// a shared phone book, at another desk (then ContactsChangedElsewhere
// follows), ContactsChangedElsewhere alone when another program changed a
// phone-book file, DefinitionsChanged when another desk changed the
// categories or the field titles.
//
// A watch looks at the connection twice a second, on the phone book's thread
// and without waiting: a file's data version (another program's writes), a
// server connection the server dropped. A dropped connection is made again
// as soon as the server answers again (asked off the thread), so that an idle
// desk listens again and hears what it missed.
class PhoneBook : public QObject
{
    Q_OBJECT
public:
    // A phone book with a new connection, not yet open.
    explicit PhoneBook(QObject* parent = nullptr);
    // A phone book over a connection opened elsewhere (tests, benchmarks).
    explicit PhoneBook(std::shared_ptr<Connection> Opened, QObject* parent = nullptr);
    ~PhoneBook() override;

    // A new connection, not yet open, takes the place of the old one, which
    // is let go once nobody reads from it any more.
    void Renew();
    // Opens the connection, as Connection::Open does; fails as it does.
    void Open(const QString& ConnectionText, const QString& UserID = {}, const QString& Password = {});

    bool IsOpen() const;

    // The connection, for the data-access procedures.
    Connection& Xcon() const { return *connection_; }
    // The same, for a reader that keeps reading from it after a Renew (the
    // rows of a list).
    std::shared_ptr<Connection> Shared() const { return connection_; }

signals:
    void Reopened();
    void ContactsChanged(const QList<qint64>& IDs);
    void ContactsChangedElsewhere();
    void DefinitionsChanged();
    // A shared phone book's connection was made again after the server
    // dropped it: what other desks changed meanwhile was not heard.
    void Reconnected();
    // This program starts, and ends, a write to the book over a connection of
    // its own (an import): a read left open on Xcon() would hold up its
    // commit until then.
    void OwnWriteStarting();
    void OwnWriteEnded();

private:
    void follow();
    void Watch_Timer();
    void watchServer();

    std::shared_ptr<Connection> connection_;
    QTimer watch_;
    // The file's data version the watch saw last.
    std::optional<qint64> dataVersion_;
    // Whether the server of a dropped connection answers, asked off the thread.
    std::future<bool> serverAnswers_;
};
