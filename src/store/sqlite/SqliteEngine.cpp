#include "store/sqlite/SqliteEngine.h"

#include "base/ReplacedFile.h"
#include "store/engine/BookScripts.h"
#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"
#include "store/engine/Schema.h"
#include "store/engine/Sql.h"
#include "store/sqlite/SqliteContactReader.h"
#include "store/sqlite/SqliteNameOrder.h"
#include "store/sqlite/SqliteRowReader.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

namespace {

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

void run(const QSqlDatabase& db, const Sql& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement.Text()))
        throw EngineFailure(query.lastError());
}

} // namespace

Engine::Opened SqliteEngine::Open(QSqlDatabase& Db, const QString& Name, const ConnectionParts& Parts, const QString&,
                                  bool, std::function<void(const QString&)>)
{
    if (Parts.DataSource.isEmpty())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The connection text names no database file (Data Source)."));
    const QFileInfo file(Parts.DataSource);
    if (!file.exists())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The database file \"%1\" does not exist.").arg(file.absoluteFilePath()));
    if (!file.isFile())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("\"%1\" is not a database file.").arg(file.absoluteFilePath()));

    const bool readOnly = cannotWrite(file);
    Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
    const QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    Db.setConnectOptions(readOnly ? options + QStringLiteral(";QSQLITE_OPEN_READONLY") : options);
    Db.setDatabaseName(databaseUri(file, readOnly));
    try {
        if (!Db.open())
            throw EngineFailure(Db.lastError());
        // Names are listed in Persian alphabetical order.
        SqliteNameOrder::Install(engineHandle(Db));
        // The engine reads the file only when asked something.
        run(Db, "select count(*) from sqlite_master");
        // The connection lives as long as the program: keeping up to 64 MiB of
        // pages lets a search over every contact run from memory after the
        // first. The file is read, never mapped: a file cut short by another
        // program would make a mapped read crash inside the engine, where a
        // plain read fails with the engine's error, and the map gains a
        // search little (make bench).
        run(Db, "PRAGMA cache_size = -65536");
    } catch (const Failure& failure) {
        throw Failure(failure.Number(),
                      QStringLiteral("The file \"%1\" could not be opened as a phone-book "
                                     "database: %2")
                          .arg(file.absoluteFilePath(), failure.Description()));
    }
    return {file.absoluteFilePath(), readOnly ? ReadOnlyFile : QString()};
}

std::optional<qint64> SqliteEngine::ChangeStamp(const QSqlDatabase& Db) const
{
    if (!Db.isOpen())
        return std::nullopt;
    sqlite3* engine = engineHandle(Db);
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

// SQLITE_READONLY and its extended codes: the file cannot be written.
std::optional<Failure> SqliteEngine::StoreFailure(const Failure& Refused) const
{
    if ((Refused.Number() & 0xff) != SQLITE_READONLY)
        return std::nullopt;
    return Failure(DataErrors::ReadOnlyBook, ReadOnlyFile + QLatin1Char(' ') + Refused.Description());
}

// The file is opened read-only on a connection of the probe's own.
void SqliteEngine::Probe(const ConnectionParts& Parts, const QString&)
{
    if (!QFileInfo(Parts.DataSource).isFile())
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The database file \"%1\" does not exist.").arg(Parts.DataSource));
    const QString name = QUuid::createUuid().toString();
    const auto probe = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(Parts.DataSource);
        if (!db.open())
            throw EngineFailure(db.lastError());
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            throw Failure(DataErrors::DamagedFile,
                          QStringLiteral("\"%1\" is not a database: %2")
                              .arg(Parts.DataSource, EngineFailure(query.lastError()).Description()));
        QStringList tables;
        while (query.next())
            tables << query.value(0).toString().toLower();
        for (const Schema::Identifier& table : {Schema::tblPhones, Schema::tblCategory, Schema::tblFieldName})
            if (!tables.contains(QString(table).toLower()))
                throw Failure(DataErrors::NoPhoneBook,
                              QStringLiteral("The database \"%1\" holds no phone book.").arg(Parts.DataSource));
    };
    try {
        probe();
    } catch (const Failure&) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}

std::unique_ptr<ContactReader> SqliteEngine::OpenContactReader(const ConnectionParts& Parts) const
{
    return std::make_unique<SqliteContactReader>(Parts.DataSource);
}

std::unique_ptr<RowReader> SqliteEngine::OpenRowReader(const ConnectionParts& Parts, const char* Reader) const
{
    return std::make_unique<SqliteRowReader>(Parts.DataSource, Reader);
}

QString SqliteEngine::Create(const ConnectionParts& Parts, const QString&)
{
    const QString path = QFileInfo(Parts.DataSource).absoluteFilePath();
    const auto refuse = [&](const QString& reason) {
        return Failure(
            DataErrors::EngineFailed,
            QStringLiteral("The phone book \"%1\" could not be made: %2; nothing was changed.").arg(path, reason));
    };
    const auto taken = [&] { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); };
    if (taken())
        throw refuse(QStringLiteral("a file of that name exists already"));
    ReplacedFile file(path);
    if (!file.Open())
        throw refuse(file.ErrorString());
    try {
        SqliteWriteConnection book(file.TemporaryPath());
        FillNewBook(book);
        book.Close();
    } catch (const Failure& failure) {
        throw refuse(failure.Description());
    }
    if (taken())
        throw refuse(QStringLiteral("a file of that name exists already"));
    if (!file.Commit())
        throw refuse(file.ErrorString());
    return QStringLiteral("Made a phone book in \"%1\": tables tblPhones, tblCategory and tblFieldName, the field "
                          "titles, four categories and the change log.")
        .arg(path);
}

void SqliteEngine::FillNewBook(SqliteWriteConnection& Book)
{
    Book.Run(BookScripts::Read(QStringLiteral("schema.sql")));
    Book.Run(BookScripts::Read(QStringLiteral("seed.sql")));
}

// A file keeps its version in its header (PRAGMA user_version).
int SqliteEngine::BookVersion(const QSqlDatabase& Db) const
{
    QSqlQuery query(Db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        throw EngineFailure(query.lastError());
    return query.value(0).toInt();
}

// The driver runs one statement at a time: the script goes to the engine
// whole.
void SqliteEngine::Migrate(const QSqlDatabase& Db, int Version)
{
    const QByteArray all = (BookScripts::Read(QStringLiteral("changelog-sqlite.sql")) + QStringLiteral("\nPRAGMA user_version = %1;").arg(Version)).toUtf8();
    char* said = nullptr;
    if (sqlite3_exec(engineHandle(Db), all.constData(), nullptr, nullptr, &said) != SQLITE_OK) {
        const QString words = QString::fromUtf8(said);
        sqlite3_free(said);
        throw Failure(DataErrors::EngineFailed, words);
    }
}

bool SqliteEngine::InTransaction(const QSqlDatabase& Db) const
{
    return !sqlite3_get_autocommit(engineHandle(Db));
}
