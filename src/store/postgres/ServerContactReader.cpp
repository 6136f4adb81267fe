#include "store/postgres/ServerContactReader.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"
#include "store/postgres/ServerSocket.h"
#include "text/PhoneDigits.h"
#include "text/SearchFold.h"

#include <QList>

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int SearchedColumns = int(Schema::SearchedColumns.size());

// IDs one statement of a search from the server looks at: a newer search is
// never kept waiting long, and a window's rows fit in the connection's
// buffers while the server finds them ahead of this side.
constexpr qint64 IDsPerWindow = 4000;

// "Name,Field1,...,Field20,Description".
Sql searchedColumnList()
{
    return Sql::Join(QList<Sql>(Schema::SearchedColumns.begin(), Schema::SearchedColumns.end()), ",");
}

// Whole numbers in network order, as the binary forms carry them.
quint16 read16(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return quint16((b[0] << 8) | b[1]);
}
quint32 read32(const char* at)
{
    return (quint32(read16(at)) << 16) | read16(at + 2);
}
qint64 read64(const char* at)
{
    return qint64((quint64(read32(at)) << 32) | read32(at + 4));
}
// An integer of either size (integer or bigint), by its length; 0 otherwise.
qint64 readInteger(const char* at, int length)
{
    return length == 4 ? qint32(read32(at)) : length == 8 ? read64(at) : 0;
}

// A code point as the server's regular expressions write it inside brackets.
void appendEscaped(std::string& out, char32_t c)
{
    char escaped[12];
    if (c <= 0xFFFF)
        std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(c));
    else
        std::snprintf(escaped, sizeof escaped, "\\U%08X", unsigned(c));
    out += escaped;
}

std::string escaped(const std::vector<char32_t>& codePoints)
{
    std::string out;
    for (const char32_t c : codePoints)
        appendEscaped(out, c);
    return out;
}

// The regular expression (PostgreSQL's advanced form) that a text matches
// exactly when its fold holds the search text as the search statement's Like
// finds it: each letter of the folded search text stands for every letter
// that folds to it ("ی" for ی, ي and ى; "a" for a and A), the letters the
// fold drops may come between any two, "_" is one letter the fold keeps and
// "%" any run. Every code point is written as an escape, so no letter of
// the search text has a meaning of its own.
std::string serverPattern(const QString& text)
{
    static const std::string dropped = escaped(SearchFold::Dropped());
    const QList<uint> folded = SearchFold::FoldText(text).toUcs4();
    std::string pattern;
    bool afterLetter = false;
    for (const uint c : folded) {
        if (c == '%') {
            pattern += ".*";
            afterLetter = false;
            continue;
        }
        if (afterLetter)
            pattern += "[" + dropped + "]*";
        if (c == '_')
            pattern += "[^" + dropped + "]";
        else
            pattern += "[" + escaped(SearchFold::FoldsTo(c)) + "]";
        afterLetter = true;
    }
    return pattern;
}

// The regular expression that a text matches exactly when one of its
// numbers holds the digits a number typed looks for (PhoneDigits), as the
// texts in memory find them: the digits, each standing for every digit that
// folds to it, with separators or letters the fold drops between them; and
// for digits that begin with the national "0", a number that begins with the
// country code, after "+" or "00", followed by the rest of the digits.
std::string serverNumberPattern(const std::string& digits)
{
    static const std::string dropped = escaped(SearchFold::Dropped());
    const std::string separators =
        escaped(std::vector<char32_t>(PhoneDigits::Separators.begin(), PhoneDigits::Separators.end()));
    const std::string between = "[" + separators + dropped + "]*";
    const auto digit = [](char d) { return "[" + escaped(SearchFold::FoldsTo(char32_t(d))) + "]"; };
    // The digits one after another, with anything the number may hold between them.
    const auto spaced = [&](std::string_view run) {
        std::string pattern;
        for (const char d : run)
            pattern += (pattern.empty() ? "" : between) + digit(d);
        return pattern;
    };
    std::string pattern = "(" + spaced(digits) + ")";
    if (digits.front() != '0')
        return pattern;
    // A number begins at the text's start or after a letter that is neither
    // part of a number nor dropped by the fold.
    std::string inNumber = dropped + separators;
    for (char d = '0'; d <= '9'; ++d)
        inNumber += escaped(SearchFold::FoldsTo(char32_t(d)));
    const std::string start = "(^|[^" + inNumber + "])" + between;
    const std::string code = spaced(PhoneDigits::CountryCode);
    const std::string rest = digits.size() > 1 ? between + spaced(std::string_view(digits).substr(1)) : "";
    pattern += "|(" + start + escaped({U'+'}) + between + code + rest + ")";
    pattern += "|(" + start + spaced("00") + between + code + rest + ")";
    return pattern;
}

} // namespace

