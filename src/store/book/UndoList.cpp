/*
 * Undoes and redoes this desk's steps by replaying the change log. A step's entries are found by
 * its ID, each touched row is checked against what it must still hold, and then old or new rows
 * are written back. An undone step gets an increasing Undone number, so the next redo is the
 * highest number and the next undo is the newest step whose Undone is null. Each turn runs in one
 * transaction, and contact or definition changes are announced only after it commits.
 */
#include "store/book/UndoList.h"

#include "base/Failure.h"
#include "store/book/ChangeLog.h"
#include "store/book/Connection.h"
#include "store/book/Statement.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"

#include <QHash>
#include <QSqlQuery>

namespace UndoList {

namespace {

// A row of the book, as the log names it.
QString record(const ChangeLog::Entry& entry)
{
    // Gives a key such as T:42, or T: when the entry has no record ID, so all ID-less entries of
    // one table share a key.
    return entry.Table + QLatin1Char(':') + (entry.RecordID ? QString::number(*entry.RecordID) : QString());
}

std::optional<Step> step(Connection& Xcon, bool undone)
{
    Xcon.ReconnectIfDropped();
    // When undone is true, this picks the step undone most recently (the highest Undone).
    // Otherwise it picks the newest step not yet undone (the highest ID).
    QSqlQuery query = undone
        ? RunStatement(Xcon, "select ID, Kind, MadeAt from tblUndoStep where Desk = ? and Undone is not null "
                       "order by Undone desc limit 1",
                       {Connection::Desk()})
        : RunStatement(Xcon, "select ID, Kind, MadeAt from tblUndoStep where Desk = ? and Undone is null "
                       "order by ID desc limit 1",
                       {Connection::Desk()});
    if (!query.next())
        return std::nullopt;
    return Step{query.value(0).toLongLong(), query.value(1).toString(), ChangeLog::TimeOf(query.value(2))};
}

QString named(const ChangeLog::Entry& entry)
{
    // A delete's entry has an empty New row, so the name is read from Old.
    const QJsonObject row = entry.New.isEmpty() ? entry.Old : entry.New;
    if (entry.Table == QString(Schema::tblPhones))
        return QStringLiteral("مخاطب «%1»").arg(row.value(QStringLiteral("name")).toString());
    if (entry.Table == QString(Schema::tblCategory))
        return QStringLiteral("گروه «%1»").arg(row.value(QStringLiteral("catname")).toString());
    return QStringLiteral("عنوان فيلدها");
}

// Undone, the step gives each row back as it was before its first entry;
// redone, as it was after its last. Each row must still be as the step left
// it (undo) or found it (redo).
void apply(Connection& Xcon, const QList<ChangeLog::Entry>& entries, bool undo)
{
    // For an undo the last entry of a row wins, which is what the step left; for a redo the first
    // entry wins, which is what it found. For example, entries on T:5 of A→B and then B→C expect C
    // for an undo and A for a redo.
    QHash<QString, QJsonObject> expected;
    for (const ChangeLog::Entry& entry : entries) {
        if (undo)
            expected[record(entry)] = entry.New;
        else if (!expected.contains(record(entry)))
            expected[record(entry)] = entry.Old;
    }
    // Every row is checked before any write, so a conflict throws with nothing written and the
    // caller rolls back.
    for (const ChangeLog::Entry& entry : entries) {
        if (ChangeLog::Latest(Xcon, entry.Table, entry.RecordID) != expected.value(record(entry)))
            throw Failure(
                DataErrors::ChangedElsewhere,
                QStringLiteral("اين کار برگردانده نشد: %1 پس از آن در جاي ديگري تغيير کرده است.").arg(named(entry)));
    }
    // An undo writes Old rows newest first, so a row changed twice ends as it was before the first
    // change. A redo writes New rows in log order and ends at the last.
    if (undo)
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
            ChangeLog::Put(Xcon, entry->Table, entry->RecordID, entry->Old);
    else
        for (const ChangeLog::Entry& entry : entries)
            ChangeLog::Put(Xcon, entry.Table, entry.RecordID, entry.New);
}

void announce(Connection& Xcon, const QList<ChangeLog::Entry>& entries)
{
    bool definitions = false;
    // Each contact entry is announced on its own, and a missing record ID is announced as 0.
    // Entries of any other table fold into a single definitions notice.
    for (const ChangeLog::Entry& entry : entries) {
        if (entry.Table == QString(Schema::tblPhones))
            Xcon.NoteContactChange(entry.RecordID.value_or(0));
        else
            definitions = true;
    }
    if (definitions)
        Xcon.NoteDefinitionsChange();
}

bool turn(Connection& Xcon, bool undo)
{
    if (Xcon.ReadOnly())
        throw Failure(DataErrors::ReadOnlyBook, Xcon.ReadOnlyReason());
    Xcon.Begin();
    QList<ChangeLog::Entry> entries;
    try {
        // An undo looks for a step not yet undone, and a redo for the step undone most recently.
        const std::optional<Step> next = step(Xcon, !undo);
        if (!next) {
            Xcon.Rollback();
            return false;
        }
        // The highest log sequence before writing marks where this turn's own entries begin.
        QSqlQuery last = RunStatement(Xcon, "select coalesce(max(Seq), 0) from tblChangeLog", {});
        const qint64 lastSeq = last.next() ? last.value(0).toLongLong() : 0;
        entries = ChangeLog::OfStep(Xcon, next->ID);
        apply(Xcon, entries, undo);
        // A file's triggers cannot tell the desk: its own changes are named
        // here, as a step's are.
        if (!Xcon.IsServer())
            Xcon.Execute("update tblChangeLog set Desk = ? where Seq > ? and Desk is null",
                         {Connection::Desk(), lastSeq});
        // Undone becomes max+1; for example, with steps already at 1 and 2, this one gets 3 and is
        // the first to be redone. A redo clears the number, making the step undoable again.
        if (undo)
            Xcon.Execute("update tblUndoStep set Undone = (select coalesce(max(Undone), 0) + 1 from tblUndoStep) "
                         "where ID = ?",
                         {next->ID});
        else
            Xcon.Execute("update tblUndoStep set Undone = null where ID = ?", {next->ID});
        Xcon.Commit();
    } catch (const Failure&) {
        // A failing rollback is swallowed so that the original failure is the one rethrown.
        try {
            Xcon.Rollback();
        } catch (const Failure&) {
            // A connection lost meanwhile rolled back itself.
        }
        throw;
    }
    // Reached only after a successful commit, so nothing is announced for a refused or failed
    // turn.
    announce(Xcon, entries);
    return true;
}

} // namespace

std::optional<Step> NextUndo(Connection& Xcon)
{
    return step(Xcon, false);
}

std::optional<Step> NextRedo(Connection& Xcon)
{
    return step(Xcon, true);
}

bool Undo(Connection& Xcon)
{
    return turn(Xcon, true);
}

bool Redo(Connection& Xcon)
{
    return turn(Xcon, false);
}

} // namespace UndoList
