#include "store/postgres/PostgresEngine.h"

#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"
#include "store/postgres/ServerContactReader.h"
#include "store/postgres/ServerPasswords.h"
#include "store/postgres/ServerSocket.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

const QString ReadOnlyServer =
    QStringLiteral("اين دفترچه تلفن فقط خواندني است: کاربر شما در سرور اجازه تغيير آن را ندارد.");

// The channel the server's triggers tell every change on.
const QString ChangesChannel = QStringLiteral("phonebook");

// The SSL modes libpq knows; an empty mode is libpq's default (prefer).
const QStringList SslModes = {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                              QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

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

// libpq's answer to a ping of the server of parts, waiting up to Timeout
// seconds.
PGPing pingServer(const ConnectionParts& parts, const char* timeout)
{
    const QByteArray host = parts.Host.toUtf8(), port = parts.Port.toUtf8(), database = parts.Database.toUtf8(),
                     user = parts.UserID.toUtf8(), sslMode = parts.SslMode.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "sslmode", "connect_timeout", nullptr};
    const char* values[] = {host.isEmpty() ? nullptr : host.constData(),
                            port.isEmpty() ? nullptr : port.constData(),
                            database.isEmpty() ? nullptr : database.constData(),
                            user.isEmpty() ? nullptr : user.constData(),
                            sslMode.isEmpty() ? nullptr : sslMode.constData(),
                            timeout,
                            nullptr};
    return PQpingParams(keys, values, 0);
}

// Why a server connection could not be made: the server does not answer, it
// refused the login, or the database is not there. libpq's own answer to a
// ping tells the first apart; its message the others.
Failure serverRefusal(const ConnectionParts& parts, const QString& message)
{
    const PGPing ping = pingServer(parts, "5");
    const QString where = parts.ServerAccount();
    if (ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT)
        return Failure(DataErrors::ServerNotReached,
                       QStringLiteral("No PostgreSQL server answers for %1: %2").arg(where, message));
    if (message.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("authentication"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("role"), Qt::CaseInsensitive))
        return Failure(DataErrors::LoginRefused,
                       QStringLiteral("The PostgreSQL server refused the login of %1: %2").arg(where, message));
    if (message.contains(QLatin1String("database"), Qt::CaseInsensitive))
        return Failure(DataErrors::NoPhoneBook,
                       QStringLiteral("The PostgreSQL server has no database for %1: %2").arg(where, message));
    return Failure(DataErrors::ServerNotReached,
                   QStringLiteral("The PostgreSQL server of %1 could not be reached: %2").arg(where, message));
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
    if (Parts.Database.isEmpty())
        throw Failure(DataErrors::NoPhoneBook, QStringLiteral("The connection text names no database (Database)."));
    if (!Parts.SslMode.isEmpty() && !SslModes.contains(Parts.SslMode))
        throw Failure(
            DataErrors::ServerNotReached,
            QStringLiteral("\"%1\" is not an SSL mode; it is one of %2.").arg(Parts.SslMode, SslModes.join(", ")));
    bool portRead = Parts.Port.isEmpty();
    const int port = Parts.Port.toInt(&portRead);
    if (!Parts.Port.isEmpty() && (!portRead || port <= 0 || port > 65535))
        throw Failure(DataErrors::ServerNotReached, QStringLiteral("\"%1\" is not a port number.").arg(Parts.Port));

    parts_ = Parts;
    password_ = Password.isEmpty() ? ServerPasswords::Find(Parts.ServerAccount()).value_or(QString()) : Password;
    Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
    Db.setHostName(Parts.Host);
    if (!Parts.Port.isEmpty())
        Db.setPort(port);
    Db.setDatabaseName(Parts.Database);
    Db.setUserName(Parts.UserID);
    QString options = QStringLiteral("connect_timeout=5;application_name=phonebook");
    if (!Parts.SslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + Parts.SslMode;
    Db.setConnectOptions(options);
    try {
        if (!Db.open(Parts.UserID, password_))
            throw serverRefusal(
                Parts, Db.lastError().databaseText().isEmpty() ? Db.lastError().text() : Db.lastError().databaseText());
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
        // Connected once for the driver, which keeps it over every making of
        // the connection: each notice is heard once.
        QObject::connect(Db.driver(), &QSqlDriver::notification, Db.driver(),
                         [Heard = std::move(Heard)](const QString& channel, QSqlDriver::NotificationSource source,
                                                    const QVariant& payload) {
                             if (channel == ChangesChannel && source == QSqlDriver::OtherSource)
                                 Heard(payload.toString());
                         });
        listen(Db);
        return opened;
    } catch (const Failure&) {
        password_.clear();
        throw;
    }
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
    Db.close();
    if (!Db.open(Db.userName(), password_)) {
        ConnectionParts parts = parts_;
        parts.UserID = Db.userName();
        throw Failure(DataErrors::ServerNotReached,
                      QStringLiteral("The PostgreSQL server of %1 does not answer: %2")
                          .arg(parts.ServerAccount(), Db.lastError().text()));
    }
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

std::unique_ptr<ContactReader> PostgresEngine::OpenContactReader(const ConnectionParts& Parts) const
{
    return std::make_unique<ServerContactReader>(Parts);
}

bool PostgresEngine::Answers(const ConnectionParts& Parts)
{
    return pingServer(Parts, "2") == PQPING_OK;
}
