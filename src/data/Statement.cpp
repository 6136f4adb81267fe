#include "data/Statement.h"

#include "data/DataErrors.h"
#include "data/EngineFailure.h"

#include <QSqlError>

QSqlQuery RunStatement(const QSqlDatabase& Db, const Sql& Statement, const QVariantList& Values)
{
    if (!Db.isOpen())
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The database connection is not open."));
    QSqlQuery query(Db);
    query.setForwardOnly(true);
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
