/*
 * Builds the merge window's choice rows from the contacts read, folds the values not chosen into
 * the description, and writes a merge as one undo step. Proposals gathers each row's distinct
 * trimmed values, and WithOthers turns every value not chosen into a titled line. Merge deletes
 * the other contacts and then writes the kept one. Each statement is guarded by whileUnchanged, so
 * a contact changed since it was read throws before Commit is reached. Changes are announced only
 * after the commit.
 */
#include "store/book/ContactMerge.h"

#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/book/NameRule.h"
#include "store/book/Recordset.h"
#include "store/book/StillAsShown.h"
#include "store/book/UndoStep.h"
#include "store/engine/DataErrors.h"

#include <QVariant>

#include <optional>

namespace ContactMerge {

namespace {

// Row titles shown in the window and used as line prefixes by WithOthers; FieldTitle numbers a
// field whose definition gives no title.
const QString NameTitle = QStringLiteral("نام");
const QString CategoryTitle = QStringLiteral("دسته بندي");
const QString DescriptionTitle = QStringLiteral("توضيحات");
const QString FieldTitle = QStringLiteral("فيلد %1");
// Takes the contact's name as %1; whileUnchanged throws it as ChangedElsewhere.
const QString ChangedText =
    QStringLiteral("ادغام انجام نشد: مخاطب «%1» در اين فاصله در جاي ديگري تغيير کرده يا حذف شده است.");
const QString NameTakenText = QStringLiteral("اين نام در ليست وجود دارد، براي ادامه يک نام ديگر انتخاب کنيد.");
const QString CategoryGoneText =
    QStringLiteral("دسته بندي انتخاب شده در جاي ديگري حذف شده است، براي ادامه يک دسته بندي ديگر انتخاب کنيد.");

// Keeps a value once and only when it is non-empty after trimming, in order of first appearance: "
// 123 " and "123" count as one, and a blank field adds nothing.
void addValue(QStringList& values, const QString& value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty() && !values.contains(trimmed))
        values << trimmed;
}

// " and CatID IS NOT DISTINCT FROM ?" after the searched columns: the
// contact still holds all that was read of it.
const Sql& unchangedTest()
{
    // Built on the first call and shared by every merge after it.
    static const Sql test = StillAsShown::Condition() + " and CatID IS NOT DISTINCT FROM ?";
    return test;
}

// Values in the order of the condition's placeholders: StillAsShown's for the searched columns,
// then the category ID, or null for none, which IS NOT DISTINCT FROM matches against a NULL CatID.
QVariantList unchangedValues(const Contact& read)
{
    return StillAsShown::Values(read) << (read.CatID ? QVariant(*read.CatID) : QVariant());
}

// Deletes or writes the contact Read of Statement while it holds what was
// read of it; else the merge is refused.
void whileUnchanged(Connection& Xcon, const Sql& Statement, QVariantList Values, const Contact& Read)
{
    // Placeholders fill left to right: the statement's own values, then the ID, then the unchanged
    // values; a delete passes none, so the ID comes first. Zero rows affected means the contact
    // was changed or deleted meanwhile.
    Xcon.Execute(Statement + " where ID = ? and " + unchangedTest(), Values << Read.ID << unchangedValues(Read));
    if (Xcon.RowsAffected() != 1)
        throw Failure(DataErrors::ChangedElsewhere, ChangedText.arg(Read.Name));
}

} // namespace

