#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

class Connection;

// The undo list of this desk (Connection::Desk), kept in the book
// (tblUndoStep), so that it outlives the program: the steps UndoStep noted,
// undone newest first and redone in the order they were undone. A new step
// forgets the steps undone before it. An undo or a redo is refused with
// DataErrors::ChangedElsewhere, and changes nothing, when a row it would
// write was changed since by another desk or program (or by this desk
// outside the list); it is applied in one transaction.
namespace UndoList {

struct Step
{
    qint64 ID = 0;
    QString Kind; // what UndoStep was given: "add", "edit", "delete", "import"...
    QDateTime MadeAt;
};

// The step Undo would undo, and the one Redo would redo; none when there is
// nothing to undo or redo.
std::optional<Step> NextUndo(Connection& Xcon);
std::optional<Step> NextRedo(Connection& Xcon);

// Undoes the desk's last step; false when there was none.
bool Undo(Connection& Xcon);
// Redoes the desk's last undone step; false when there was none.
bool Redo(Connection& Xcon);

} // namespace UndoList
