/*
 * Manages databases and roles on the tests' PostgreSQL server, which it reaches over a socket
 * folder read from the file named by PHONEBOOK_TEST_PG_STATE. Administrative work goes through
 * asSuperuser, which opens a named connection as the phonebook role, runs the statements and
 * removes the connection. NewDatabase, NewPhoneBook, ReaderOf and BackendsOf build on it and
 * return connection texts. Restart, Halt and Resume run the cluster script, and WaitUntilReady
 * polls until the server takes connections again.
 */
#include "PgTestServer.h"

#include "store/book/Engines.h"
#include "store/engine/ConnectionParts.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <atomic>

namespace PgTestServer {

namespace {

// Runs Statements as the superuser on Database; the rows of the last one.
QList<QVariant> asSuperuser(const QString& database, const QStringList& statements)
{
    // The atomic counter gives each call its own connection name, so calls on several threads do
    // not share one registered connection.
    static std::atomic<int> next{0};
    const QString name = QStringLiteral("pg-test-admin-%1").arg(++next);
    QList<QVariant> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(SocketFolder());
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("phonebook"));
        if (!db.open())
            qFatal("The tests' PostgreSQL server refused the superuser: %s", qPrintable(db.lastError().text()));
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            if (!query.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            // Only the first-column values of the last statement are kept.
            rows.clear();
            while (query.isSelect() && query.next())
                rows << query.value(0);
        }
    }
    // Removed only after the inner scope has ended, so no QSqlDatabase handle still refers to the
    // name.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace

QString SocketFolder()
{
    QFile state(qEnvironmentVariable("PHONEBOOK_TEST_PG_STATE"));
    if (!state.open(QIODevice::ReadOnly))
        qFatal("This test needs the tests' PostgreSQL server: run it through ctest (PHONEBOOK_TEST_PG_STATE)");
    // trimmed drops the trailing newline of the state file.
    return QString::fromUtf8(state.readAll()).trimmed();
}

QString NewDatabase(const QString& User)
{
    // Twenty hex characters of a UUID behind a letter prefix, so the name needs no quoting and
    // tests running at once do not clash.
    const QString database = QStringLiteral("book_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    asSuperuser(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE %1").arg(database)});
    // Another user gets ALL on the public schema so it can create its own tables there.
    if (User != QLatin1String("phonebook"))
        asSuperuser(database, {QStringLiteral("GRANT ALL ON SCHEMA public TO \"%1\"").arg(User)});
    ConnectionParts parts;
    parts.Host = SocketFolder();
    parts.Database = database;
    parts.UserID = User;
    return ServerConnectionTextFor(parts);
}

QString NewPhoneBook(const QString& User)
{
    // The database is created and filled as phonebook, so phonebook owns the tables; another User
    // only gets row rights and sequence usage, never ownership.
    const QString text = NewDatabase(QStringLiteral("phonebook"));
    Engines::Create(text);
    ConnectionParts parts = ParseConnectionText(text);
    if (User != QLatin1String("phonebook")) {
        asSuperuser(parts.Database, {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
                                                    "public TO \"%1\"").arg(User),
                                     QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO \"%1\"").arg(User)});
        parts.UserID = User;
    }
    return ServerConnectionTextFor(parts);
}

void Administer(const QString& ConnectionText, const QStringList& Statements)
{
    asSuperuser(ParseConnectionText(ConnectionText).Database, Statements);
}

QString ReaderOf(const QString& ConnectionText)
{
    // A random role name, so each call makes a new read-only login that can only SELECT from the
    // three tables.
    const QString role = QStringLiteral("reader_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    Administer(ConnectionText,
               {QStringLiteral("CREATE ROLE %1 LOGIN").arg(role),
                QStringLiteral("GRANT SELECT ON tblPhones, tblCategory, tblFieldName TO %1").arg(role)});
    ConnectionParts parts = ParseConnectionText(ConnectionText);
    parts.UserID = role;
    return ServerConnectionTextFor(parts);
}

QList<qint64> BackendsOf(const QString& ConnectionText)
{
    QList<qint64> ids;
    const QString database = ParseConnectionText(ConnectionText).Database;
    // Leaves out this query's own connection, so only other sessions on the database are listed.
    for (const QVariant& id : asSuperuser(database, {QStringLiteral("select pid from pg_stat_activity where datname = '%1' "
                                                                    "and pid <> pg_backend_pid()").arg(database)}))
        ids << id.toLongLong();
    return ids;
}

namespace {

// Runs pg_cluster.sh with Action on the tests' server.
void cluster(const QString& action)
{
    QProcess script;
    script.start(QStringLiteral(PHONEBOOK_PG_CLUSTER_SCRIPT),
                 {action, qEnvironmentVariable("PHONEBOOK_TEST_PG_STATE")});
    // Fails the test on a 90-second timeout, an abnormal exit or a nonzero exit code.
    if (!script.waitForFinished(90000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        qFatal("The tests' PostgreSQL server did not %s: %s", qPrintable(action),
               script.readAllStandardError().constData());
}

} // namespace

void Restart()
{
    cluster(QStringLiteral("restart"));
}

void Halt()
{
    cluster(QStringLiteral("halt"));
}

void Resume()
{
    cluster(QStringLiteral("resume"));
}

void WaitUntilReady()
{
    // Tries for up to 10 seconds, every 100 ms; if the server never accepts a connection, it
    // returns without failing.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-test-ready"));
            db.setHostName(SocketFolder());
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(QStringLiteral("phonebook"));
            // Only whether the connection opens matters, so it is closed at once.
            const bool ready = db.open();
            db.close();
            if (ready)
                break;
        }
        // Removed before the next try, since addDatabase would otherwise reuse a name that is
        // still registered.
        QSqlDatabase::removeDatabase(QStringLiteral("pg-test-ready"));
        QThread::msleep(100);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pg-test-ready"));
}

} // namespace PgTestServer
