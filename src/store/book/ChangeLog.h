#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

class Connection;

// The book's change log (tblChangeLog, resources/changelog-*.sql): what the
// triggers wrote of every change to a contact, a category or the field
// titles, and the writing back of a row as the log holds it, which the undo
// list, the trash and the history share.
namespace ChangeLog {

struct Entry
{
    qint64 Seq = 0;
    QString Op;    // "I", "U" or "D"
    QString Table; // "tblPhones", "tblCategory" or "tblFieldName"
    std::optional<qint64> RecordID;
    QDateTime At; // UTC
    QString Desk;
    QJsonObject Old; // empty for an "I"
    QJsonObject New; // empty for a "D"
};

// A time of the log or its tables: a file keeps it as text, a server as a
// timestamp.
QDateTime TimeOf(const QVariant& Value);

// The entries of a step of the undo list, in the order they were made.
QList<Entry> OfStep(Connection& Xcon, qint64 StepID);
// The entries of a contact, newest first.
QList<Entry> OfContact(Connection& Xcon, qint64 ContactID);
// The entry of Seq; none when it is gone.
std::optional<Entry> At(Connection& Xcon, qint64 Seq);
// The row as the log last saw it: empty when it is deleted or was never
// logged.
QJsonObject Latest(Connection& Xcon, const QString& Table, std::optional<qint64> RecordID);

// Writes Row back into Table: deletes the row of RecordID when Row is empty,
// else changes it, or adds it with its ID when it is gone. A contact whose
// name another contact bears meanwhile is refused (DataErrors::NameTaken); a
// contact whose category is gone comes back without a category.
void Put(Connection& Xcon, const QString& Table, std::optional<qint64> RecordID, const QJsonObject& Row);

} // namespace ChangeLog
