/*
 * Runs the phone book's SQL against tblPhones, tblCategory and tblFieldName through a Connection
 * and Recordset, passing every value through ? placeholders. Each public method opens a Guard
 * under its own name and runs each step as a numbered call on it; the shared helpers openRows,
 * anyRow and change take fixed numbers from 8 to 12, and a method's own steps continue after them.
 * Methods that add, edit or delete a contact end by telling the connection which ID changed.
 */
#include "data/ClsDataBase.h"

#include "errors/Guard.h"

#include <QStringList>

namespace {

const QString Module = QStringLiteral("ClsDataBase");

QString fieldColumn(int field)
{
    return QStringLiteral("Field") + QString::number(field);
}

// The columns a search looks in: the name, every field and the description.
QStringList searchedColumns()
{
    QStringList columns{QStringLiteral("Name")};
    // Fields 1 to 20, so with Name and Description a search looks in 22 columns.
    for (int field = 1; field <= 20; ++field)
        columns << fieldColumn(field);
    columns << QStringLiteral("Description");
    return columns;
}

// "Name Like '%' || ? || '%' or Field1 Like ... or Description Like ...",
// one placeholder per searched column, each bound to the search text.
QString searchStatement()
{
    QStringList tests;
    for (const QString& column : searchedColumns())
        tests << column + QStringLiteral(" Like '%' || ? || '%'");
    return QStringLiteral("Select * From tblPhones where ") + tests.join(QStringLiteral(" or "))
        + QStringLiteral(" Order By Name asc");
}

// The columns a contact's save writes: name, description and the given
// fields, with their values.
void contactColumns(const QString& Name, const QString& Desc, const FieldValues& Fields, QStringList& columns,
                    QVariantList& values)
{
    columns = QStringList{QStringLiteral("Name"), QStringLiteral("Description")};
    values = QVariantList{Name, Desc};
    // Only the fields given are written; a field absent from Fields is left out of the statement
    // altogether.
    for (const auto& [field, text] : Fields) {
        columns << fieldColumn(field);
        values << text;
    }
}

// Lines 8 to 10 of a method that reads: the query text, opening it with its
// values, handing the rows back.
void openRows(Guard& g, const QString& query, const QVariantList& values, Recordset& Records, Connection& Xcon)
{
    QString sql;
    Recordset rs;
    // The steps are kept apart so a failure is numbered by where it happened: building the text,
    // opening it, or handing the rows over.
    g(8, [&] { sql = query; });
    g(9, [&] { rs.Open(sql, Xcon, values); });
    g(10, [&] { Records = std::move(rs); });
}

// Lines 11 and 12 of an existence check: true when the rows are not empty.
bool anyRow(Guard& g, const Recordset& rows)
{
    bool found = false;
    // Step 12 runs only when EOF reports false for the rows just opened.
    if (g.test(11, [&] { return !rows.EOF(); }))
        g(12, [&] { found = true; });
    return found;
}

// Lines 8 and 9 of a method that changes data: the statement, running it.
void change(Guard& g, const QString& statement, const QVariantList& values, Connection& Xcon)
{
    QString sql;
    g(8, [&] { sql = statement; });
    g(9, [&] { Xcon.Execute(sql, values); });
}

} // namespace

void ClsDataBase::GetAllPhones(Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllPhones(Function)"));
    openRows(g, QStringLiteral("select * from tblPhones order by name asc"), {}, Records, Xcon);
}

void ClsDataBase::GetAllPhonesByCat(Recordset& Records, qint64 CatID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllPhonesByCat(Function)"));
    openRows(g, QStringLiteral("select * from tblPhones where CatID=?"), {CatID}, Records, Xcon);
}

void ClsDataBase::GetNameInfo(qint64 NameID, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetNameInfo(Function)"));
    openRows(g, QStringLiteral("select * from tblPhones where ID=?"), {NameID}, Records, Xcon);
}

bool ClsDataBase::CheckFoundName(const QString& CName, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckFoundName(Function)"));
    openRows(g, QStringLiteral("select * from tblPhones where Name = ?"), {CName}, Records, Xcon);
    return anyRow(g, Records);
}

bool ClsDataBase::CheckFoundContactForEdit(const QString& ContactName, qint64 ID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckFoundContactForEdit(Function)"));
    Recordset rows;
    // The row being edited is excluded by its ID, so a contact that keeps its own name does not
    // count as a clash.
    openRows(g, QStringLiteral("select * from tblPhones where Name = ? and id <> ?"), {ContactName, ID}, rows, Xcon);
    return anyRow(g, rows);
}

