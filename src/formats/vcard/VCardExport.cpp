#include "formats/vcard/VCardExport.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"
#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"

namespace {

// Error number of a file that cannot be written ("Path/File access error").
constexpr qint32 FileAccessError = 75;
// Cards are written a block at a time.
constexpr qsizetype BlockSize = qsizetype(1) << 20;

Failure cannotWrite(const QString& path, const QString& reason)
{
    return Failure(FileAccessError, QStringLiteral("The vCard file \"%1\" cannot be written: %2").arg(path, reason));
}

// Every row of Records as cards into FileName; the number of cards.
int writeRows(const QString& fileName, Recordset& records, VCardWriter::Version written, Connection& xcon)
{
    const VCardWriter writer(VCardExport::Fields(xcon), written);
    ReplacedFile file(fileName);
    if (!file.Open())
        throw cannotWrite(fileName, file.ErrorString());
    QByteArray block;
    const auto flush = [&] {
        if (!file.Write(block.constData(), block.size()))
            throw cannotWrite(fileName, file.ErrorString());
        block.resize(0);
    };
    int count = 0;
    if (records.IsOpen()) {
        const int name = records.ColumnIndex(Schema::Name);
        const int description = records.ColumnIndex(Schema::Description);
        QList<int> fields;
        for (int n = 1; n <= Schema::FieldCount; ++n)
            fields << records.ColumnIndex(Schema::Field(n));
        for (; !records.EOF(); records.MoveNext()) {
            QStringList values;
            for (const int column : fields)
                values << records.Value(column).toString();
            block += writer.Card(records.Value(name).toString(), values, records.Value(description).toString());
            if (block.size() >= BlockSize)
                flush();
            ++count;
        }
    }
    flush();
    if (!file.Commit())
        throw cannotWrite(fileName, file.ErrorString());
    return count;
}

} // namespace

QList<FieldDefinition> VCardExport::Fields(Connection& Xcon)
{
    Recordset rows;
    ClsDataBase().GetAllFields(rows, Xcon);
    QList<FieldDefinition> fields;
    if (!rows.IsOpen() || rows.EOF())
        return fields;
    for (int n = 1; n <= Schema::FieldCount; ++n)
        fields.append({n, rows.Fields(Schema::FieldName(n)).toString(), rows.Fields(Schema::FieldAlign(n)).toInt(),
                       rows.Fields(Schema::FieldActive(n)).toBool()});
    return fields;
}

int VCardExport::WriteCategory(const QString& FileName, const QString& Category, VCardWriter::Version Written,
                               Connection& Xcon)
{
    Recordset records;
    ContactExport::ReadCategory(Category, records, Xcon);
    return writeRows(FileName, records, Written, Xcon);
}

int VCardExport::WriteContact(const QString& FileName, qint64 NameID, VCardWriter::Version Written, Connection& Xcon)
{
    Recordset records;
    ClsDataBase().GetNameInfo(NameID, records, Xcon);
    if (!records.IsOpen() || records.EOF())
        return 0;
    return writeRows(FileName, records, Written, Xcon);
}
