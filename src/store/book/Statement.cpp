#include "store/book/Statement.h"

#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"

#include <QSqlError>

QString RefusedText(const QVariantList& Values)
{
    for (const QVariant& value : Values)
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
            return QStringLiteral("نويسه تهي (NUL، کد صفر) در متن آمده است که در دفترچه تلفن ذخيره نمي شود");
    return {};
}

QSqlQuery RunStatement(const QSqlDatabase& Db, const Sql& Statement, const QVariantList& Values)
{
    if (!Db.isOpen())
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The database connection is not open."));
    const bool server = Db.driverName() == QLatin1String("QPSQL");
    if (const QString refused = server ? RefusedText(Values) : QString(); !refused.isEmpty())
        throw Failure(DataErrors::NulInText, refused + QLatin1Char('.'));
    QSqlQuery query(Db);
    // PostgreSQL's driver reads a forward-only result row by row and can keep
    // only one such result open on a connection; the data store keeps results
    // open while it runs the next statement, so on a server each result is
    // read whole when its statement runs.
    query.setForwardOnly(!server);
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