void ServerContactReader::ClearResult::operator()(pg_result* Result) const
{
    PQclear(Result);
}

ServerContactReader::ServerContactReader(const ConnectionParts& Parts)
    : login_(Parts), connection_(login_.Connect("phonebook-search"))
{
    const Result index = query("SELECT to_regclass('idxphonesnamebytes') IS NOT NULL");
    namesInByteOrder_ = PQntuples(index.get()) == 1 && *PQgetvalue(index.get(), 0, 0) == 1;
}

ServerContactReader::~ServerContactReader()
{
    PQfinish(connection_);
}

// A connection the server dropped (restarted, or its process ended) stays
// broken until it is made again: before a statement is sent over it, so that
// a restart of the server costs the statement nothing.
void ServerContactReader::reconnectIfDropped()
{
    if (!ServerSocketClosed(connection_))
        return;
    PQreset(connection_);
    if (PQstatus(connection_) != CONNECTION_OK)
        fail("reach");
}

void ServerContactReader::fail(const char* what) const
{
    const QString message = QString::fromUtf8(PQerrorMessage(connection_)).trimmed();
    throw Failure(PQstatus(connection_) == CONNECTION_OK ? DataErrors::EngineFailed : DataErrors::ServerNotReached,
                  QStringLiteral("The search could not %1 the phone book %2: %3")
                      .arg(QLatin1String(what), login_.Parts().ServerAccount(), message));
}

ServerContactReader::Result ServerContactReader::query(const Sql& Statement, const QByteArrayList& Values)
{
    send(Statement, Values);
    return receive();
}

void ServerContactReader::send(const Sql& Statement, const QByteArrayList& Values)
{
    reconnectIfDropped();
    std::vector<const char*> values;
    for (const QByteArray& value : Values)
        values.push_back(value.constData());
    if (!PQsendQueryParams(connection_, Statement.Utf8().constData(), int(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 1))
        fail("read");
}

ServerContactReader::Result ServerContactReader::receive()
{
    Result result(PQgetResult(connection_));
    // The statement's end, after which the connection takes the next one.
    while (const Result after{PQgetResult(connection_)})
        ;
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        fail("read");
    return result;
}

void ServerContactReader::copyContacts(const Sql& Select, std::vector<ContactText>& Out)
{
    reconnectIfDropped();
    {
        const Result started(
            PQexec(connection_, ("COPY (" + Select + ") TO STDOUT (FORMAT binary)").Utf8().constData()));
        if (PQresultStatus(started.get()) != PGRES_COPY_OUT)
            fail("read");
    }
    // Every message holds whole rows, the first one the file's header first
    // and the last one the end mark: each row is the number of its columns,
    // then each column's length (-1 for no value) and bytes.
    static constexpr char Signature[] = "PGCOPY\n\377\r\n";
    constexpr std::size_t SignatureSize = sizeof Signature; // with its closing NUL
    bool header = true;
    bool ended = false;
    bool malformed = false;
    char* buffer = nullptr;
    int size = 0;
    while ((size = PQgetCopyData(connection_, &buffer, 0)) > 0) {
        const char* at = buffer;
        const char* const end = buffer + size;
        const auto has = [&](std::size_t bytes) { return std::size_t(end - at) >= bytes; };
        if (header) {
            if (!has(SignatureSize + 8) || std::memcmp(at, Signature, SignatureSize) != 0) {
                malformed = true;
            } else {
                at += SignatureSize + 4;
                const quint32 extension = read32(at);
                at += 4;
                malformed = !has(extension);
                at += malformed ? 0 : extension;
            }
            header = false;
        }
        while (!malformed && !ended && has(2)) {
            const qint16 columns = qint16(read16(at));
            at += 2;
            if (columns == -1) {
                ended = true;
                break;
            }
            const qint32 idLength = has(4) ? qint32(read32(at)) : 0;
            if (columns != SearchedColumns + 1 || (idLength != 4 && idLength != 8) || !has(4 + idLength)) {
                malformed = true;
                break;
            }
            ContactText contact;
            contact.ID = readInteger(at + 4, idLength);
            at += 4 + idLength;
            for (int column = 0; column < SearchedColumns && !malformed; ++column) {
                if (!has(4)) {
                    malformed = true;
                    break;
                }
                const qint32 length = qint32(read32(at));
                at += 4;
                if (length < -1 || (length >= 0 && !has(std::size_t(length)))) {
                    malformed = true;
                    break;
                }
                AddColumn(contact, column == 0, length < 0 ? nullptr : at, length < 0 ? 0 : std::size_t(length));
                at += length < 0 ? 0 : length;
            }
            if (!malformed)
                Out.push_back(std::move(contact));
        }
        malformed = malformed || at != end;
        PQfreemem(buffer);
    }
    if (size == -2)
        fail("read");
    // The statement's own end, and nothing after it.
    bool finished = true;
    while (Result result{PQgetResult(connection_)})
        finished = finished && PQresultStatus(result.get()) == PGRES_COMMAND_OK;
    if (!finished)
        fail("read");
    if (malformed)
        throw Failure(DataErrors::EngineFailed,
                      QStringLiteral("The search could not read the phone book %1: the server sent rows of an "
                                     "unknown form.")
                          .arg(login_.Parts().ServerAccount()));
}

qint64 ServerContactReader::Count()
{
    const Result count = query("SELECT count(*)::int8 FROM tblPhones");
    return PQntuples(count.get()) == 1 ? read64(PQgetvalue(count.get(), 0, 0)) : 0;
}

qint64 ServerContactReader::ReadAfter(qint64 AfterID, int Limit, std::vector<ContactText>& Out)
{
    const std::size_t before = Out.size();
    // COPY takes no parameters: both numbers are written into the statement.
    // Ordered by the column itself, so the server walks its key's index.
    copyContacts("SELECT ID," + searchedColumnList() + " FROM tblPhones WHERE ID > " + Sql::Number(AfterID)
                     + " ORDER BY ID LIMIT " + Sql::Number(Limit),
                 Out);
    return Out.size() > before ? Out.back().ID : AfterID;
}

void ServerContactReader::ReadIDs(const std::vector<qint64>& IDs, std::vector<ContactText>& Out)
{
    if (IDs.empty())
        return;
    QByteArray list = "{";
    for (const qint64 id : IDs)
        list += QByteArray::number(id) + ',';
    list.back() = '}';
    const Result rows =
        query("SELECT ID," + searchedColumnList() + " FROM tblPhones WHERE ID = ANY ($1::int8[])", {list});
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        ContactText contact;
        contact.ID = readInteger(PQgetvalue(rows.get(), row, 0), PQgetlength(rows.get(), row, 0));
        for (int column = 1; column <= SearchedColumns; ++column) {
            const bool null = PQgetisnull(rows.get(), row, column);
            AddColumn(contact, column == 1, null ? nullptr : PQgetvalue(rows.get(), row, column),
                      std::size_t(PQgetlength(rows.get(), row, column)));
        }
        Out.push_back(std::move(contact));
    }
}

