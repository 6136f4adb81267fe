/*
 * Writes the phone book's contacts as vCard cards to a file. WriteCategory and WriteContact each
 * fill a Recordset and hand it to writeRows. writeRows builds the writer from the book's field
 * definitions, gathers the cards in a block that is written out each time it reaches 1 MiB, and
 * commits the ReplacedFile at the end. Any failure to open, write or commit throws Failure 75.
 */
#include "formats/vcard/VCardExport.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"
#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/ContactColumns.h"
#include "store/book/FieldDefinitions.h"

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
    const VCardWriter writer(FieldDefinitions::Read(xcon), written);
    ReplacedFile file(fileName);
    if (!file.Open())
        throw cannotWrite(fileName, file.ErrorString());
    QByteArray block;
    const auto flush = [&] {
        if (!file.Write(block.constData(), block.size()))
            throw cannotWrite(fileName, file.ErrorString());
        // The block is emptied so the next cards start a new block after each write.
        block.resize(0);
    };
    int count = 0;
    // A recordset that is not open still yields an empty committed file and a count of 0.
    if (records.IsOpen()) {
        const ContactColumns columns(records);
        for (; !records.EOF(); records.MoveNext()) {
            const Contact contact = columns.At(records);
            block += writer.Card(contact.Name, QStringList(contact.Fields.begin(), contact.Fields.end()),
                                 contact.Description);
            if (block.size() >= BlockSize)
                flush();
            ++count;
        }
    }
    // This writes whatever is left after the last full block, which may be nothing.
    flush();
    // The file takes its final place only here, so a throw before this point leaves the earlier
    // file as it was.
    if (!file.Commit())
        throw cannotWrite(fileName, file.ErrorString());
    return count;
}

} // namespace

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
    // Returning before writeRows means no file is opened for a contact that is gone.
    if (!records.IsOpen() || records.EOF())
        return 0;
    return writeRows(FileName, records, Written, Xcon);
}
