/*
 * Copies one category's phone rows from ClsDataBase into a ContactHits as ID and UTF-8 name; a
 * recordset that did not open yields an empty result.
 */
#include "search/CategoryContacts.h"

#include "store/book/ClsDataBase.h"
#include "store/engine/Schema.h"

ContactHits CategoryContacts::Read(qint64 CatID, Connection& Xcon)
{
    Recordset records;
    ClsDataBase().GetAllPhonesByCat(records, CatID, Xcon);
    ContactHits contacts;
    if (!records.IsOpen())
        return contacts;
    // Column indexes are looked up once, outside the row loop.
    const int id = records.ColumnIndex(Schema::ID);
    const int name = records.ColumnIndex(Schema::Name);
    for (; !records.EOF(); records.MoveNext()) {
        const QByteArray text = records.Value(name).toString().toUtf8();
        contacts.Append(records.Value(id).toLongLong(), text.constData(), std::size_t(text.size()));
    }
    return contacts;
}
