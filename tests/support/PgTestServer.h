#pragma once

#include <QString>
#include <QStringList>

// The tests' private PostgreSQL server (tests/support/pg_cluster.sh, started
// by ctest for every test declared with PG). Each test makes databases of its
// own on it, so tests never see each other's contacts.
namespace PgTestServer {

// The socket folder the server listens in; fails the test run (qFatal) when
// the test was started without the server.
QString SocketFolder();

// The connection text of a new, empty database on the server, for User.
QString NewDatabase(const QString& User = QStringLiteral("phonebook"));

// A new database holding a new phone book (as phonebook --create-shared makes
// it), for User.
QString NewPhoneBook(const QString& User = QStringLiteral("phonebook"));

// Runs administrator statements (roles, grants...) on the database the
// connection text names, as the superuser; fails the test run on an error.
void Administer(const QString& ConnectionText, const QStringList& Statements);

// The connection text of a new role that may only read (SELECT) the phone
// book of ConnectionText, on the same database.
QString ReaderOf(const QString& ConnectionText);

// The process ID of every server process serving the database of the
// connection text, other than the one asking.
QList<qint64> BackendsOf(const QString& ConnectionText);

// Restarts the server as an administrator would (pg_ctl restart -m fast):
// every connection to it is dropped.
void Restart();
// Shuts the server down (fast) until Resume starts it again: a server lost
// to the desks. Only for tests that run alone.
void Halt();
void Resume();

// Waits until the server takes connections again (after a restart or the
// recovery that follows a killed server process), up to ten seconds.
void WaitUntilReady();

} // namespace PgTestServer
