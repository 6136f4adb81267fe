// The export writer's values over any text: a line of 24 values written as
// the export writes them reads back, with an RFC 4180 reader, as the same 24
// values.
//
// Input: values one after another, each a length byte and that many bytes,
// read as UTF-8; the line takes the first 24 (empty ones when fewer).

#include "FuzzCheck.h"

#include "formats/csv/ContactExport.h"

#include <QStringList>

#include <cstdint>
#include <string>

namespace {

// One record of RFC 4180 text ending in CR LF; a value in double quotes may
// hold commas, line breaks and doubled quotes. Empty on text that is not one
// whole record.
QStringList readRecord(const QString& text)
{
    QStringList values;
    QString value;
    qsizetype at = 0;
    for (;;) {
        value.clear();
        if (at < text.size() && text.at(at) == u'"') {
            ++at;
            for (;;) {
                if (at >= text.size())
                    return {};
                const QChar c = text.at(at++);
                if (c != u'"') {
                    value += c;
                } else if (at < text.size() && text.at(at) == u'"') {
                    value += c;
                    ++at;
                } else {
                    break;
                }
            }
        } else {
            while (at < text.size() && text.at(at) != u',' && text.at(at) != u'\r' && text.at(at) != u'\n'
                   && text.at(at) != u'"')
                value += text.at(at++);
        }
        values << value;
        if (at < text.size() && text.at(at) == u',') {
            ++at;
            continue;
        }
        return text.mid(at) == QLatin1String("\r\n") ? values : QStringList();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList values;
    size_t at = 0;
    while (at < size && values.size() < 24) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        values << QString::fromUtf8(reinterpret_cast<const char*>(data + at + 1), qsizetype(length));
        at += 1 + length;
    }
    while (values.size() < 24)
        values << QString();
    std::string written;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            written += ',';
        ContactExport::AppendValue(written, values[i].toUtf8());
    }
    const QString line = QString::fromStdString(written) + QStringLiteral("\r\n");
    const QStringList back = readRecord(line);
    FUZZ_CHECK(back == values, QStringLiteral("the line %1 reads back as %2 values").arg(line).arg(back.size()));
    return 0;
}
