/*
 * Reads and changes the trash through the change log. tblTrash keeps each deleted contact's ID,
 * the log sequence of its delete and its time, while the contact's fields come from that log
 * entry's old row. Listing combines these with category names read beforehand. Restoring writes
 * the old row back inside an undo step, and emptying and purging only delete trash rows.
 */
#include "store/book/Trash.h"

#include "base/Failure.h"
#include "store/book/ChangeLog.h"
#include "store/book/Connection.h"
#include "store/book/Statement.h"
#include "store/book/UndoStep.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"

#include <QHash>
#include <QSqlQuery>

namespace Trash {

namespace {

// The log entry of a contact's delete; none when the contact is not in the
// trash.
std::optional<ChangeLog::Entry> deleted(Connection& Xcon, qint64 ID)
{
    // A contact with no trash row gives nullopt; otherwise the result is whatever ChangeLog::At
    // returns for that sequence.
    QSqlQuery query = RunStatement(Xcon, "select Seq from tblTrash where ContactID = ?", {ID});
    return query.next() ? ChangeLog::At(Xcon, query.value(0).toLongLong()) : std::nullopt;
}

} // namespace

QList<Item> List(Connection& Xcon)
{
    Xcon.ReconnectIfDropped();
    // Categories are read once into a map instead of once per item. An ID missing from the map
    // leaves CatName empty.
    QHash<qint64, QString> categories;
    QSqlQuery category = RunStatement(Xcon, "select ID, CatName from tblCategory", {});
    while (category.next())
        categories.insert(category.value(0).toLongLong(), category.value(1).toString());
    QSqlQuery query =
        RunStatement(Xcon, "select ContactID, Seq, DeletedAt from tblTrash order by DeletedAt desc", {});
    QList<Item> items;
    while (query.next()) {
        Item item;
        item.ID = query.value(0).toLongLong();
        item.DeletedAt = ChangeLog::TimeOf(query.value(2));
        // An entry the log no longer returns still yields an item, with only its ID and deletion
        // time filled in.
        if (const std::optional<ChangeLog::Entry> entry = ChangeLog::At(Xcon, query.value(1).toLongLong())) {
            item.Name = entry->Old.value(QStringLiteral("name")).toString();
            const QJsonValue catID = entry->Old.value(QStringLiteral("catid"));
            // JSON numbers are doubles, so the ID is converted back to an integer. A null or
            // absent catid leaves CatID unset.
            if (catID.isDouble()) {
                item.CatID = qint64(catID.toDouble());
                item.CatName = categories.value(*item.CatID);
            }
        }
        items << item;
    }
    return items;
}

void Restore(Connection& Xcon, qint64 ID)
{
    Xcon.ReconnectIfDropped();
    UndoStep step(Xcon, QStringLiteral("restore"));
    // The step starts before the trash row is read. When the step opens a transaction, both the
    // lookup and the Put then run inside it.
    step.Start();
    const std::optional<ChangeLog::Entry> entry = deleted(Xcon, ID);
    if (!entry)
        throw Failure(DataErrors::NoCurrentRow, QStringLiteral("Contact %1 is not in the trash.").arg(ID));
    ChangeLog::Put(Xcon, QString(Schema::tblPhones), ID, entry->Old);
    step.Commit();
    // Other desks are told only after the commit has succeeded.
    Xcon.NoteContactChange(ID);
}

void Empty(Connection& Xcon)
{
    Xcon.Execute("delete from tblTrash");
}

void Purge(Connection& Xcon, int Days)
{
    // The cutoff is the current UTC time minus Days, written as ISO text with milliseconds, the
    // same form UndoStep writes its times in.
    Xcon.Execute("delete from tblTrash where DeletedAt < ?",
                 {QDateTime::currentDateTimeUtc().addDays(-Days).toString(Qt::ISODateWithMs)});
}

} // namespace Trash
