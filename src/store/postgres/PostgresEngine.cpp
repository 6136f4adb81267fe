#include "store/postgres/PostgresEngine.h"

#include "store/engine/BookScripts.h"
#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"
#include "store/postgres/ServerContactReader.h"
#include "store/postgres/ServerLogin.h"
#include "store/postgres/ServerRowReader.h"
#include "store/postgres/ServerSocket.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <libpq-fe.h>

namespace {

const QString ReadOnlyServer =
    QStringLiteral("اين دفترچه تلفن فقط خواندني است: کاربر شما در سرور اجازه تغيير آن را ندارد.");

// The channel the server's triggers tell every change on.
const QString ChangesChannel = QStringLiteral("phonebook");

// The server's own handle of a server connection; null while the connection
// is closed (its last making failed).
PGconn* serverHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The driver names the type by its structure: "pg_conn*".
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 || !handle.data())
        throw Failure(DataErrors::EngineFailed, QStringLiteral("The PostgreSQL driver gave no handle of its own."));
    return *static_cast<PGconn* const*>(handle.data());
}

void run(const QSqlDatabase& db, const Sql& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement.Text()))
        throw EngineFailure(query.lastError());
}

// The role may not add, change or delete contacts, or the server (a standby,
// or default_transaction_read_only) runs only read-only transactions.
bool readOnly(const QSqlDatabase& db)
{
    QSqlQuery writable(db);
    if (!writable.exec(QStringLiteral("select has_table_privilege('tblPhones', 'INSERT') and "
                                      "has_table_privilege('tblPhones', 'UPDATE') and "
                                      "has_table_privilege('tblPhones', 'DELETE') and "
                                      "current_setting('transaction_read_only') = 'off'")))
        throw EngineFailure(writable.lastError());
    return !writable.next() || !writable.value(0).toBool();
}

// Changes made at other desks arrive as notifications on the phone book's
// channel, on each making of the connection.
void listen(const QSqlDatabase& db)
{
    db.driver()->subscribeToNotification(ChangesChannel);
}

} // namespace

Engine::Opened PostgresEngine::Open(QSqlDatabase& Db, const QString& Name, const ConnectionParts& Parts,
                                    const QString& Password, bool PhoneBookNeeded,
                                    std::function<void(const QString&)> Heard)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw Failure(DataErrors::ProviderNotFound,
                      QStringLiteral("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)."));
    login_.emplace(Parts, Password);
    Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
    login_->Open(Db);
    try {
        if (PhoneBookNeeded)
            run(Db, "select count(*) from tblFieldName");
    } catch (const Failure& failure) {
        throw Failure(DataErrors::NoPhoneBook,
                      QStringLiteral("The database %1 holds no phone book: %2")
                          .arg(Parts.ServerAccount(), failure.Description()));
    }
    Opened opened;
    if (PhoneBookNeeded && readOnly(Db))
        opened.ReadOnlyReason = ReadOnlyServer;
    // Connected once for the driver, which keeps it over every making of the
    // connection: each notice is heard once.
    QObject::connect(Db.driver(), &QSqlDriver::notification, Db.driver(),
                     [Heard = std::move(Heard)](const QString& channel, QSqlDriver::NotificationSource source,
                                                const QVariant& payload) {
                         if (channel == ChangesChannel && source == QSqlDriver::OtherSource)
                             Heard(payload.toString());
                     });
    listen(Db);
    return opened;
}

bool PostgresEngine::Dropped(const QSqlDatabase& Db) const
{
    const bool closed = ServerSocketClosed(serverHandle(Db));
    // Notifications read meanwhile are passed on by the driver: its own slot
    // is asked, as the driver asks it itself after each statement.
    QMetaObject::invokeMethod(Db.driver(), "_q_handleNotification", Qt::QueuedConnection);
    return closed;
}

// The connection is made again with the same login. While the server is
// still away, the making fails, and the next statement tries again.
void PostgresEngine::Reconnect(QSqlDatabase& Db)
{
    if (!login_->Reopen(Db))
        throw Failure(DataErrors::ServerNotReached,
                      QStringLiteral("The PostgreSQL server of %1 does not answer: %2")
                          .arg(login_->Parts().ServerAccount(), Db.lastError().text()));
    listen(Db);
}

