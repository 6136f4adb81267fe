#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Connection;

// The program's phone book: the one shared connection (DbConnection) and the
// news of it. The data-access procedures (ClsDataBase) are called on its
// connection, Xcon(). Whoever follows the phone book connects to its signals
// instead of asking the connection: Reopened when the connection is replaced
// or opened again (also when the opening failed, and when a shared phone book's
// server dropped it and it was made again), ContactsChanged when a contact is
// added, edited or deleted through it or, on a shared phone book, at another
// desk (then ContactsChangedElsewhere follows), DefinitionsChanged when
// another desk changed the categories or the field titles.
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

private:
    void follow();

    std::shared_ptr<Connection> connection_;
};
