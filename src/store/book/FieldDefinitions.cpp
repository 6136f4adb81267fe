/*
 * Reads tblFieldName's row through ClsDataBase and turns its columns for each of the FieldCount
 * fields into a FieldDefinition.
 */
#include "store/book/FieldDefinitions.h"

#include "store/book/ClsDataBase.h"

QList<FieldDefinition> FieldDefinitions::Read(Connection& Xcon)
{
    Recordset rows;
    ClsDataBase().GetAllFields(rows, Xcon);
    QList<FieldDefinition> fields;
    if (!rows.IsOpen() || rows.EOF())
        return fields;
    for (int n = 1; n <= Schema::FieldCount; ++n) {
        bool number = false;
        // The flag tells a non-number, which becomes -1, apart from a real 0.
        const int align = rows.Fields(Schema::FieldAlign(n)).toInt(&number);
        fields.append({n, rows.Fields(Schema::FieldName(n)).toString(), number ? align : -1,
                       rows.Fields(Schema::FieldActive(n)).toBool()});
    }
    return fields;
}
