#include "data/Statement.h"

#include "data/DataErrors.h"
#include "data/EngineFailure.h"

#include <QSqlError>

QSqlQuery RunStatement(const QSqlDatabase& Db, const Sql& Statement, const QVariantList& Values)
{
    if (!Db.isOpen())
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The database connection is not open."));
    QSqlQuery query(Db);
    // PostgreSQL's driver reads a forward-only result row by row and can keep
    // only one such result open on a connection; the data store keeps results
    // open while it runs the next statement, so on a server each result is
    // read whole when its statement runs.
    query.setForwardOnly(Db.driverName() != QLatin1String("QPSQL"));
    if (!query.prepare(Statement.Text()))
        throw EngineFailure(query.lastError());
    for (const QVariant& value : Values) {
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        throw EngineFailure(query.lastError());
    return query;
}
