#include "store/book/Connection.h"

#include "store/book/Statement.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"
#include "store/postgres/ServerSocket.h"
#include "store/sqlite/SqliteNameOrder.h"

#include "store/postgres/ServerPasswords.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>

namespace {

QString uniqueConnectionName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("phonebook-connection-%1").arg(++next);
}

// Nobody may write the file: treated as read-only even for the administrator.
bool writeProtected(const QFileInfo& file)
{
    return !(file.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

// The engine cannot change the file: it is write-protected, this user may not
// write it, or the engine cannot write its journal in the file's folder.
bool cannotWrite(const QFileInfo& file)
{
    return writeProtected(file) || !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable();
}

const QString ReadOnlyFile =
    QStringLiteral("اين دفترچه تلفن فقط خواندني است: اجازه نوشتن در فايل يا پوشه آن را نداريد.");
const QString ReadOnlyServer =
    QStringLiteral("اين دفترچه تلفن فقط خواندني است: کاربر شما در سرور اجازه تغيير آن را ندارد.");

// The engine refused a change because the book cannot be written: SQLite's
// SQLITE_READONLY (and its extended codes), PostgreSQL's
// insufficient_privilege (42501) and read_only_sql_transaction (25006).
bool refusedAsReadOnly(qint32 number, bool server)
{
    if (server)
        return number == 42501 || number == 25006;
    return (number & 0xff) == SQLITE_READONLY;
}

// The engine's own handle of an open database.
sqlite3* engineHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.data())
        throw Failure(DataErrors::EngineFailed, QStringLiteral("The database engine gave no handle of its own."));
    return *static_cast<sqlite3* const*>(handle.data());
}

// How long a statement on a phone-book file waits for another program's
// write to end before it fails.
constexpr int BusyTimeoutMs = 5000;

// An SQLite URI whose mode never lets the engine create the file.
QString databaseUri(const QFileInfo& file, bool readOnly)
{
    QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
    uri.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    return uri.toString(QUrl::FullyEncoded);
}

// The channel the server's triggers tell every change on.
const QString ChangesChannel = QStringLiteral("phonebook");

// The SSL modes libpq knows; an empty mode is libpq's default (prefer).
const QStringList SslModes = {QStringLiteral("disable"), QStringLiteral("allow"),    QStringLiteral("prefer"),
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

} // namespace

Connection::Connection() : name_(uniqueConnectionName()) {}

Connection::~Connection()
{
    Drop();
}

void Connection::Drop()
{
    server_ = false;
    readOnlyReason_.clear();
    if (!QSqlDatabase::contains(name_))
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

void Connection::Open(const QString& ConnectionText, const QString& UserID, const QString& Password)
{
    Drop();
    filePath_.clear();
    server_ = false;
    password_.clear();
    connectionText_ = ConnectionText;
    ConnectionParts parts = ParseConnectionText(ConnectionText);
    if (parts.IsServer()) {
        parts.RefuseWrittenPassword();
        if (!UserID.isEmpty())
            parts.UserID = UserID;
        openServer(parts, Password, true);
        return;
    }
    if (parts.Provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        throw Failure(DataErrors::ProviderNotFound,
                      QStringLiteral("The database provider \"%1\" is not supported; the phone book opens SQLite "
                                     "databases (Provider=SQLite) and PostgreSQL servers (Provider=PostgreSQL).")
                          .arg(parts.Provider));
    parts.RefuseWrittenPassword();
    openFile(parts.DataSource);
}

void Connection::openFile(const QString& DataSource)
{
    if (DataSource.isEmpty())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The connection text names no database file (Data Source)."));
    const QFileInfo file(DataSource);
    if (!file.exists())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The database file \"%1\" does not exist.").arg(file.absoluteFilePath()));
    if (!file.isFile())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("\"%1\" is not a database file.").arg(file.absoluteFilePath()));

    const bool readOnly = cannotWrite(file);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    const QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    db_.setConnectOptions(readOnly ? options + QStringLiteral(";QSQLITE_OPEN_READONLY") : options);
    db_.setDatabaseName(databaseUri(file, readOnly));
    try {
        if (!db_.open())
            throw EngineFailure(db_.lastError());
        // Names are listed in Persian alphabetical order.
        SqliteNameOrder::Install(engineHandle(db_));
        // The engine reads the file only when asked something.
        RunStatement(db_, "select count(*) from sqlite_master", {});
        // The connection lives as long as the program: keeping up to 64 MiB of
        // pages lets a search over every contact run from memory after the
        // first. The file is read, never mapped: a file cut short by another
        // program would make a mapped read crash inside the engine, where a
        // plain read fails with the engine's error, and the map gains a
        // search little (make bench).
        RunStatement(db_, "PRAGMA cache_size = -65536", {});
        filePath_ = file.absoluteFilePath();
        if (readOnly)
            readOnlyReason_ = ReadOnlyFile;
    } catch (const Failure& failure) {
        Drop();
        throw Failure(failure.Number(), QStringLiteral("The file \"%1\" could not be opened as a phone-book "
                                                       "database: %2")
                                            .arg(file.absoluteFilePath(), failure.Description()));
    }
}