// PostgreSQL's insufficient_privilege (42501) and read_only_sql_transaction
// (25006): the book cannot be written; foreign_key_violation (23503): the
// category of a contact is gone.
std::optional<Failure> PostgresEngine::StoreFailure(const Failure& Refused) const
{
    switch (Refused.Number()) {
    case 42501:
    case 25006: return Failure(DataErrors::ReadOnlyBook, ReadOnlyServer + QLatin1Char(' ') + Refused.Description());
    case 23503: return Failure(DataErrors::CategoryGone, Refused.Description());
    default: return std::nullopt;
    }
}

// The phone book is opened as the program opens it, on a connection of the
// probe's own.
void PostgresEngine::Probe(const ConnectionParts& Parts, const QString& Password)
{
    const QString name = QUuid::createUuid().toString();
    try {
        QSqlDatabase db;
        Open(db, name, Parts, Password, true, [](const QString&) {});
    } catch (const Failure&) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}

std::unique_ptr<ContactReader> PostgresEngine::OpenContactReader(const ConnectionParts& Parts) const
{
    return std::make_unique<ServerContactReader>(Parts);
}

std::unique_ptr<RowReader> PostgresEngine::OpenRowReader(const ConnectionParts& Parts, const char* Reader) const
{
    return std::make_unique<ServerRowReader>(Parts, Reader);
}

// Made over a connection of its own, in one transaction.
QString PostgresEngine::Create(const ConnectionParts& Parts, const QString& Password)
{
    const QString name = QUuid::createUuid().toString();
    const auto create = [&] {
        QSqlDatabase db;
        PostgresEngine().Open(db, name, Parts, Password, false, [](const QString&) {});
        QSqlQuery present(db);
        if (!present.exec(QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = "
                                         "current_schema() and tablename in ('tblphones', 'tblcategory', "
                                         "'tblfieldname')")))
            throw EngineFailure(present.lastError());
        if (present.next() && present.value(0).toInt() > 0)
            throw Failure(DataErrors::EngineFailed,
                          QStringLiteral("The database %1 already holds a phone book; nothing was changed.")
                              .arg(Parts.ServerAccount()));
        QSqlQuery script(db);
        if (!script.exec(QStringLiteral("BEGIN;\n") + BookScripts::Read(QStringLiteral("schema-postgresql.sql"))
                         + BookScripts::Read(QStringLiteral("seed.sql")) + QStringLiteral("\nCOMMIT;\n"))) {
            const Failure failure = EngineFailure(script.lastError());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw Failure(failure.Number(),
                          QStringLiteral("The phone book could not be made in %1: %2")
                              .arg(Parts.ServerAccount(), failure.Description()));
        }
    };
    try {
        create();
    } catch (const Failure&) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
    return QStringLiteral("Made a phone book in %1: tables tblPhones, tblCategory and tblFieldName, the "
                          "field titles, four categories and the change log.")
        .arg(Parts.ServerAccount());
}

// A server keeps the version in a table of one row, which every role may
// read; a book without it is of version 0.
int PostgresEngine::BookVersion(const QSqlDatabase& Db) const
{
    QSqlQuery query(Db);
    if (!query.exec(QStringLiteral("select to_regclass('tblbookversion') is not null")) || !query.next())
        throw EngineFailure(query.lastError());
    if (!query.value(0).toBool())
        return 0;
    if (!query.exec(QStringLiteral("select max(Version) from tblBookVersion")) || !query.next())
        throw EngineFailure(query.lastError());
    return query.value(0).toInt();
}

void PostgresEngine::Migrate(const QSqlDatabase& Db, int Version)
{
    QSqlQuery query(Db);
    const QString all = BookScripts::Read(QStringLiteral("changelog-postgresql.sql"))
        + QStringLiteral("\nCREATE TABLE IF NOT EXISTS tblBookVersion (Version integer NOT NULL);\n"
                         "GRANT SELECT ON tblBookVersion TO PUBLIC;\nDELETE FROM tblBookVersion;\n"
                         "INSERT INTO tblBookVersion (Version) VALUES (%1);\n")
              .arg(Version);
    if (!query.exec(all))
        throw EngineFailure(query.lastError());
}

bool PostgresEngine::InTransaction(const QSqlDatabase& Db) const
{
    return PQtransactionStatus(serverHandle(Db)) != PQTRANS_IDLE;
}
