#include "store/book/Migration.h"

#include "base/Failure.h"
#include "store/engine/Engine.h"
#include "store/engine/EngineFailure.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Migration {

const QString NotCopied = QStringLiteral(
    "اين دفترچه تلفن فقط خواندني باز شد: پيش از به روز کردن آن براي اين نسخه برنامه، نسخه پشتيبان آن ساخته نشد.");
const QString NewerBook = QStringLiteral("اين دفترچه تلفن را نسخه جديدتري از برنامه ساخته است؛ فقط خواندني باز شد.");

namespace {

// Transaction control runs unprepared: a server prepares none.
void control(const QSqlDatabase& Db, const QString& statement)
{
    QSqlQuery query(Db);
    if (!query.exec(statement))
        throw EngineFailure(query.lastError());
}

} // namespace

int Version(const Engine& Server, const QSqlDatabase& Db)
{
    return Server.BookVersion(Db);
}

bool Needed(const Engine& Server, const QSqlDatabase& Db)
{
    return Version(Server, Db) < CurrentVersion;
}

void Run(Engine& Server, const QSqlDatabase& Db)
{
    // On a file the write lock is taken before the version is read again, so
    // two programs opening the book at once migrate it once.
    control(Db, Server.IsServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (Needed(Server, Db))
            Server.Migrate(Db, CurrentVersion);
        control(Db, QStringLiteral("COMMIT"));
    } catch (const Failure& failure) {
        try {
            control(Db, QStringLiteral("ROLLBACK"));
        } catch (const Failure&) {
            // The engine rolled back itself: the failure that matters is the
            // migration's.
        }
        throw Failure(failure.Number(),
                      QStringLiteral("The phone book could not be brought up to date (version %1): %2")
                          .arg(CurrentVersion)
                          .arg(failure.Description()));
    }
}

} // namespace Migration
