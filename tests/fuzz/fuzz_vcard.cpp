// The vCard reader over any bytes: it never fails, and the name and note of
// every contact it finds, written out again as a card, read back the same.
//
// Input: the bytes of a vCard file.

#include "FuzzCheck.h"

#include "formats/vcard/VCardReader.h"
#include "formats/vcard/VCardWriter.h"
#include "import/VCardImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const VCardReader::Result read = VCardReader::Read(QByteArrayView(data, qsizetype(size)));
    FUZZ_CHECK(read.SkippedPictures >= 0, QStringLiteral("a negative count of pictures"));
    const VCardImport import(read);
    const VCardWriter writer({});
    for (const VCardImport::Contact& contact : import.Contacts()) {
        const QByteArray card = writer.Card(contact.Name, {}, contact.Note);
        for (const QByteArray& line : card.split('\n'))
            FUZZ_CHECK(line.size() <= 76, QStringLiteral("a line longer than 75 octets"));
        const VCardImport again(VCardReader::Read(card));
        FUZZ_CHECK(again.Contacts().size() == 1, QStringLiteral("a written card does not read back"));
        const VCardImport::Contact back = again.Contacts().first();
        FUZZ_CHECK(back.Name == contact.Name.trimmed(), QStringLiteral("the name \"%1\" reads back as \"%2\"")
                                                            .arg(contact.Name, back.Name));
        FUZZ_CHECK(back.Note == contact.Note.trimmed(), QStringLiteral("the note \"%1\" reads back as \"%2\"")
                                                            .arg(contact.Note, back.Note));
    }
    return 0;
}
