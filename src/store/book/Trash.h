#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Connection;

// The contacts deleted from the book (tblTrash, fed by the delete trigger,
// so a delete by any program lands here too), each with every field and its
// category as the change log kept them. A contact leaves the trash when it
// is added again (restored here, or its delete undone), when the trash is
// emptied, or when it was deleted longer ago than the days the settings keep
// it (Purge, run when the book is opened).
namespace Trash {

struct Item
{
    qint64 ID = 0;
    QString Name;
    std::optional<qint64> CatID;
    QString CatName;     // empty when the contact had no category or it is gone
    QDateTime DeletedAt; // UTC
};

// Newest first.
QList<Item> List(Connection& Xcon);
// Brings the contact back with its ID, its fields and its category, as a
// step of the undo list. A contact whose category is gone meanwhile comes
// back without a category rather than stay lost; one whose name another
// contact took meanwhile is refused (DataErrors::NameTaken), as the
// duplicate rule refuses a new contact of that name. An ID not in the trash
// fails with DataErrors::NoCurrentRow.
void Restore(Connection& Xcon, qint64 ID);
// Forgets every contact of the trash.
void Empty(Connection& Xcon);
// Forgets the contacts deleted more than Days days ago; cheap (an index).
void Purge(Connection& Xcon, int Days);

} // namespace Trash
