// The export file's reader over any bytes: it reads them (as UTF-8 or as
// Windows-1256) or refuses them as not an export file, and never crashes;
// every line becomes at most one contact or one refusal.

#include "FuzzCheck.h"

#include "base/Failure.h"
#include "formats/csv/ExportFileReader.h"
#include "store/engine/DataErrors.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ExportFileReader::Result result = ExportFileReader::Read(bytes);
        const qsizetype lines = bytes.count('\n') + 1;
        FUZZ_CHECK(result.Contacts.size() + result.Refused.size() < lines,
                   QStringLiteral("%1 contacts and %2 refusals from %3 lines")
                       .arg(result.Contacts.size())
                       .arg(result.Refused.size())
                       .arg(lines));
        for (const ImportedContact& contact : result.Contacts)
            FUZZ_CHECK(contact.CatID.has_value() && !contact.Where.isEmpty(), QStringLiteral("a contact without category"));
    } catch (const Failure& failure) {
        FUZZ_CHECK(failure.Number() == DataErrors::NotImportable, failure.Description());
    }
    return 0;
}
