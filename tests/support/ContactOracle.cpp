#include "ContactOracle.h"

#include "errors/Guard.h"
#include "store/engine/Schema.h"

#include <QList>

namespace {

const QString Module = QStringLiteral("ContactOracle");

// "Name Like '%' || ? || '%' or Field1 Like ... or Description Like ...",
// one placeholder per searched column, each bound to the search text.
Sql searchStatement()
{
    QList<Sql> tests;
    for (const Schema::Identifier& column : Schema::SearchedColumns)
        tests << Sql(column) + " Like '%' || ? || '%'";
    return "Select * From tblPhones where " + Sql::Join(tests, " or ")
        + " Order By persian_key(Name) asc nulls first, ID asc";
}

} // namespace

void ContactOracle::EditContact(const QString& Name, qint64 NameID, const QString& Desc, const FieldValues& Fields,
                                Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditContact(Function)"));
    QList<Sql> columns{Schema::Name, Schema::Description};
    QVariantList values{Name, Desc};
    Sql sql;
    g(8, [&] {
        for (const auto& [field, text] : Fields) {
            columns << Schema::Field(field);
            values << text;
        }
    });
    g(9, [&] {
        sql = "Update tblPhones SET " + Sql::Join(columns, " = ?, ") + " = ? where ID=?";
        values << NameID;
    });
    g(10, [&] { Xcon.Execute(sql, values); });
    g(11, [&] { Xcon.NoteContactChange(NameID); });
}

bool ContactOracle::SearchName(const QString& SName, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("SearchName(Function)"));
    static const Sql statement = searchStatement();
    constexpr qsizetype placeholders = Schema::SearchedColumns.size();
    bool found = false;
    const Sql sql = g.value(8, [] { return statement; });
    Recordset rs = g.value(9, [&] {
        Recordset opened;
        opened.Open(sql, Xcon, QVariantList(placeholders, SName));
        return opened;
    });
    g(10, [&] { Records = std::move(rs); });
    if (g.test(11, [&] { return !Records.EOF(); }))
        g(12, [&] { found = true; });
    return found;
}
