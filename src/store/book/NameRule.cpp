/*
 * Answers whether a name is taken by looking for any other ID bearing exactly that name.
 */
#include "store/book/NameRule.h"

#include "store/book/Recordset.h"

namespace NameRule {

bool Taken(const QString& Name, const Connection& Xcon, qint64 Except)
{
    Recordset records;
    records.Open("select ID from tblPhones where Name = ? and ID <> ?", Xcon, {Name, Except});
    return !records.EOF();
}

} // namespace NameRule
