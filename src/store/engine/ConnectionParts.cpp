/*
 * Parses and writes connection texts made of key=value items separated by ";". ParseConnectionText
 * walks the text item by item, reads each value plain or quoted with readValue, and fills the part
 * whose key matches; password keys only set a flag. The writers go the other way, using the same
 * key table, and quote a value only when reading it back plain would change it.
 */
#include "store/engine/ConnectionParts.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Reads the value that starts at `at` (just after "=") up to the ";" that
// ends its item, and moves `at` past that ";".
QString readValue(const QString& text, qsizetype& at)
{
    // Leading blanks are skipped before the quote test, so ` "a;b"` is still read as a quoted
    // value.
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    if (at < text.size() && isQuote(text.at(at))) {
        const QChar quote = text.at(at++);
        QString value;
        // Inside quotes a ";" is ordinary text. The value ends at a lone closing quote or at the
        // end of the text, so "a""b;c" reads as a"b;c.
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
    // A plain value is cut at the next ";" and trimmed; with no ";" it runs to the end of the
    // text.
    const QString value = text.mid(at, end < 0 ? -1 : end - at).trimmed();
    at = end < 0 ? text.size() : end + 1;
    return value;
}

bool needsQuotes(const QString& value)
{
    // Quoting is needed when a ";" would split the value, when blanks at either end would be
    // trimmed, or when a leading quote would start a quoted read. A quote in the middle, as in
    // a"b, reads back plain.
    return value.contains(QLatin1Char(';')) || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()
                                                                      || isQuote(value.front())));
}

QString quotedIfNeeded(QString value)
{
    if (!needsQuotes(value))
        return value;
    // Inner quotes are doubled to match readValue's rule: "x becomes """x", which reads back as
    // "x.
    return QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The keys of a connection text and the parts they fill, in the order a
// server's text is written.
std::array<std::pair<QLatin1StringView, QString*>, 7> keys(ConnectionParts& parts)
{
    // The pointers point into parts, so the array is valid only while parts lives. Provider comes
    // first, and ServerConnectionTextFor writes items in this order.
    return {{{QLatin1StringView("Provider"), &parts.Provider},
             {QLatin1StringView("Data Source"), &parts.DataSource},
             {QLatin1StringView("Host"), &parts.Host},
             {QLatin1StringView("Port"), &parts.Port},
             {QLatin1StringView("Database"), &parts.Database},
             {QLatin1StringView("User ID"), &parts.UserID},
             {QLatin1StringView("SSL Mode"), &parts.SslMode}}};
}

bool isPasswordKey(const QString& key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ConnectionParts::IsServer() const
{
    return Provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

QString ConnectionParts::ServerAccount() const
{
    // An empty host is shown as localhost and an empty port is left out: UserID r and Database pb
    // give r@localhost/pb.
    QString account = UserID.isEmpty() ? QString() : UserID + QLatin1Char('@');
    account += Host.isEmpty() ? QStringLiteral("localhost") : Host;
    if (!Port.isEmpty())
        account += QLatin1Char(':') + Port;
    return account + QLatin1Char('/') + Database;
}

void ConnectionParts::RefuseWrittenPassword() const
{
    if (PasswordWritten)
        throw Failure(DataErrors::PasswordInText,
                      QStringLiteral("متن اتصال کلمه عبور (Password) دارد و پذيرفته نمي شود: کلمه عبور دفترچه روي "
                                     "سرور در جاکليدي ميز کار نگهداري مي شود يا هنگام شروع برنامه پرسيده مي شود، و "
                                     "فايل دفترچه تلفن کلمه عبور ندارد. مورد Password را از متن اتصال برداريد."));
}

ConnectionParts ParseConnectionText(const QString& Text)
{
    ConnectionParts parts;
    qsizetype at = 0;
    while (at < Text.size()) {
        const qsizetype equals = Text.indexOf(QLatin1Char('='), at);
        const qsizetype separator = Text.indexOf(QLatin1Char(';'), at);
        // Any text after the last "=" is ignored.
        if (equals < 0)
            break;
        // In junk;Host=h, the item junk is skipped whole.
        if (separator >= 0 && separator < equals) { // an item without "="
            at = separator + 1;
            continue;
        }
        const QString key = Text.mid(at, equals - at).trimmed();
        at = equals + 1;
        const QString value = readValue(Text, at);
        // The password's value has already been read, so parsing goes on past it, but it is never
        // stored. Once set, the flag stays set.
        parts.PasswordWritten = parts.PasswordWritten || isPasswordKey(key);
        // Unknown keys, such as Persist Security Info, are read and dropped. A repeated key keeps
        // its last value.
        for (const auto& [name, part] : keys(parts))
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                *part = value;
    }
    return parts;
}

QString ConnectionTextFor(const QString& DataSource)
{
    // Persist Security Info is not in the key table, so reading this text back ignores it.
    return QStringLiteral("Provider=SQLite;Data Source=") + quotedIfNeeded(DataSource)
        + QStringLiteral(";Persist Security Info=False");
}

QString ServerConnectionTextFor(const ConnectionParts& Parts)
{
    // Provider is forced and DataSource cleared, so no file item reaches the text. The empty-item
    // skip then drops those and any other empty part, giving for example
    // Provider=PostgreSQL;Host=h;Database=pb.
    ConnectionParts server = Parts;
    server.Provider = QStringLiteral("PostgreSQL");
    server.DataSource.clear();
    QStringList items;
    for (const auto& [name, part] : keys(server))
        if (!part->isEmpty())
            items << name + QLatin1Char('=') + quotedIfNeeded(*part);
    return items.join(QLatin1Char(';'));
}
