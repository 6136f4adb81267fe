#include "store/book/Connection.h"

#include "backup/BookBackups.h"
#include "store/book/Engines.h"
#include "store/book/Migration.h"
#include "store/book/Statement.h"
#include "store/book/UndoStep.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Engine.h"
#include "store/engine/EngineFailure.h"
#include "store/postgres/ServerLogin.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <atomic>

namespace {

QString uniqueConnectionName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("phonebook-connection-%1").arg(++next);
}

} // namespace

Connection::Connection() : name_(uniqueConnectionName()) {}

Connection::~Connection()
{
    Drop();
}

void Connection::Drop()
{
    engine_.reset();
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
    connectionText_ = ConnectionText;
    ConnectionParts parts = ParseConnectionText(ConnectionText);
    std::unique_ptr<Engine> engine = Engines::For(parts);
    parts.RefuseWrittenPassword();
    if (!UserID.isEmpty())
        parts.UserID = UserID;
    open(std::move(engine), parts, Password);
}

void Connection::open(std::unique_ptr<Engine> Chosen, const ConnectionParts& Parts, const QString& Password)
{
    engine_ = std::move(Chosen);
    try {
        const Engine::Opened opened =
            engine_->Open(db_, name_, Parts, Password, true, [this](const QString& notice) { heard(notice); });
        filePath_ = opened.FilePath;
        readOnlyReason_ = opened.ReadOnlyReason;
        bringUpToDate();
        nameDesk();
    } catch (const Failure&) {
        Drop();
        throw;
    }
}

// A book of a newer program is only read: its tables may hold what this
// program would break. A book that cannot be written stays as it is.
void Connection::bringUpToDate()
{
    const int version = Migration::Version(*engine_, db_);
    if (version > Migration::CurrentVersion) {
        refuseWrites(Migration::NewerBook);
    } else if (version < Migration::CurrentVersion && !ReadOnly()) {
        // A file is copied first; a book that cannot be copied is only read,
        // as it was.
        if (!IsServer()) {
            try {
                BookBackups(filePath_).Before(BookBackups::Operation::Migration);
            } catch (const Failure& failure) {
                refuseWrites(Migration::NotCopied + QLatin1Char(' ') + failure.Description());
                return;
            }
        }
        Migration::Run(*engine_, db_);
    }
}

void Connection::refuseWrites(const QString& Reason)
{
    readOnlyReason_ = Reason;
    RunStatement(db_, Statements(),
                 IsServer() ? Sql("select set_config('default_transaction_read_only', 'on', false)")
                            : Sql("PRAGMA query_only = 1"),
                 {});
}

// A server's triggers write the desk into the change log from the session's
// setting; a file's cannot, and the undo list writes it there itself.
void Connection::nameDesk()
{
    if (IsServer())
        RunStatement(db_, Statements(), "select set_config('phonebook.desk', ?, false)", {Desk()});
}

QString Connection::Desk()
{
    // The account itself, not the environment's USER, which a service or
    // sudo may leave unset or set to another's name.
    static const QString desk = [] {
        const passwd* account = getpwuid(getuid());
        const QString user = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(getuid());
        return user + QLatin1Char('@') + QSysInfo::machineHostName();
    }();
    return desk;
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

bool Connection::IsServer() const
{
    return engine_ && engine_->IsServer();
}

bool Connection::Dropped() const
{
    return engine_ && engine_->Dropped(db_);
}

// A connection the server dropped stays broken until it is made again.
void Connection::ReconnectIfDropped()
{
    if (Dropped())
        Reconnect();
}

// While the server is still away, the making fails, and the next statement
// tries again.
void Connection::Reconnect()
{
    if (!engine_)
        return;
    engine_->Reconnect(db_);
    nameDesk();
    if (listeners_.Reconnected)
        listeners_.Reconnected();
}

bool Connection::ServerAnswers(const ConnectionParts& Parts)
{
    return ServerLogin::ServerAnswers(Parts);
}

std::optional<qint64> Connection::ChangeStamp() const
{
    return engine_ ? engine_->ChangeStamp(db_) : std::nullopt;
}

// A server connection the server dropped stays open: it is made again at the
// next statement.
bool Connection::IsOpen() const
{
    return IsServer() || db_.isOpen();
}

Failure Connection::writeFailure(const Failure& Refused) const
{
    return engine_ ? engine_->StoreFailure(Refused).value_or(Refused) : Refused;
}

void Connection::Execute(const Sql& Statement, const QVariantList& Values)
{
    try {
        ReconnectIfDropped();
        if (step_)
            step_->Start();
        const QSqlQuery query = RunStatement(db_, Statements(), Statement, Values);
        // A server would be asked once more (lastval()) for an ID that its
        // inserts give back themselves (Insert).
        lastInsertId_ = IsServer() ? 0 : query.lastInsertId().toLongLong();
        rowsAffected_ = query.numRowsAffected();
    } catch (const Failure& failure) {
        throw writeFailure(failure);
    }
}

// A server prepares no transaction control: it runs as it stands.
void Connection::control(const QString& Statement)
{
    QSqlQuery query(db_);
    if (!query.exec(Statement))
        throw writeFailure(EngineFailure(query.lastError()));
}

void Connection::Begin()
{
    ReconnectIfDropped();
    control(IsServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

bool Connection::InTransaction() const
{
    return engine_ && db_.isOpen() && engine_->InTransaction(db_);
}

void Connection::Commit()
{
    control(QStringLiteral("COMMIT"));
}

void Connection::Rollback()
{
    control(QStringLiteral("ROLLBACK"));
}

void Connection::Insert(const Sql& Statement, const QVariantList& Values)
{
    try {
        ReconnectIfDropped();
        if (step_)
            step_->Start();
        QSqlQuery query = RunStatement(db_, Statements(), Statement, Values);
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

QString Connection::ReaderConnectionText() const
{
    if (!IsServer())
        return ConnectionTextFor(FilePath());
    ConnectionParts parts = ParseConnectionText(ConnectionText());
    if (const QString user = UserID(); !user.isEmpty())
        parts.UserID = user;
    return ServerConnectionTextFor(parts);
}

Engine::StatementRules Connection::Statements() const
{
    return engine_ ? engine_->Statements() : Engine::StatementRules();
}
