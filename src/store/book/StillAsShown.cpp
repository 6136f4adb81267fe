/*
 * Builds a compare-and-write test for a contact row, together with its values, in the same column
 * order.
 */
#include "store/book/StillAsShown.h"

#include "store/engine/Schema.h"

#include <QList>

namespace StillAsShown {

Sql Condition()
{
    QList<Sql> tests;
    for (const Schema::Identifier& column : Schema::SearchedColumns)
        tests << Sql(column) + " IS NOT DISTINCT FROM ?";
    return Sql::Join(tests, " and ");
}

QVariantList Values(const Contact& Shown)
{
    // A null text becomes a typeless QVariant. RunStatement binds that as NULL, so IS NOT DISTINCT
    // FROM matches a missing value.
    const auto bound = [](const QString& text) { return text.isNull() ? QVariant() : QVariant(text); };
    QVariantList values{bound(Shown.Name)};
    for (const QString& field : Shown.Fields)
        values << bound(field);
    values << bound(Shown.Description);
    return values;
}

} // namespace StillAsShown