void Connection::OpenServerDatabase(const QString& ConnectionText, const QString& Password)
{
    Drop();
    filePath_.clear();
    password_.clear();
    connectionText_ = ConnectionText;
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    if (!parts.IsServer())
        throw Failure(DataErrors::ProviderNotFound,
                      QStringLiteral("The connection text names no PostgreSQL server (Provider=PostgreSQL)."));
    parts.RefuseWrittenPassword();
    openServer(parts, Password, false);
}

void Connection::openServer(const ConnectionParts& Parts, const QString& Password, bool PhoneBookNeeded)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw Failure(DataErrors::ProviderNotFound,
                      QStringLiteral("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)."));
    if (Parts.Database.isEmpty())
        throw Failure(DataErrors::NoPhoneBook, QStringLiteral("The connection text names no database (Database)."));
    if (!Parts.SslMode.isEmpty() && !SslModes.contains(Parts.SslMode))
        throw Failure(DataErrors::ServerNotReached,
                      QStringLiteral("\"%1\" is not an SSL mode; it is one of %2.").arg(Parts.SslMode, SslModes.join(", ")));
    bool portRead = Parts.Port.isEmpty();
    const int port = Parts.Port.toInt(&portRead);
    if (!Parts.Port.isEmpty() && (!portRead || port <= 0 || port > 65535))
        throw Failure(DataErrors::ServerNotReached, QStringLiteral("\"%1\" is not a port number.").arg(Parts.Port));

    password_ = Password.isEmpty() ? ServerPasswords::Find(Parts.ServerAccount()).value_or(QString()) : Password;
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db_.setHostName(Parts.Host);
    if (!Parts.Port.isEmpty())
        db_.setPort(port);
    db_.setDatabaseName(Parts.Database);
    db_.setUserName(Parts.UserID);
    QString options = QStringLiteral("connect_timeout=5;application_name=phonebook");
    if (!Parts.SslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + Parts.SslMode;
    db_.setConnectOptions(options);
    try {
        if (!db_.open(Parts.UserID, password_))
            throw serverRefusal(Parts, db_.lastError().databaseText().isEmpty() ? db_.lastError().text()
                                                                                 : db_.lastError().databaseText());
        try {
            if (PhoneBookNeeded)
                RunStatement(db_, "select count(*) from tblFieldName", {});
        } catch (const Failure& failure) {
            throw Failure(DataErrors::NoPhoneBook,
                          QStringLiteral("The database %1 holds no phone book: %2")
                              .arg(Parts.ServerAccount(), failure.Description()));
        }
        server_ = true;
        if (PhoneBookNeeded && serverReadOnly())
            readOnlyReason_ = ReadOnlyServer;
        QObject::connect(
            db_.driver(), &QSqlDriver::notification, db_.driver(),
            [this](const QString& channel, QSqlDriver::NotificationSource source, const QVariant& payload) {
                if (channel == ChangesChannel && source == QSqlDriver::OtherSource)
                    heard(payload.toString());
            });
        listen();
    } catch (const Failure&) {
        Drop();
        password_.clear();
        throw;
    }
}

// The role may not add, change or delete contacts, or the server (a standby,
// or default_transaction_read_only) runs only read-only transactions.
bool Connection::serverReadOnly() const
{
    QSqlQuery writable = RunStatement(db_,
                                      "select has_table_privilege('tblPhones', 'INSERT') and "
                                      "has_table_privilege('tblPhones', 'UPDATE') and "
                                      "has_table_privilege('tblPhones', 'DELETE') and "
                                      "current_setting('transaction_read_only') = 'off'",
                                      {});
    return !writable.next() || !writable.value(0).toBool();
}

// Changes made at other desks arrive as notifications on the phone book's
// channel (heard), on each making of the connection; this desk's own are
// noted by the data store as it makes them.
void Connection::listen() const
{
    db_.driver()->subscribeToNotification(ChangesChannel);
}

