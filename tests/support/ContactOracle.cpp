/*
 * Reference versions of three contact operations for tests to compare against: an update in one
 * SQL statement, a name search in one LIKE query, and a number search done in C++ over every row.
 * EditContact and SearchName run each step through a Guard with a step number, while SearchNumber
 * uses none. SearchName builds its statement once and binds the search text to every placeholder,
 * and SearchNumber reads tblPhones whole and compares digit strings.
 */
#include "ContactOracle.h"

#include "errors/Guard.h"
#include "store/engine/Schema.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString Module = QStringLiteral("ContactOracle");

// "Name Like '%' || ? || '%' or Field1 Like ... or Description Like ...",
// one placeholder per searched column, each bound to the search text.
Sql searchStatement()
{
    // One test per searched column, each with a ? that is bound to the same search text.
    QList<Sql> tests;
    for (const Schema::Identifier& column : Schema::SearchedColumns)
        tests << Sql(column) + " Like '%' || ? || '%'";
    return "Select * From tblPhones where " + Sql::Join(tests, " or ")
        + " Order By persian_key(Name) asc nulls first, ID asc";
}

// These are the characters a number may be written with; the hyphen comes last so it is a literal.
const QString NumberLetters = QStringLiteral("[0-9 ./()+-]");

// The ways a number reads: its digits, and with Iran's code after "+" or
// "00", the same with "0" in place of the code.
QStringList readings(const QString& number)
{
    // Example: "+98 912-345" has digits 98912345 and gives 98912345 and 0912345, and "0098 21 55"
    // gives 00982155 and 02155. The plus must come before the first digit.
    QString digits = number;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    QStringList forms{digits};
    if (number.contains(QRegularExpression(QStringLiteral("^[^0-9]*\\+"))) && digits.startsWith(QLatin1String("98")))
        forms << QLatin1Char('0') + digits.mid(2);
    if (digits.startsWith(QLatin1String("0098")))
        forms << QLatin1Char('0') + digits.mid(4);
    return forms;
}

} // namespace

void ContactOracle::EditContact(const QString& Name, qint64 NameID, const QString& Desc, const FieldValues& Fields,
                                Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditContact(Function)"));
    // Columns and values grow in step, so the nth ? gets the nth value, and NameID goes last for
    // the where clause.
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
        // Join puts " = ?, " between names and one more " = ?" closes the list: Name = ?,
        // Description = ?, ... = ?.
        sql = "Update tblPhones SET " + Sql::Join(columns, " = ?, ") + " = ? where ID=?";
        values << NameID;
    });
    g(10, [&] { Xcon.Execute(sql, values); });
    g(11, [&] { Xcon.NoteContactChange(NameID); });
}

bool ContactOracle::SearchName(const QString& SName, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("SearchName(Function)"));
    // Built on the first call and kept, since the statement does not depend on the arguments.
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

QList<qint64> ContactOracle::SearchNumber(const QString& Typed, Connection& Xcon)
{
    // Typed must be only number letters with at least one digit.
    static const QRegularExpression wholeNumber(QStringLiteral("^%1*[0-9]%1*$").arg(NumberLetters));
    static const QRegularExpression number(NumberLetters + QLatin1Char('+'));
    QList<qint64> found;
    if (!wholeNumber.match(Typed).hasMatch())
        return found;
    // A typed number looks for the way it reads last: without the code.
    const QString wanted = readings(Typed).last();
    Recordset rows;
    rows.Open("Select * From tblPhones", Xcon);
    for (; !rows.EOF(); rows.MoveNext()) {
        bool holds = false;
        for (const Schema::Identifier& column : Schema::SearchedColumns) {
            const QString text = rows.Fields(column).toString();
            // Each maximal run of number letters in a cell is a candidate, and all its readings
            // are tried against wanted. The pieces stop being read once one reading holds it.
            for (auto piece = number.globalMatch(text); piece.hasNext() && !holds;)
                for (const QString& reading : readings(piece.next().captured()))
                    holds = holds || reading.contains(wanted);
        }
        if (holds)
            found << rows.Fields(QStringLiteral("ID")).toLongLong();
    }
    return found;
}
