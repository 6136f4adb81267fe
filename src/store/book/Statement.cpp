/*
 * Runs parameterised statements through Qt SQL after screening text values for NUL characters. The
 * Connection overload only passes on that connection's database and statement rules.
 */
#include "store/book/Statement.h"

#include "store/book/Connection.h"

#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"

#include <QSqlError>

QString RefusedText(const QVariantList& Values)
{
    // Only string values are checked. The first one holding a NUL makes the whole list refused:
    // for {"a", "b\0c"} the Persian reason is returned.
    for (const QVariant& value : Values)
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
            return QStringLiteral("نويسه تهي (NUL، کد صفر) در متن آمده است که در دفترچه تلفن ذخيره نمي شود");
    return {};
}

QSqlQuery RunStatement(const QSqlDatabase& Db, const Engine::StatementRules& Rules, const Sql& Statement,
                       const QVariantList& Values)
{
    if (!Db.isOpen())
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The database connection is not open."));
    // The NUL test runs before prepare, so a refused value never reaches the engine.
    if (const QString refused = Rules.RefusesNul ? RefusedText(Values) : QString(); !refused.isEmpty())
        throw Failure(DataErrors::NulInText, refused + QLatin1Char('.'));
    QSqlQuery query(Db);
    query.setForwardOnly(!Rules.ReadsResultsWhole);
    if (!query.prepare(Statement.Text()))
        throw EngineFailure(query.lastError());
    for (const QVariant& value : Values) {
        // A null QString would bind as SQL NULL, so an empty literal is bound in its place. A
        // typeless QVariant() is not a string and still binds as NULL.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        throw EngineFailure(query.lastError());
    return query;
}

QSqlQuery RunStatement(const Connection& Xcon, const Sql& Statement, const QVariantList& Values)
{
    return RunStatement(Xcon.Database(), Xcon.Statements(), Statement, Values);
}
