#pragma once

#include "store/engine/Contact.h"
#include "store/engine/Schema.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class Connection;

// Two or more contacts of the book merged into one, as the person chose
// each of its values. The merge window asks Proposals what to offer, and
// Merge writes the choice.
namespace ContactMerge {

// One row of the choice: a title and the distinct values the merged
// contacts hold in it, trimmed, each once, in the order of the contacts; an
// empty value is none.
struct Row
{
    QString Title;
    QStringList Values;
};

// The rows in the order Proposals gives them: the name, the category, the
// twenty fields in field order, the description.
inline constexpr int NameRow = 0;
inline constexpr int CategoryRow = 1;
inline constexpr int FieldRow(int Number)
{
    return CategoryRow + Number;
}
inline constexpr int DescriptionRow = FieldRow(Schema::FieldCount) + 1;

// The rows of Contacts: the fields titled as Fields (the book's definitions)
// title them, the categories named as Categories (ID to name) names them; a
// category not among them is none.
QList<Row> Proposals(const QList<Contact>& Contacts, const QList<FieldDefinition>& Fields,
                     const QHash<qint64, QString>& Categories);

// Description followed by a line "<title>: <value>" for each value of Rows
// that was not chosen (Chosen: the value chosen in each row, in row order),
// so that nothing the merged contacts held is lost.
QString WithOthers(const QString& Description, const QList<Row>& Rows, const QStringList& Chosen);

// Merges Read (the contacts as the window read them) into Kept, which is one
// of them by its ID and takes Kept's name, category, fields and description;
// the others are deleted, to the trash. The whole merge is one step of the
// undo list ("merge"): undone, every contact comes back with its ID. Refused,
// changing nothing, with a Failure in the person's words: on a book that
// cannot be changed (DataErrors::ReadOnlyBook); when one of Read was changed
// or deleted since it was read (ChangedElsewhere); when a contact outside the
// merge bears Kept's name (NameTaken); when Kept's category is gone
// (CategoryGone).
void Merge(Connection& Xcon, const QList<Contact>& Read, const Contact& Kept);

} // namespace ContactMerge
