#pragma once

#include <QString>
#include <QtGlobal>

class Connection;

// One step of the undo list of the connection's desk: everything the
// statements run over the connection change while the step lives (an add, an
// edit, a delete, a category's or a field title's change, a whole import) is
// undone and redone as one. The step begins its transaction before the first
// statement that changes the book (on a file with the write lock, so that no
// other program's change falls inside it) and commits it in Commit; a step
// left without Commit rolls everything back. Inside a transaction begun
// before it, the step is committed or rolled back with that transaction. A step made while another lives
// on the same connection belongs to that one. On a book that cannot be
// changed the step does nothing, and the statements fail as they would.
class UndoStep
{
public:
    UndoStep(Connection& Xcon, const QString& Kind);
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // Begins the transaction now (the connection calls it before each
    // statement); once is enough.
    void Start();
    // Notes the step in the undo list, forgets the desk's undone steps (a new
    // step cannot follow them), and commits.
    void Commit();

private:
    Connection& xcon_;
    QString kind_;
    bool owner_ = false;
    bool started_ = false;
    bool ownTransaction_ = false;
    qint64 id_ = 0;
    qint64 lastSeq_ = 0;
};