// With twenty fields DescriptionRow is 1 + 20 + 1 = 22, so 23 rows. Every row gets its default
// title first; a definition replaces it only when its number is in range and its title is not
// blank.
QList<Row> Proposals(const QList<Contact>& Contacts, const QList<FieldDefinition>& Fields,
                     const QHash<qint64, QString>& Categories)
{
    QList<Row> rows(DescriptionRow + 1);
    rows[NameRow].Title = NameTitle;
    rows[CategoryRow].Title = CategoryTitle;
    for (int number = 1; number <= Schema::FieldCount; ++number)
        rows[FieldRow(number)].Title = FieldTitle.arg(number);
    for (const FieldDefinition& field : Fields)
        if (field.Number >= 1 && field.Number <= Schema::FieldCount && !field.Title.trimmed().isEmpty())
            rows[FieldRow(field.Number)].Title = field.Title.trimmed();
    rows[DescriptionRow].Title = DescriptionTitle;
    for (const Contact& contact : Contacts) {
        addValue(rows[NameRow].Values, contact.Name);
        // A contact with no category adds nothing, and an ID missing from Categories gives an
        // empty name, which addValue drops.
        if (contact.CatID)
            addValue(rows[CategoryRow].Values, Categories.value(*contact.CatID));
        for (int number = 1; number <= Schema::FieldCount; ++number)
            addValue(rows[FieldRow(number)].Values, contact.Fields[std::size_t(number - 1)]);
        addValue(rows[DescriptionRow].Values, contact.Description);
    }
    return rows;
}

// Row values are already trimmed and are compared with the trimmed choice. Chosen.value gives an
// empty string past its end, so every value of such a row is written. Example: name values
// {"A","B"} with "A" chosen add the line "<name title>: B".
QString WithOthers(const QString& Description, const QList<Row>& Rows, const QStringList& Chosen)
{
    QStringList lines;
    if (!Description.isEmpty())
        lines << Description;
    for (int row = 0; row < Rows.size(); ++row)
        for (const QString& value : Rows[row].Values)
            if (value != Chosen.value(row).trimmed())
                lines << Rows[row].Title + QStringLiteral(": ") + value;
    return lines.join(QLatin1Char('\n'));
}

void Merge(Connection& Xcon, const QList<Contact>& Read, const Contact& Kept)
{
    // Refused before anything is read or written.
    if (Xcon.ReadOnly())
        throw Failure(DataErrors::ReadOnlyBook, Xcon.ReadOnlyReason());
    std::optional<Contact> keptRead;
    for (const Contact& contact : Read)
        if (contact.ID == Kept.ID)
            keptRead = contact;
    if (!keptRead)
        throw Failure(DataErrors::NoCurrentRow, QStringLiteral("Contact %1 is not among those merged.").arg(Kept.ID));
    // Made again before the step starts, so its transaction covers every statement up to Commit.
    Xcon.ReconnectIfDropped();
    UndoStep step(Xcon, QStringLiteral("merge"));
    step.Start();
    // The others go first, so that the kept contact may take one of their
    // names.
    for (const Contact& contact : Read)
        if (contact.ID != Kept.ID)
            whileUnchanged(Xcon, "delete from tblPhones", {}, contact);
    // Checked after the deletes and inside the same transaction, so a name held only by a merged
    // contact is free. Passing Kept.ID as the exception leaves out the kept contact itself.
    if (NameRule::Taken(Kept.Name, Xcon, Kept.ID))
        throw Failure(DataErrors::NameTaken, NameTakenText);
    if (Kept.CatID) {
        Recordset category;
        category.Open("select ID from tblCategory where ID = ?", Xcon, {*Kept.CatID});
        if (category.EOF())
            throw Failure(DataErrors::CategoryGone, CategoryGoneText);
    }
    // Columns and values are kept in step. The join gives "Name = ?, CatID = ?, …, Description =
    // ?" once the last " = ?" is appended.
    QList<Sql> columns{Schema::Name, Schema::CatID};
    QVariantList values{Kept.Name, Kept.CatID ? QVariant(*Kept.CatID) : QVariant()};
    for (int number = 1; number <= Schema::FieldCount; ++number) {
        columns << Schema::Field(number);
        values << Kept.Fields[std::size_t(number - 1)];
    }
    columns << Schema::Description;
    values << Kept.Description;
    // Guarded by the kept contact as it was read, not by the new values in Kept.
    whileUnchanged(Xcon, "update tblPhones set " + Sql::Join(columns, " = ?, ") + " = ?", values, *keptRead);
    step.Commit();
    // Every contact of the merge is announced, the deleted ones included.
    for (const Contact& contact : Read)
        Xcon.NoteContactChange(contact.ID);
}

} // namespace ContactMerge
