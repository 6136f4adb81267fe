/*
 * Wraps a QSqlQuery as a forward-only result set that stands on its first row as soon as it opens.
 * Open keeps the database, the statement rules, the source and the values so that RecordCount can
 * run its own count later. Reads need an open set and, apart from EOF and ColumnIndex, a current
 * row. They fail with ObjectClosed, NoCurrentRow or ColumnNotFound.
 */
#include "store/book/Recordset.h"

#include "store/book/Connection.h"
#include "store/book/Statement.h"
#include "store/engine/DataErrors.h"
#include "store/engine/EngineFailure.h"

#include <QSqlError>

void Recordset::Open(const Sql& Source, const Connection& ActiveConnection, const QVariantList& Values)
{
    *this = Recordset();
    QSqlQuery query = RunStatement(ActiveConnection.Database(), ActiveConnection.Statements(), Source, Values);
    const bool onRow = query.next();
    // No row and no error is an empty result, not a failure.
    if (!onRow && query.lastError().isValid())
        throw EngineFailure(query.lastError());
    db_ = ActiveConnection.Database();
    rules_ = ActiveConnection.Statements();
    source_ = Source;
    values_ = Values;
    columns_ = query.record();
    query_ = std::move(query);
    eof_ = !onRow;
    open_ = true;
}

void Recordset::RequireOpen() const
{
    if (!open_)
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The result set is not open."));
}

void Recordset::RequireRow(const QString& purpose) const
{
    RequireOpen();
    if (eof_)
        throw Failure(DataErrors::NoCurrentRow,
                      QStringLiteral("There is no current row to %1: the end of the result of \"%2\" was reached.")
                          .arg(purpose, source_.Text()));
}

bool Recordset::EOF() const
{
    RequireOpen();
    return eof_;
}

void Recordset::MoveNext()
{
    RequireRow(QStringLiteral("move from"));
    eof_ = !query_.next();
    if (eof_ && query_.lastError().isValid())
        throw EngineFailure(query_.lastError());
}

qint64 Recordset::RecordCount() const
{
    RequireOpen();
    if (!count_) {
        // Counts by wrapping the source as a subquery with the same values, without moving the
        // cursor. "select ID from tblPhones where Name = ?" becomes "select count(*) from (select
        // ID …) as counted". The result is cached until the next Open.
        QSqlQuery count = RunStatement(db_, rules_, "select count(*) from (" + source_ + ") as counted", values_);
        if (!count.next())
            throw EngineFailure(count.lastError());
        count_ = count.value(0).toLongLong();
    }
    return *count_;
}

QVariant Recordset::Fields(const QString& Name) const
{
    RequireRow(QStringLiteral("read \"%1\" from").arg(Name));
    const int column = columns_.indexOf(Name);
    if (column < 0)
        throw Failure(DataErrors::ColumnNotFound,
                      QStringLiteral("The result of \"%1\" has no column \"%2\".").arg(source_.Text(), Name));
    const QVariant value = query_.value(column);
    // A null comes back as an invalid QVariant, so callers test for empty only one way.
    return value.isNull() ? QVariant() : value;
}

int Recordset::ColumnIndex(const QString& Name) const
{
    // Gives -1 for an absent column instead of failing, unlike Fields.
    return columns_.indexOf(Name);
}

QVariant Recordset::Value(int Column) const
{
    RequireRow(QStringLiteral("read column %1 from").arg(Column));
    if (Column < 0 || Column >= columns_.count())
        throw Failure(DataErrors::ColumnNotFound,
                      QStringLiteral("The result of \"%1\" has no column %2.").arg(source_.Text()).arg(Column));
    const QVariant value = query_.value(Column);
    return value.isNull() ? QVariant() : value;
}
