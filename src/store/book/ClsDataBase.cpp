/*
 * Contact, category and field-title queries and changes, each method a series of numbered steps
 * run through a Guard named after this module and the method. Reads build a statement, open it
 * with opened() and move the rows into the caller's Recordset. Changes open an UndoStep first, run
 * their statement, note the touched contact with NoteContactChange where a contact is involved,
 * and commit the step last. A path that returns before Commit, such as an edit that found the
 * contact changed, leaves its step uncommitted.
 */
#include "store/book/ClsDataBase.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "store/book/StillAsShown.h"
#include "store/book/UndoStep.h"
#include "store/engine/DataErrors.h"
#include "store/engine/ListOrderSql.h"
#include "store/engine/Schema.h"

#include <QList>

#include <utility>

namespace {

// The module name every Guard in this file reports.
const QString Module = QStringLiteral("ClsDataBase");

// The columns a contact's save writes: name, description and the given
// fields, with their values.
void contactColumns(const QString& Name, const QString& Desc, const FieldValues& Fields, QList<Sql>& columns,
                    QVariantList& values)
{
    // Assigns rather than appends, so anything already in columns and values is replaced; the two
    // lists stay aligned pair by pair. Fields {3: "x"} gives the columns Name, Description,
    // Field(3) and the values Name, Desc, "x".
    columns = QList<Sql>{Schema::Name, Schema::Description};
    values = QVariantList{Name, Desc};
    for (const auto& [field, text] : Fields) {
        columns << Schema::Field(field);
        values << text;
    }
}

// Runs an insert into tblPhones; a category that no longer exists (deleted at
// another desk of a shared phone book) fails in words the user understands.
void insertInCategory(Connection& Xcon, const Sql& sql, const QVariantList& values)
{
    try {
        Xcon.Insert(sql, values);
    } catch (const Failure& failure) {
        // Only CategoryGone is reworded, with the original description appended; every other
        // failure is rethrown as it came.
        if (failure.Number() != DataErrors::CategoryGone)
            throw;
        throw Failure(DataErrors::CategoryGone,
                      QStringLiteral("The category of the new contact no longer exists: another desk deleted it. %1")
                          .arg(failure.Description()));
    }
}

// The rows of query with values bound, over a server connection made again
// if the server dropped it. Runs inside the statement that calls it.
Recordset opened(const Sql& query, Connection& Xcon, const QVariantList& values = {})
{
    // Reconnects before opening, so a dropped server connection is made again for the read.
    Xcon.ReconnectIfDropped();
    Recordset rs;
    rs.Open(query, Xcon, values);
    return rs;
}

} // namespace

// Each method spells out its own statements, so that the line a report names
// is found in the method it names. The methods that read give the same three
// statements (the query text, opening it, handing the rows back), the
// existence checks two more (the test and its result), the changes two (the
// statement, running it).

void ClsDataBase::GetAllPhones(Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllPhones(Function)"));
    // Ordered by the shared ListOrderSql clause rather than by an order written here.
    const Sql sql = g.value(8, [] { return Sql("select * from tblPhones order by ") + ListOrderSql; });
    Recordset rs = g.value(9, [&] { return opened(sql, Xcon); });
    g(10, [&] { Records = std::move(rs); });
}

void ClsDataBase::GetAllPhonesByCat(Recordset& Records, qint64 CatID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllPhonesByCat(Function)"));
    const Sql sql = g.value(8, [] { return Sql("select * from tblPhones where CatID=?"); });
    Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {CatID}); });
    g(10, [&] { Records = std::move(rs); });
}

void ClsDataBase::GetNameInfo(qint64 NameID, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetNameInfo(Function)"));
    const Sql sql = g.value(8, [] { return Sql("select * from tblPhones where ID=?"); });
    Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {NameID}); });
    g(10, [&] { Records = std::move(rs); });
}

bool ClsDataBase::CheckFoundName(const QString& CName, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckFoundName(Function)"));
    bool found = false;
    const Sql sql = g.value(8, [] { return Sql("select * from tblPhones where Name = ?"); });
    Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {CName}); });
    // Records is handed back even when it is empty; found only says whether it holds at least one
    // row.
    g(10, [&] { Records = std::move(rs); });
    if (g.test(11, [&] { return !Records.EOF(); }))
        g(12, [&] { found = true; });
    return found;
}