bool ServerContactReader::Search(const QString& Text, bool All, const HitSink& Hit,
                                 const std::function<bool()>& KeepGoing)
{
    Sql tests = "";
    QByteArrayList values = {QByteArray(), QByteArray()};
    if (!All) {
        // A number typed is also looked for among the numbers of each text.
        const std::string digits = PhoneDigits::Typed(SearchFold::Fold(Text));
        QList<Sql> columns;
        for (const Schema::Identifier& column : Schema::SearchedColumns) {
            columns << Sql(column) + "::text COLLATE \"C\" ~ $3";
            if (!digits.empty())
                columns << Sql(column) + "::text COLLATE \"C\" ~ $4";
        }
        tests = " AND (" + Sql::Join(columns, " OR ") + ")";
        values << QByteArray::fromStdString(serverPattern(Text));
        if (!digits.empty())
            values << QByteArray::fromStdString(serverNumberPattern(digits));
    }
    const Result range = query("SELECT min(ID), max(ID) FROM tblPhones");
    if (PQgetisnull(range.get(), 0, 0))
        return KeepGoing();
    const qint64 first = readInteger(PQgetvalue(range.get(), 0, 0), PQgetlength(range.get(), 0, 0));
    const qint64 last = readInteger(PQgetvalue(range.get(), 0, 1), PQgetlength(range.get(), 0, 1));
    const Sql window = "SELECT ID, Name FROM tblPhones WHERE ID >= $1::int8 AND ID < $2::int8" + tests;
    const auto ask = [&](qint64 from) {
        values[0] = QByteArray::number(from);
        values[1] = QByteArray::number(from + IDsPerWindow);
        send(window, values);
    };
    std::vector<FoundContact> head;
    if (All && namesInByteOrder_ && !PassListHead(head, Hit, KeepGoing))
        return false;
    std::vector<FoundContact> found;
    ask(first);
    for (qint64 from = first; from <= last; from += IDsPerWindow) {
        const Result rows = receive();
        if (!KeepGoing())
            return false;
        // The next window is asked for before these rows are put in order,
        // so that the server finds it meanwhile.
        if (from + IDsPerWindow <= last)
            ask(from + IDsPerWindow);
        for (int row = 0; row < PQntuples(rows.get()); ++row)
            found.push_back(Found(readInteger(PQgetvalue(rows.get(), row, 0), PQgetlength(rows.get(), row, 0)),
                                  PQgetisnull(rows.get(), row, 1) ? nullptr : PQgetvalue(rows.get(), row, 1),
                                  std::size_t(PQgetlength(rows.get(), row, 1))));
    }
    if (!KeepGoing())
        return false;
    PassInListOrder(found, Hit, head);
    return KeepGoing();
}

