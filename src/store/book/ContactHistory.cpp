/*
 * Builds a contact's saved versions from the change log and restores one of them. Of makes a
 * Version from each log entry that carries a new row. Restore checks that the entry belongs to the
 * contact, reads the contact as it now stands and writes the version through EditShownContact. A
 * change made meanwhile elsewhere is therefore not overwritten.
 */
#include "store/book/ContactHistory.h"

#include "base/Failure.h"
#include "store/book/ChangeLog.h"
#include "store/book/ContactColumns.h"
#include "store/book/Recordset.h"
#include "store/engine/DataErrors.h"

#include <QJsonObject>

namespace ContactHistory {

namespace {

// A text of the log: null where the column had no value, as a contact read
// from the book.
QString text(const QJsonObject& row, const QString& key)
{
    const QJsonValue value = row.value(key);
    return value.isNull() || value.isUndefined() ? QString() : value.toVariant().toString();
}

Contact saved(const QJsonObject& row)
{
    Contact contact;
    // JSON numbers are doubles, so the ID is read as one and truncated. A catid that is not a
    // number leaves the category unknown.
    contact.ID = qint64(row.value(QStringLiteral("id")).toDouble());
    if (row.value(QStringLiteral("catid")).isDouble())
        contact.CatID = qint64(row.value(QStringLiteral("catid")).toDouble());
    contact.Name = text(row, QStringLiteral("name"));
    for (int field = 1; field <= Schema::FieldCount; ++field)
        contact.Fields[field - 1] = text(row, QStringLiteral("field%1").arg(field));
    contact.Description = text(row, QStringLiteral("description"));
    return contact;
}

} // namespace

QList<Version> Of(Connection& Xcon, qint64 ContactID)
{
    QList<Version> versions;
    // Entries without a new row image are skipped.
    for (const ChangeLog::Entry& entry : ChangeLog::OfContact(Xcon, ContactID))
        if (!entry.New.isEmpty())
            versions << Version{entry.Seq, entry.At, entry.Desk, saved(entry.New)};
    return versions;
}

EditResult Restore(Connection& Xcon, qint64 ContactID, qint64 Seq)
{
    const std::optional<ChangeLog::Entry> entry = ChangeLog::At(Xcon, Seq);
    if (!entry || entry->Table != QString(Schema::tblPhones) || entry->RecordID != ContactID || entry->New.isEmpty())
        throw Failure(DataErrors::NoCurrentRow,
                      QStringLiteral("No saved version %1 of contact %2 is kept.").arg(Seq).arg(ContactID));
    ClsDataBase data;
    Recordset rs;
    data.GetNameInfo(ContactID, rs, Xcon);
    if (rs.EOF())
        return EditResult::Deleted;
    // The row just read stands in as what was shown, so the write goes ahead only if nothing
    // changed after this read.
    const Contact shown = ContactColumns(rs).At(rs);
    const Contact version = saved(entry->New);
    FieldValues fields;
    // Every field is passed by number, so each one takes the version's text.
    for (int field = 1; field <= Schema::FieldCount; ++field)
        fields << qMakePair(field, version.Fields[field - 1]);
    return data.EditShownContact(version.Name, ContactID, version.Description, fields, shown, Xcon);
}

} // namespace ContactHistory