bool ClsDataBase::CheckFoundContactForEdit(const QString& ContactName, qint64 ID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckFoundContactForEdit(Function)"));
    bool found = false;
    // Excludes the contact's own ID, so keeping its name while editing is not seen as a clash.
    const Sql sql = g.value(8, [] { return Sql("select * from tblPhones where Name = ? and id <> ?"); });
    const Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {ContactName, ID}); });
    if (g.test(10, [&] { return !rs.EOF(); }))
        g(11, [&] { found = true; });
    return found;
}

bool ClsDataBase::AddContact(qint64 CatID, const QString& Name, const QString& Desc, const FieldValues& Fields,
                             Connection& Xcon)
{
    Guard g(Module, QStringLiteral("AddContact(Function)"));
    UndoStep step(Xcon, QStringLiteral("add"));
    QList<Sql> columns;
    QVariantList values;
    Sql sql;
    bool added = false;
    g(8, [&] { contactColumns(Name, Desc, Fields, columns, values); });
    g(9, [&] {
        // CatID goes last, after the fields, keeping the values aligned with the columns.
        columns << Schema::CatID;
        values << CatID;
    });
    g(10, [&] {
        // One "?" per value, so four values give VALUES(?,?,?,?). On a conflict the insert adds
        // nothing and returns no ID, so RowsAffected stays 0 and the method returns false without
        // a failure.
        sql = "INSERT INTO tblPhones (" + Sql::Join(columns, ",") + ") VALUES("
            + Sql::Join(QList<Sql>(values.size(), "?"), ",") + ") ON CONFLICT DO NOTHING RETURNING ID";
    });
    g(11, [&] { insertInCategory(Xcon, sql, values); });
    if (g.test(12, [&] { return Xcon.RowsAffected() > 0; })) {
        // LastInsertID is read only after a row was inserted, so it names the new contact.
        g(13, [&] { Xcon.NoteContactChange(Xcon.LastInsertID()); });
        g(14, [&] { added = true; });
    }
    // Added is told only of a contact whose step was committed.
    g(15, [&] {
        // added is held false while Commit runs and restored only after it returns, so a Commit
        // that throws leaves added false.
        const bool inserted = std::exchange(added, false);
        step.Commit();
        added = inserted;
    });
    return added;
}

EditResult ClsDataBase::EditShownContact(const QString& Name, qint64 NameID, const QString& Desc,
                                         const FieldValues& Fields, const ShownContact& Shown, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditShownContact(Function)"));
    UndoStep step(Xcon, QStringLiteral("edit"));
    // Built once, on the first call, and then reused.
    static const Sql unchanged = StillAsShown::Condition();
    QList<Sql> columns;
    QVariantList values;
    Sql sql;
    EditResult result = EditResult::Saved;
    g(8, [&] { contactColumns(Name, Desc, Fields, columns, values); });
    g(9, [&] {
        // Placeholders run in this order: the column values, then the ID, then the shown values
        // that StillAsShown's condition compares against. The appends below must keep that
        // sequence.
        sql = "Update tblPhones SET " + Sql::Join(columns, " = ?, ") + " = ? where ID=? and " + unchanged;
        values << NameID << StillAsShown::Values(Shown);
    });
    g(10, [&] { Xcon.Execute(sql, values); });
    // A row changes only when it still matched the shown values; the change is then noted and the
    // step committed with the result Saved.
    if (g.test(11, [&] { return Xcon.RowsAffected() > 0; })) {
        g(12, [&] { Xcon.NoteContactChange(NameID); });
        g(16, [&] { step.Commit(); });
        return result;
    }
    // No row changed: the contact is either gone (Deleted) or altered since it was shown
    // (ChangedElsewhere). These paths return without committing the step.
    const Sql still = g.value(13, [] { return Sql("select ID from tblPhones where ID=?"); });
    const Recordset rs = g.value(14, [&] { return opened(still, Xcon, {NameID}); });
    g(15, [&] { result = rs.EOF() ? EditResult::Deleted : EditResult::ChangedElsewhere; });
    return result;
}

void ClsDataBase::DeletePhone(qint64 PItem, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("DeletePhone(Function)"));
    UndoStep step(Xcon, QStringLiteral("delete"));
    const Sql sql = g.value(8, [] { return Sql("Delete from tblPhones where ID = ?"); });
    g(9, [&] { Xcon.Execute(sql, {PItem}); });
    // Noted whether or not a row matched the ID.
    g(10, [&] { Xcon.NoteContactChange(PItem); });
    g(11, [&] { step.Commit(); });
}

