#include "store/book/UndoStep.h"

#include "store/book/Connection.h"
#include "store/book/Statement.h"

#include <QDateTime>
#include <QSqlQuery>

UndoStep::UndoStep(Connection& Xcon, const QString& Kind) : xcon_(Xcon), kind_(Kind)
{
    owner_ = !Xcon.step_ && !Xcon.ReadOnly();
    if (owner_)
        Xcon.step_ = this;
}

UndoStep::~UndoStep()
{
    if (!owner_)
        return;
    xcon_.step_ = nullptr;
    if (!started_ || !ownTransaction_)
        return;
    try {
        xcon_.Rollback();
    } catch (const Failure&) {
        // A connection lost meanwhile rolled the transaction back itself.
    }
}

void UndoStep::Start()
{
    if (!owner_ || started_)
        return;
    started_ = true;
    // Run while the step is marked started: the connection does not come back
    // here. Inside a transaction its owner began, the step is committed or
    // rolled back with it.
    ownTransaction_ = !xcon_.InTransaction();
    if (ownTransaction_)
        xcon_.Begin();
    QSqlQuery last = RunStatement(xcon_, "select coalesce(max(Seq), 0) from tblChangeLog", {});
    lastSeq_ = last.next() ? last.value(0).toLongLong() : 0;
    xcon_.Insert("insert into tblUndoStep (Desk, Kind, MadeAt) values (?, ?, ?) returning ID",
                 {Connection::Desk(), kind_, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
    id_ = xcon_.LastInsertID();
    // A server's triggers read the step from the transaction's setting.
    if (xcon_.IsServer())
        RunStatement(xcon_, "select set_config('phonebook.step', ?, true)", {QString::number(id_)});
}

void UndoStep::Commit()
{
    if (!owner_ || !started_)
        return;
    // The caller reads what its own statements did.
    const qint64 insertedID = xcon_.lastInsertId_;
    const qint64 rowsAffected = xcon_.rowsAffected_;
    // A file's triggers leave desk and step empty: every entry after the
    // step began is the step's, since the write lock kept other programs
    // out.
    if (!xcon_.IsServer())
        xcon_.Execute("update tblChangeLog set Desk = ?, StepID = ? where Seq > ? and StepID is null",
                      {Connection::Desk(), id_, lastSeq_});
    if (!RunStatement(xcon_, "select Seq from tblChangeLog where StepID = ? limit 1", {id_}).next())
        xcon_.Execute("delete from tblUndoStep where ID = ?", {id_});
    else
        xcon_.Execute("delete from tblUndoStep where Desk = ? and Undone is not null", {Connection::Desk()});
    if (ownTransaction_)
        xcon_.Commit();
    started_ = false;
    xcon_.lastInsertId_ = insertedID;
    xcon_.rowsAffected_ = rowsAffected;
}
