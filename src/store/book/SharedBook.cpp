/*
 * Makes a new phone book on a PostgreSQL server. It opens the server database and refuses when any
 * of the three book tables already exists in the current schema. It then sends the schema and seed
 * scripts as one BEGIN…COMMIT batch, and on failure rolls back and rethrows with the server
 * account named. Last, it opens the finished book through Connection and returns a one-line
 * report.
 */
#include "store/book/SharedBook.h"

#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/book/SqlScript.h"
#include "store/book/Statement.h"
#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SharedBook {

QString Create(const QString& ConnectionText, const QString& Password)
{
    Connection server;
    server.OpenServerDatabase(ConnectionText, Password);
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    QSqlQuery present = RunStatement(server.Database(),
                                     "select count(*) from pg_catalog.pg_tables where schemaname = current_schema() "
                                     "and tablename in ('tblphones', 'tblcategory', 'tblfieldname')",
                                     {});
    // A count above zero, even one of the three tables, stops everything before any write. A query
    // that yields no row is taken as an empty database.
    if (present.next() && present.value(0).toInt() > 0)
        throw Failure(DataErrors::EngineFailed,
                      QStringLiteral("The database %1 already holds a phone book; nothing was changed.")
                          .arg(parts.ServerAccount()));

    // The scripts are the program's own, not values: they run as they stand,
    // in one transaction.
    QSqlQuery run(server.Database());
    // The whole batch goes to the server in a single exec. A statement failing midway can leave
    // the explicit transaction aborted but still open, which is why the ROLLBACK below is sent
    // before rethrowing.
    const QString all = QStringLiteral("BEGIN;\n") + SqlScript(QStringLiteral(":/sql/schema-postgresql.sql"))
        + SqlScript(QStringLiteral(":/sql/seed.sql")) + QStringLiteral("\nCOMMIT;\n");
    if (!run.exec(all)) {
        // The script's error number and description are kept here and carried into the rethrown
        // failure. The rollback runs on a separate query, so it does not replace them.
        const Failure failure = EngineFailure(run.lastError());
        QSqlQuery(server.Database()).exec(QStringLiteral("ROLLBACK"));
        throw Failure(failure.Number(), QStringLiteral("The phone book could not be made in %1: %2")
                                            .arg(parts.ServerAccount(), failure.Description()));
    }
    // Opened as a phone book, the new book is brought up to this program's
    // version: its change log is made.
    Connection book;
    // The book is opened only after the commit, so this connection sees the committed tables.
    book.Open(ConnectionText, {}, Password);
    return QStringLiteral("Made a phone book in %1: tables tblPhones, tblCategory and tblFieldName, the "
                          "field titles, four categories and the change log.")
        .arg(parts.ServerAccount());
}

} // namespace SharedBook