void Connection::heard(const QString& Notice) const
{
    static const QString ContactPrefix = QStringLiteral("contact:");
    if (Notice.startsWith(ContactPrefix)) {
        bool read = false;
        const qint64 id = Notice.mid(ContactPrefix.size()).toLongLong(&read);
        if (read && listeners_.Contact)
            listeners_.Contact(id, true);
    } else if (listeners_.Definitions) {
        listeners_.Definitions();
    }
}

const QSqlDatabase& Connection::Database() const
{
    reconnectIfDropped();
    return db_;
}

bool Connection::Dropped() const
{
    if (!server_)
        return false;
    const bool closed = ServerSocketClosed(serverHandle(db_));
    // Notifications read meanwhile are passed on by the driver: its own slot
    // is asked, as the driver asks it itself after each statement.
    QMetaObject::invokeMethod(db_.driver(), "_q_handleNotification", Qt::QueuedConnection);
    return closed;
}

// A connection the server dropped stays broken; it is made again before a
// statement is sent over it, so that a restart of the server costs the
// statement nothing.
void Connection::reconnectIfDropped() const
{
    if (Dropped())
        Reconnect();
}

// The connection is made again with the same login. While the server is
// still away, the making fails, and the next statement tries again.
void Connection::Reconnect() const
{
    db_.close();
    if (!db_.open(db_.userName(), password_)) {
        ConnectionParts parts = ParseConnectionText(connectionText_);
        parts.UserID = db_.userName();
        throw Failure(DataErrors::ServerNotReached,
                      QStringLiteral("The PostgreSQL server of %1 does not answer: %2")
                          .arg(parts.ServerAccount(), db_.lastError().text()));
    }
    listen();
    if (listeners_.Reconnected)
        listeners_.Reconnected();
}

bool Connection::ServerAnswers(const ConnectionParts& Parts)
{
    return pingServer(Parts, "2") == PQPING_OK;
}

std::optional<qint64> Connection::DataVersion() const
{
    if (server_ || !db_.isOpen())
        return std::nullopt;
    sqlite3* engine = engineHandle(db_);
    sqlite3_stmt* statement = nullptr;
    std::optional<qint64> version;
    // A file another program is writing is not waited for.
    sqlite3_busy_timeout(engine, 0);
    if (sqlite3_prepare_v2(engine, Sql("PRAGMA data_version").Utf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_busy_timeout(engine, BusyTimeoutMs);
    return version;
}

// A server connection the server dropped stays open: it is made again at the
// next statement.
bool Connection::IsOpen() const
{
    return server_ || db_.isOpen();
}

Failure Connection::writeFailure(const Failure& Engine)
{
    if (!refusedAsReadOnly(Engine.Number(), server_))
        return Engine;
    const QString reason = readOnlyReason_.isEmpty() ? (server_ ? ReadOnlyServer : ReadOnlyFile) : readOnlyReason_;
    return Failure(DataErrors::ReadOnlyBook, reason + QLatin1Char(' ') + Engine.Description());
}

void Connection::Execute(const Sql& Statement, const QVariantList& Values)
{
    try {
        const QSqlQuery query = RunStatement(Database(), Statement, Values);
        // A server would be asked once more (lastval()) for an ID that its
        // inserts give back themselves (Insert).
        lastInsertId_ = server_ ? 0 : query.lastInsertId().toLongLong();
        rowsAffected_ = query.numRowsAffected();
    } catch (const Failure& failure) {
        throw writeFailure(failure);
    }
}

void Connection::Insert(const Sql& Statement, const QVariantList& Values)
{
    try {
        QSqlQuery query = RunStatement(Database(), Statement, Values);
        lastInsertId_ = 0;
        rowsAffected_ = 0;
        while (query.next()) {
            lastInsertId_ = query.value(0).toLongLong();
            ++rowsAffected_;
        }
        if (query.lastError().isValid())
            throw EngineFailure(query.lastError());
    } catch (const Failure& failure) {
        throw writeFailure(failure);
    }
}

void Connection::NoteContactChange(qint64 ID)
{
    if (listeners_.Contact)
        listeners_.Contact(ID, false);
}

void Connection::NoteDefinitionsChange()
{
    if (listeners_.Definitions)
        listeners_.Definitions();
}

void Connection::NoteOwnWrite(bool Starting)
{
    if (listeners_.OwnWrite)
        listeners_.OwnWrite(Starting);
}
