/*
 * Checks a server's connection parts and logs in to it, either through a QSqlDatabase (Open,
 * Reopen) or as a bare libpq connection (Connect). The constructor rejects bad parts before any
 * login is tried and settles the password once, so every later login uses the same one. A failed
 * login is turned into a Failure by refusal, which pings the server and then reads the server's
 * message. ServerAnswers is a short ping on its own.
 */
#include "store/postgres/ServerLogin.h"

#include "store/engine/DataErrors.h"
#include "store/postgres/ServerPasswords.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include <libpq-fe.h>

#include <utility>
#include <vector>

namespace {

// The SSL modes libpq knows; an empty mode is libpq's default (prefer).
const QStringList SslModes = {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                              QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// How long a login waits for the server, in seconds.
constexpr char ConnectTimeout[] = "5";

// libpq's answer to a ping of the server of parts, waiting up to Timeout
// seconds.
PGPing pingServer(const ConnectionParts& parts, const char* timeout)
{
    // The byte arrays must outlive the ping, because the values point into them; an empty part is
    // passed as null so libpq falls back to its default.
    const QByteArray host = parts.Host.toUtf8(), port = parts.Port.toUtf8(), database = parts.Database.toUtf8(),
                     user = parts.UserID.toUtf8(), sslMode = parts.SslMode.toUtf8();
    // Both arrays end in nullptr, which is how libpq finds their end.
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

} // namespace

ServerLogin::ServerLogin(const ConnectionParts& Parts, const QString& Password) : parts_(Parts)
{
    // Only the database must be named; host, port, user and SSL mode may be empty.
    if (Parts.Database.isEmpty())
        throw Failure(DataErrors::NoPhoneBook, QStringLiteral("The connection text names no database (Database)."));
    if (!Parts.SslMode.isEmpty() && !SslModes.contains(Parts.SslMode))
        throw Failure(
            DataErrors::ServerNotReached,
            QStringLiteral("\"%1\" is not an SSL mode; it is one of %2.").arg(Parts.SslMode, SslModes.join(", ")));
    bool portRead = false;
    const int port = Parts.Port.toInt(&portRead);
    // An empty port passes, and so does "5432"; "0", "70000" and "abc" fail.
    if (!Parts.Port.isEmpty() && (!portRead || port <= 0 || port > 65535))
        throw Failure(DataErrors::ServerNotReached, QStringLiteral("\"%1\" is not a port number.").arg(Parts.Port));
    // A password that is given wins; otherwise the stored one for the account is used, and an
    // empty one if none is stored.
    password_ = Password.isEmpty() ? ServerPasswords::Find(Parts.ServerAccount()).value_or(QString()) : Password;
}

void ServerLogin::Open(QSqlDatabase& Db) const
{
    Db.setHostName(parts_.Host);
    // Without a port the driver's default is kept.
    if (!parts_.Port.isEmpty())
        Db.setPort(parts_.Port.toInt());
    Db.setDatabaseName(parts_.Database);
    Db.setUserName(parts_.UserID);
    QString options = QStringLiteral("connect_timeout=%1;application_name=phonebook").arg(ConnectTimeout);
    if (!parts_.SslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + parts_.SslMode;
    Db.setConnectOptions(options);
    // The server's own text is preferred, because refusal sorts failures by its words; Qt's text
    // is used only when the server's is empty.
    if (!Db.open(parts_.UserID, password_))
        throw refusal(Db.lastError().databaseText().isEmpty() ? Db.lastError().text() : Db.lastError().databaseText());
}

bool ServerLogin::Reopen(QSqlDatabase& Db) const
{
    // Closing first lets the same handle log in again with the options Open set; failure is
    // returned as false, not thrown.
    Db.close();
    return Db.open(parts_.UserID, password_);
}

pg_conn* ServerLogin::Connect(const char* Application) const
{
    // This copy is overwritten with NUL bytes once libpq has used it, so the password's bytes do
    // not stay in it.
    QByteArray password = password_.toUtf8();
    // An empty value leaves the key to libpq's defaults.
    const std::pair<const char*, QByteArray> settings[] = {
        {"host", parts_.Host.toUtf8()},    {"port", parts_.Port.toUtf8()},       {"dbname", parts_.Database.toUtf8()},
        {"user", parts_.UserID.toUtf8()},  {"sslmode", parts_.SslMode.toUtf8()}, {"connect_timeout", ConnectTimeout},
        {"application_name", Application}, {"client_encoding", "UTF8"}};
    std::vector<const char*> keys{"password"};
    std::vector<const char*> values{password.constData()};
    for (const auto& [key, value] : settings) {
        keys.push_back(key);
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* connection = PQconnectdbParams(keys.data(), values.data(), 0);
    password.fill('\0');
    // The caller owns the connection and must PQfinish it, as ServerContactReader's destructor
    // does.
    if (PQstatus(connection) == CONNECTION_OK)
        return connection;
    // A null connection is reported as out of memory, since libpq gives no handle to read a
    // message from.
    const QString message = QString::fromUtf8(connection ? PQerrorMessage(connection) : "out of memory").trimmed();
    PQfinish(connection);
    throw refusal(message);
}

bool ServerLogin::ServerAnswers(const ConnectionParts& Parts)
{
    // Waits 2 seconds, less than a login's 5.
    return pingServer(Parts, "2") == PQPING_OK;
}

// libpq's own answer to a ping tells a server that does not answer apart;
// the server's message the others.
Failure ServerLogin::refusal(const QString& Message) const
{
    const PGPing ping = pingServer(parts_, ConnectTimeout);
    const QString where = parts_.ServerAccount();
    // A server that does not answer, or refuses all connections, is unreachable whatever the
    // message says. Otherwise the message decides, in this order: "password authentication failed"
    // gives LoginRefused, and 'database "x" does not exist' gives NoPhoneBook. A message holding
    // both "role" and "database" counts as a refused login.
    if (ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT)
        return Failure(DataErrors::ServerNotReached,
                       QStringLiteral("No PostgreSQL server answers for %1: %2").arg(where, Message));
    if (Message.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || Message.contains(QLatin1String("authentication"), Qt::CaseInsensitive)
        || Message.contains(QLatin1String("role"), Qt::CaseInsensitive))
        return Failure(DataErrors::LoginRefused,
                       QStringLiteral("The PostgreSQL server refused the login of %1: %2").arg(where, Message));
    if (Message.contains(QLatin1String("database"), Qt::CaseInsensitive))
        return Failure(DataErrors::NoPhoneBook,
                       QStringLiteral("The PostgreSQL server has no database for %1: %2").arg(where, Message));
    return Failure(DataErrors::ServerNotReached,
                   QStringLiteral("The PostgreSQL server of %1 could not be reached: %2").arg(where, Message));
}
