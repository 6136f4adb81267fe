/*
 * Reads tblChangeLog rows into Entry values and writes a logged row back into its table. Every
 * reader selects EntryColumns through entries(), which reconnects first and decodes each row with
 * entry(). Put turns a JSON row into a delete, an update or an insert, whose table and column
 * names come only from the Schema identifiers that tableOf and columnsOf match.
 */
#include "store/book/ChangeLog.h"

#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/book/Statement.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"

#include <QJsonDocument>
#include <QSqlQuery>

#include <cmath>

namespace ChangeLog {

namespace {

// entry() reads these by position, so their order must match its indexes 0 to 7.
const Sql EntryColumns = "Seq, Op, TableName, RecordID, ChangedAt, Desk, OldRow, NewRow";

// A null column, or text that is not a JSON object, gives an empty object.
QJsonObject row(const QVariant& json)
{
    return QJsonDocument::fromJson(json.toString().toUtf8()).object();
}

Entry entry(const QSqlQuery& query)
{
    Entry read;
    read.Seq = query.value(0).toLongLong();
    read.Op = query.value(1).toString();
    read.Table = query.value(2).toString();
    if (!query.value(3).isNull())
        read.RecordID = query.value(3).toLongLong();
    read.At = TimeOf(query.value(4));
    read.Desk = query.value(5).toString();
    read.Old = row(query.value(6));
    read.New = row(query.value(7));
    return read;
}

QList<Entry> entries(Connection& Xcon, const Sql& statement, const QVariantList& values)
{
    Xcon.ReconnectIfDropped();
    QSqlQuery query = RunStatement(Xcon, statement, values);
    QList<Entry> read;
    while (query.next())
        read << entry(query);
    return read;
}

// The columns of a table the log writes back, its ID aside.
QList<Schema::Identifier> columnsOf(const QString& table)
{
    // Put relies on this order: for contacts, Name is first and CatID last. Any name other than
    // the two tested falls through to the contact columns.
    if (table == QString(Schema::tblCategory))
        return {Schema::CatName};
    QList<Schema::Identifier> columns;
    if (table == QString(Schema::tblFieldName)) {
        for (int field = 1; field <= Schema::FieldCount; ++field)
            columns << Schema::FieldName(field) << Schema::FieldAlign(field) << Schema::FieldActive(field);
        return columns;
    }
    columns << Schema::Name;
    for (int field = 1; field <= Schema::FieldCount; ++field)
        columns << Schema::Field(field);
    return columns << Schema::Description << Schema::CatID;
}

// Maps the logged name to a known identifier, so the statement never carries the log's own text as
// a table name.
Schema::Identifier tableOf(const QString& table)
{
    for (const Schema::Identifier& known : {Schema::tblPhones, Schema::tblCategory, Schema::tblFieldName})
        if (table == QString(known))
            return known;
    throw Failure(DataErrors::EngineFailed, QStringLiteral("The change log names an unknown table %1.").arg(table));
}

// A number of the log comes back as an integer when it is one: IDs and the
// field titles' alignments.
QVariant bound(const QJsonValue& value)
{
    // JSON holds every number as a double; a whole one such as 42.0 is bound as 42, while 2.5,
    // strings and null go through toVariant.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == std::trunc(number))
            return qint64(number);
    }
    return value.toVariant();
}

bool exists(Connection& Xcon, const Sql& statement, const QVariantList& values)
{
    return RunStatement(Xcon, statement, values).next();
}

} // namespace

QDateTime TimeOf(const QVariant& Value)
{
    // Text that does not parse as ISO with milliseconds yields an invalid time.
    if (Value.typeId() == QMetaType::QDateTime)
        return Value.toDateTime().toUTC();
    return QDateTime::fromString(Value.toString(), Qt::ISODateWithMs).toUTC();
}

QList<Entry> OfStep(Connection& Xcon, qint64 StepID)
{
    return entries(Xcon, "select " + EntryColumns + " from tblChangeLog where StepID = ? order by Seq", {StepID});
}

QList<Entry> OfContact(Connection& Xcon, qint64 ContactID)
{
    return entries(Xcon,
                   "select " + EntryColumns
                       + " from tblChangeLog where TableName = 'tblPhones' and RecordID = ? order by Seq desc",
                   {ContactID});
}

std::optional<Entry> At(Connection& Xcon, qint64 Seq)
{
    const QList<Entry> found = entries(Xcon, "select " + EntryColumns + " from tblChangeLog where Seq = ?", {Seq});
    return found.isEmpty() ? std::nullopt : std::optional<Entry>(found.first());
}

// Without a RecordID, only entries whose RecordID is null match. A "D" entry's New is empty, so a
// row that was last deleted reads as empty.
QJsonObject Latest(Connection& Xcon, const QString& Table, std::optional<qint64> RecordID)
{
    const QList<Entry> found = RecordID
        ? entries(Xcon,
                  "select " + EntryColumns
                      + " from tblChangeLog where TableName = ? and RecordID = ? order by Seq desc limit 1",
                  {Table, *RecordID})
        : entries(Xcon,
                  "select " + EntryColumns
                      + " from tblChangeLog where TableName = ? and RecordID is null order by Seq desc limit 1",
                  {Table});
    return found.isEmpty() ? QJsonObject() : found.first().New;
}

void Put(Connection& Xcon, const QString& Table, std::optional<qint64> RecordID, const QJsonObject& Row)
{
    const Sql table = tableOf(Table);
    // An empty Row means deletion; with no RecordID the delete names ID 0.
    if (Row.isEmpty()) {
        Xcon.Execute("delete from " + table + " where ID = ?", {RecordID.value_or(0)});
        return;
    }
    QList<Sql> columns;
    QVariantList values;
    for (const Schema::Identifier& column : columnsOf(Table)) {
        columns << Sql(column);
        // Keys are looked up in lower case; a key absent from Row binds as null and clears that
        // column.
        values << bound(Row.value(QString(column).toLower()));
    }
    // With no RecordID the update has no where clause and rewrites every row of the table.
    if (!RecordID) {
        Xcon.Execute("update " + table + " set " + Sql::Join(columns, " = ?, ") + " = ?", values);
        return;
    }
    if (Table == QString(Schema::tblPhones)) {
        // values.first() is Name, by columnsOf's order; the contact's own ID is excluded, so
        // restoring it under its own name passes.
        if (exists(Xcon, "select ID from tblPhones where Name = ? and ID <> ?", {values.first(), *RecordID}))
            throw Failure(DataErrors::NameTaken,
                          QStringLiteral("مخاطب «%1» برگردانده نشد: مخاطب ديگري با همين نام وجود دارد.")
                              .arg(values.first().toString()));
        // values.last() is CatID; a category that no longer exists becomes null instead of failing
        // the write.
        if (!values.last().isNull() && !exists(Xcon, "select ID from tblCategory where ID = ?", {values.last()}))
            values.last() = QVariant();
    }
    Xcon.Execute("update " + table + " set " + Sql::Join(columns, " = ?, ") + " = ? where ID = ?",
                 QVariantList(values) << *RecordID);
    // An update that matched a row is enough; otherwise the row is gone and is inserted again with
    // its old ID.
    if (Xcon.RowsAffected() > 0)
        return;
    // One placeholder for the ID plus one per value: for tblCategory this gives "insert into
    // tblCategory (ID, CatName) values (?, ?)".
    Xcon.Execute("insert into " + table + " (ID, " + Sql::Join(columns, ", ") + ") values (?"
                     + Sql::Join(QList<Sql>(values.size(), ", ?"), "") + ")",
                 QVariantList{*RecordID} << values);
}

} // namespace ChangeLog