void ClsDataBase::GetAllCats(Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllCats(Function)"));
    const Sql sql = g.value(8, [] { return Sql("select * from tblCategory"); });
    Recordset rs = g.value(9, [&] { return opened(sql, Xcon); });
    g(10, [&] { Records = std::move(rs); });
}

// Returns the ID column of the row found for the name.
qint64 ClsDataBase::GetCatID(const QString& CatName, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetCatID(Function)"));
    const Sql sql = g.value(8, [] { return Sql("select ID from tblCategory where CatName = ?"); });
    const Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {CatName}); });
    return g.value(10, [&] { return rs.Fields(Schema::ID).toLongLong(); });
}

bool ClsDataBase::CheckFoundCategory(const QString& CatName, Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckFoundCategory(Function)"));
    bool found = false;
    const Sql sql = g.value(8, [] { return Sql("select * from tblCategory where CatName = ?"); });
    Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {CatName}); });
    g(10, [&] { Records = std::move(rs); });
    // Same shape as CheckFoundName, for categories.
    if (g.test(11, [&] { return !Records.EOF(); }))
        g(12, [&] { found = true; });
    return found;
}

void ClsDataBase::AddCategory(const QString& CatName, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("AddCategory(Function)"));
    UndoStep step(Xcon, QStringLiteral("category"));
    const Sql sql = g.value(8, [] { return Sql("INSERT INTO tblCategory (CatName) VALUES(?)"); });
    g(9, [&] { Xcon.Execute(sql, {CatName}); });
    g(10, [&] { step.Commit(); });
}

void ClsDataBase::EditCategory(const QString& NewCatName, const QString& ECategory, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditCategory(Function)"));
    UndoStep step(Xcon, QStringLiteral("category"));
    // Matched by the old name, not by ID, so every category row holding ECategory is renamed.
    const Sql sql = g.value(8, [] { return Sql("Update tblCategory SET CatName = ? where CatName = ?"); });
    g(9, [&] { Xcon.Execute(sql, {NewCatName, ECategory}); });
    g(10, [&] { step.Commit(); });
}

void ClsDataBase::DeleteCategory(qint64 CatID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("DeleteCategory(Function)"));
    UndoStep step(Xcon, QStringLiteral("category"));
    const Sql sql = g.value(8, [] { return Sql("Delete from tblCategory where ID = ?"); });
    g(9, [&] { Xcon.Execute(sql, {CatID}); });
    g(10, [&] { step.Commit(); });
}

// Returns true when at least one contact has this CatID.
bool ClsDataBase::CheckCatEmpty(qint64 CatID, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("CheckCatEmpty(Function)"));
    bool found = false;
    const Sql sql = g.value(8, [] { return Sql("select * from tblPhones where CatID = ?"); });
    const Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {CatID}); });
    if (g.test(10, [&] { return !rs.EOF(); }))
        g(11, [&] { found = true; });
    return found;
}

void ClsDataBase::GetAllFields(Recordset& Records, Connection& Xcon)
{
    Guard g(Module, QStringLiteral("GetAllFields(Function)"));
    const Sql sql = g.value(8, [] { return Sql("select * from tblFieldName"); });
    Recordset rs = g.value(9, [&] { return opened(sql, Xcon); });
    g(10, [&] { Records = std::move(rs); });
}

void ClsDataBase::EditFields(const QString& NewFName, quint8 FieldCode, quint8 FAlign, bool FActive,
                             Connection& Xcon)
{
    Guard g(Module, QStringLiteral("EditFields(Function)"));
    UndoStep step(Xcon, QStringLiteral("fields"));
    // The column names come from Schema by FieldCode; with no where clause, every row of
    // tblFieldName gets these values.
    const Sql sql = g.value(8, [&] {
        return "Update tblFieldName SET " + Sql(Schema::FieldName(FieldCode)) + " = ?, "
            + Sql(Schema::FieldAlign(FieldCode)) + " = ?, " + Sql(Schema::FieldActive(FieldCode)) + " = ?";
    });
    // FAlign is bound as an int rather than as a quint8.
    g(9, [&] { Xcon.Execute(sql, {NewFName, int(FAlign), FActive}); });
    g(10, [&] { step.Commit(); });
}