void ClsDataBase::AddContact(qint64 CatID, const QString& Name, const QString& Desc, const FieldValues& Fields,
                             Connection& Xcon)
{
    Guard g(Module, QStringLiteral("AddContact(Function)"));
    QStringList columns;
    QVariantList values;
    QString sql;
    g(8, [&] { contactColumns(Name, Desc, Fields, columns, values); });
    g(9, [&] {
        // CatID is appended last, so it lines up with the final placeholder.
        columns << QStringLiteral("CatID");
        values << CatID;
    });
    g(10, [&] {
        // With Name, Description, Field3 and CatID this builds INSERT INTO tblPhones
        // (Name,Description,Field3,CatID) VALUES(?,?,?,?), one ? per value.
        sql = QStringLiteral("INSERT INTO tblPhones (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES(")
            + QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    });
    g(11, [&] { Xcon.Execute(sql, values); });
    // LastInsertID is read at the step right after the insert of step 11.
    g(12, [&] { Xcon.NoteContactChange(Xcon.LastInsertID()); });
}

void ClsDataBase::EditContact(const QString& Name, qint64 NameID, const QString& Desc, const FieldValues& Fields,
                              Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditContact(Function)"));
    QStringList columns;
    QVariantList values;
    QString sql;
    g(8, [&] { contactColumns(Name, Desc, Fields, columns, values); });
    g(9, [&] {
        // For Name, Description and Field3 the join gives Name = ?, Description = ?, Field3 = ?
        // where ID=?, and NameID is appended to fill the last placeholder.
        sql = QStringLiteral("Update tblPhones SET ") + columns.join(QStringLiteral(" = ?, "))
            + QStringLiteral(" = ? where ID=?");
        values << NameID;
    });
    g(10, [&] { Xcon.Execute(sql, values); });
    g(11, [&] { Xcon.NoteContactChange(NameID); });
}

void ClsDataBase::DeletePhone(qint64 PItem, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("DeletePhone(Function)"));
    change(g, QStringLiteral("Delete from tblPhones where ID = ?"), {PItem}, Xcon);
    // The deleted ID is still reported as a contact change, at step 10 after change's steps 8 and
    // 9.
    g(10, [&] { Xcon.NoteContactChange(PItem); });
}

bool ClsDataBase::SearchName(const QString& SName, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("SearchName(Function)"));
    // Built once per run, as is the count of 22 that sets how many copies of the search text are
    // bound.
    static const QString statement = searchStatement();
    static const qsizetype placeholders = searchedColumns().size();
    openRows(g, statement, QVariantList(placeholders, SName), Records, Xcon);
    return anyRow(g, Records);
}

void ClsDataBase::GetAllCats(Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllCats(Function)"));
    openRows(g, QStringLiteral("select * from tblCategory"), {}, Records, Xcon);
}

qint64 ClsDataBase::GetCatID(const QString& CatName, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetCatID(Function)"));
    qint64 id = 0;
    QString sql;
    Recordset rs;
    g(8, [&] { sql = QStringLiteral("select ID from tblCategory where CatName = ?"); });
    g(9, [&] { rs.Open(sql, Xcon, {CatName}); });
    g(10, [&] { id = rs.Fields(QStringLiteral("ID")).toLongLong(); });
    return id;
}

bool ClsDataBase::CheckFoundCategory(const QString& CatName, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckFoundCategory(Function)"));
    openRows(g, QStringLiteral("select * from tblCategory where CatName = ?"), {CatName}, Records, Xcon);
    return anyRow(g, Records);
}

void ClsDataBase::AddCategory(const QString& CatName, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("AddCategory(Function)"));
    change(g, QStringLiteral("INSERT INTO tblCategory (CatName) VALUES(?)"), {CatName}, Xcon);
}

void ClsDataBase::EditCategory(const QString& NewCatName, const QString& ECategory, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditCategory(Function)"));
    // Categories are matched by their old name, so every row named ECategory gets the new name.
    change(g, QStringLiteral("Update tblCategory SET CatName = ? where CatName = ?"), {NewCatName, ECategory}, Xcon);
}

void ClsDataBase::DeleteCategory(qint64 CatID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("DeleteCategory(Function)"));
    // This statement removes only the category row; contacts carrying that CatID are not touched
    // by it.
    change(g, QStringLiteral("Delete from tblCategory where ID = ?"), {CatID}, Xcon);
}

bool ClsDataBase::CheckCatEmpty(qint64 CatID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckCatEmpty(Function)"));
    Recordset rows;
    openRows(g, QStringLiteral("select * from tblPhones where CatID = ?"), {CatID}, rows, Xcon);
    // Returns true when at least one contact has this CatID, that is when the category is not
    // empty.
    return anyRow(g, rows);
}

void ClsDataBase::GetAllFields(Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllFields(Function)"));
    openRows(g, QStringLiteral("select * from tblFieldName"), {}, Records, Xcon);
}

void ClsDataBase::EditFields(const QString& NewFName, quint8 FieldCode, quint8 FAlign, bool FActive,
                             Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditFields(Function)"));
    // For FieldCode 3 this sets Field3Name, Field3Align and Field3Active; with no where clause
    // every row of tblFieldName gets the values.
    change(g,
           QStringLiteral("Update tblFieldName SET %1Name = ?, %1Align = ?, %1Active = ?").arg(fieldColumn(FieldCode)),
           {NewFName, int(FAlign), FActive}, Xcon);
}
