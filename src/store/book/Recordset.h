#pragma once

#include "store/engine/Engine.h"
#include "store/engine/Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdio>
#include <optional>

// The end-of-result test is called EOF(), so the C library's EOF macro cannot
// stay defined after this header.
#undef EOF

class Connection;

// The rows of one query, walked forward one at a time; a freshly opened result
// stands on its first row. Rows are fetched as they are walked, so a result
// over a large phone book opens at once. RecordCount() asks the engine for
// the exact number only when it is called; an existence test need only ask
// !EOF().
class Recordset
{
public:
    Recordset() = default;
    Recordset(Recordset&&) noexcept = default;
    Recordset& operator=(Recordset&&) noexcept = default;

    // Runs the query Source with Values bound to its placeholders in order.
    void Open(const Sql& Source, const Connection& ActiveConnection, const QVariantList& Values = {});
    bool IsOpen() const { return open_; }

    // Every operation below fails while the result is not open.
    bool EOF() const;
    // Fails when already past the last row.
    void MoveNext();
    qint64 RecordCount() const;
    // The value of the current row's column Name, matched without regard to
    // case; a column without value reads as a null QVariant. Fails past the
    // last row and for a column the result does not have.
    QVariant Fields(const QString& Name) const;
    // The position of column Name in the result, matched without regard to
    // case; -1 when the result has no such column. Readers of many rows look
    // their columns up once and read them by position with Value.
    int ColumnIndex(const QString& Name) const;
    // The current row's value at position Column; fails as Fields does.
    QVariant Value(int Column) const;

private:
    void RequireOpen() const;
    void RequireRow(const QString& purpose) const;

    QSqlDatabase db_;
    Engine::StatementRules rules_;
    Sql source_;
    QVariantList values_;
    QSqlQuery query_;
    QSqlRecord columns_;
    bool open_ = false;
    bool eof_ = true;
    mutable std::optional<qint64> count_;
};
