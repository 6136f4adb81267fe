/*
 * Implements ContactColumns. The constructor finds each tblPhones column's position once, and At
 * reads the current row through those positions into a Contact.
 */
#include "store/book/ContactColumns.h"

#include "store/book/Recordset.h"

ContactColumns::ContactColumns(const Recordset& Records)
    : id_(Records.ColumnIndex(Schema::ID)), catId_(Records.ColumnIndex(Schema::CatID)),
      name_(Records.ColumnIndex(Schema::Name)), description_(Records.ColumnIndex(Schema::Description))
{
    // Field numbers run from 1 to FieldCount, and slot n-1 holds the position of column Field(n).
    for (int n = 1; n <= Schema::FieldCount; ++n)
        fields_[std::size_t(n - 1)] = Records.ColumnIndex(Schema::Field(n));
}

Contact ContactColumns::At(const Recordset& Records) const
{
    Contact contact;
    contact.ID = Records.Value(id_).toLongLong();
    // A null CatID leaves the contact's category unset rather than zero.
    if (const QVariant category = Records.Value(catId_); !category.isNull())
        contact.CatID = category.toLongLong();
    contact.Name = Records.Value(name_).toString();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        contact.Fields[i] = Records.Value(fields_[i]).toString();
    contact.Description = Records.Value(description_).toString();
    return contact;
}