std::size_t ServerContactReader::readFound(const Sql& Statement, const QByteArrayList& Values,
                                           std::vector<FoundContact>& Out)
{
    const Result rows = query(Statement, Values);
    const int count = PQntuples(rows.get());
    for (int row = 0; row < count; ++row)
        Out.push_back(Found(readInteger(PQgetvalue(rows.get(), row, 0), PQgetlength(rows.get(), row, 0)),
                            PQgetisnull(rows.get(), row, 1) ? nullptr : PQgetvalue(rows.get(), row, 1),
                            std::size_t(PQgetlength(rows.get(), row, 1))));
    return std::size_t(count);
}

namespace {

// The name as the index of names in the order of their bytes holds it.
const Sql NameBytes = "(Name::text COLLATE \"C\")";

// The least text above every text that begins with Prefix (valid UTF-8, as
// the server's texts are): its last letter followed by the next one; none
// when every letter of Prefix is the last one.
std::optional<QByteArray> beyond(const std::string& Prefix)
{
    QList<uint> letters = QString::fromStdString(Prefix).toUcs4();
    while (!letters.isEmpty() && letters.back() == 0x10FFFF)
        letters.pop_back();
    if (letters.isEmpty())
        return std::nullopt;
    // No text holds a surrogate.
    letters.back() = letters.back() == 0xD7FF ? 0xE000 : letters.back() + 1;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(letters.constData()), letters.size()).toUtf8();
}

// Names below the bound, if there is one.
Sql below(const std::optional<QByteArray>& Bound, QByteArrayList& Values)
{
    if (!Bound)
        return "";
    Values << *Bound;
    return " AND " + NameBytes + " < $" + Sql::Number(Values.size());
}

} // namespace

void ServerContactReader::ReadUnnamed(std::vector<FoundContact>& Out)
{
    readFound("SELECT ID, Name FROM tblPhones WHERE " + NameBytes + " IS NULL", {}, Out);
}

void ServerContactReader::ReadNamed(const std::string& Name, std::vector<FoundContact>& Out)
{
    readFound("SELECT ID, Name FROM tblPhones WHERE " + NameBytes + " = $1", {QByteArray::fromStdString(Name)}, Out);
}

// Read up to a limit in the index's order, so that the server walks the
// index rather than the table.
std::size_t ServerContactReader::ReadBeginningWith(const std::string& Prefix, std::size_t Limit,
                                                   std::vector<FoundContact>& Out)
{
    QByteArrayList values = {QByteArray::fromStdString(Prefix)};
    const Sql upTo = below(beyond(Prefix), values);
    return readFound("SELECT ID, Name FROM tblPhones WHERE " + NameBytes + " >= $1" + upTo
                         + (Limit == 0 ? Sql("") : " ORDER BY " + NameBytes + " LIMIT " + Sql::Number(qint64(Limit))),
                     values, Out);
}

std::optional<std::string> ServerContactReader::NextName(const std::string& Prefix, const std::string& From,
                                                         bool Beyond)
{
    const std::optional<QByteArray> from = Beyond ? beyond(From) : std::optional(QByteArray::fromStdString(From));
    if (!from)
        return std::nullopt;
    QByteArrayList values = {*from};
    const Sql upTo = below(beyond(Prefix), values);
    const Result next = query("SELECT Name FROM tblPhones WHERE " + NameBytes + (Beyond ? Sql(" >= $1") : Sql(" > $1"))
                                  + upTo + " ORDER BY " + NameBytes + " LIMIT 1",
                              values);
    if (PQntuples(next.get()) != 1)
        return std::nullopt;
    return std::string(PQgetvalue(next.get(), 0, 0), std::size_t(PQgetlength(next.get(), 0, 0)));
}
