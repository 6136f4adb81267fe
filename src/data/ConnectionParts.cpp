/*
 * Splits a connection text into its items and keeps the values of the Provider and Data Source
 * keys; it also builds a connection text for a file path. readValue reads one value, quoted or
 * plain, and moves the read position past the ";" that ends its item. ConnectionTextFor quotes a
 * path only when needsQuotes says a plain value would not read back the same.
 */
#include "data/ConnectionParts.h"

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Reads the value that starts at `at` (just after "=") up to the ";" that
// ends its item, and moves `at` past that ";".
QString readValue(const QString& text, qsizetype& at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    // Inside quotes a ";" belongs to the value; a quote that is never closed takes the rest of the
    // text.
    if (at < text.size() && isQuote(text.at(at))) {
        const QChar quote = text.at(at++);
        QString value;
        while (at < text.size()) {
            const QChar c = text.at(at++);
            if (c != quote) {
                value += c;
            } else if (at < text.size() && text.at(at) == quote) {
                value += quote; // a doubled quote stands for itself
                ++at;
            } else {
                break;
            }
        }
        // Whatever follows the closing quote up to the ";" is not part of it.
        const qsizetype end = text.indexOf(QLatin1Char(';'), at);
        at = end < 0 ? text.size() : end + 1;
        return value;
    }
    const qsizetype end = text.indexOf(QLatin1Char(';'), at);
    // A plain value runs to the next ";" or to the end, with blanks at both ends dropped.
    const QString value = text.mid(at, end < 0 ? -1 : end - at).trimmed();
    at = end < 0 ? text.size() : end + 1;
    return value;
}

bool needsQuotes(const QString& value)
{
    // Each of these would change on reading back unquoted: a ";" would end the value, outer blanks
    // would be trimmed, and a leading quote would open a quoted value.
    return value.contains(QLatin1Char(';')) || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()
                                                                      || isQuote(value.front())));
}

} // namespace

ConnectionParts ParseConnectionText(const QString& Text)
{
    ConnectionParts parts;
    qsizetype at = 0;
    while (at < Text.size()) {
        const qsizetype equals = Text.indexOf(QLatin1Char('='), at);
        const qsizetype separator = Text.indexOf(QLatin1Char(';'), at);
        // Items after the last "=" hold no key and are ignored.
        if (equals < 0)
            break;
        // For "junk;Provider=SQLite", the ";" at 4 comes before the "=" at 13, so reading moves to
        // 5 and the item "junk" is dropped.
        if (separator >= 0 && separator < equals) { // an item without "="
            at = separator + 1;
            continue;
        }
        const QString key = Text.mid(at, equals - at).trimmed();
        at = equals + 1;
        const QString value = readValue(Text, at);
        // A key given twice keeps its last value; unknown keys are read past and dropped.
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            parts.Provider = value;
        else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            parts.DataSource = value;
    }
    return parts;
}

QString ConnectionTextFor(const QString& DataSource)
{
    QString source = DataSource;
    // The path a;b becomes "a;b", and a"b needs no quotes, so it stays as it is.
    if (needsQuotes(source))
        source = QLatin1Char('"') + source.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return QStringLiteral("Provider=SQLite;Data Source=") + source + QStringLiteral(";Persist Security Info=False");
}
