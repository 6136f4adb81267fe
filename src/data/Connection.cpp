#include "data/Connection.h"

#include "data/ConnectionParts.h"
#include "data/DataErrors.h"
#include "data/EngineFailure.h"
#include "data/NameCollation.h"
#include "data/Statement.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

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

// The engine's own handle of an open database.
sqlite3* engineHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.data())
        throw Failure(DataErrors::EngineFailed, QStringLiteral("The database engine gave no handle of its own."));
    return *static_cast<sqlite3* const*>(handle.data());
}

// An SQLite URI whose mode never lets the engine create the file.
QString databaseUri(const QFileInfo& file, bool readOnly)
{
    QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
    uri.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    return uri.toString(QUrl::FullyEncoded);
}

} // namespace

Connection::Connection() : name_(uniqueConnectionName()) {}

Connection::~Connection()
{
    Drop();
}

void Connection::Drop()
{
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
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    if (parts.Provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        throw Failure(DataErrors::ProviderNotFound,
                      QStringLiteral("The database provider \"%1\" is not supported; the phone book opens SQLite "
                                     "databases (Provider=SQLite).")
                          .arg(parts.Provider));
    if (parts.DataSource.isEmpty())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The connection text names no database file (Data Source)."));
    const QFileInfo file(parts.DataSource);
    if (!file.exists())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The database file \"%1\" does not exist.").arg(file.absoluteFilePath()));
    if (!file.isFile())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("\"%1\" is not a database file.").arg(file.absoluteFilePath()));

    const bool readOnly = writeProtected(file);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")
                                   : QStringLiteral("QSQLITE_OPEN_URI"));
    db_.setDatabaseName(databaseUri(file, readOnly));
    try {
        if (!db_.open(UserID, Password))
            throw EngineFailure(db_.lastError());
        // Names are listed in Persian alphabetical order.
        NameCollation::Install(engineHandle(db_));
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
    } catch (const Failure& failure) {
        Drop();
        throw Failure(failure.Number(), QStringLiteral("The file \"%1\" could not be opened as a phone-book "
                                                       "database: %2")
                                            .arg(file.absoluteFilePath(), failure.Description()));
    }
}

bool Connection::IsOpen() const
{
    return db_.isOpen();
}

QStringList Connection::Tables() const
{
    return db_.tables();
}

void Connection::Execute(const Sql& Statement, const QVariantList& Values)
{
    lastInsertId_ = RunStatement(db_, Statement, Values).lastInsertId().toLongLong();
}

void Connection::NoteContactChange(qint64 ID)
{
    if (contactListener_)
        contactListener_(ID);
}
