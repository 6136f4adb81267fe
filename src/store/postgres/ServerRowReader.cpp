/*
 * Runs one parameterized statement at a time over the reader's own libpq connection in single-row
 * mode, holding only the current row in row_. reading_ stays true until libpq has returned the
 * last result of the statement. Run first drains any unread rows of the previous statement, since
 * libpq takes a new query only once the old results are all read. Next then yields rows until the
 * final result, and Text and Integer read the current row.
 */
#include "store/postgres/ServerRowReader.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"

#include <QByteArrayList>

#include <libpq-fe.h>

#include <vector>

void ServerRowReader::ClearResult::operator()(pg_result* Result) const
{
    PQclear(Result);
}

ServerRowReader::ServerRowReader(const ConnectionParts& Parts, const char* Reader)
    : login_(Parts), reader_(Reader), connection_(login_.Connect("phonebook-export"))
{}

ServerRowReader::~ServerRowReader()
{
    row_.reset();
    PQfinish(connection_);
}

void ServerRowReader::fail(const char* Message) const
{
    // An error on a connection that is still open is the engine's; on a lost connection, the
    // server was not reached.
    throw Failure(
        PQstatus(connection_) == CONNECTION_OK ? DataErrors::EngineFailed : DataErrors::ServerNotReached,
        QStringLiteral("The %1 could not read the phone book %2: %3")
            .arg(QLatin1String(reader_), login_.Parts().ServerAccount(), QString::fromUtf8(Message).trimmed()));
}

void ServerRowReader::drain()
{
    row_.reset();
    while (reading_) {
        std::unique_ptr<pg_result, ClearResult> rest(PQgetResult(connection_));
        reading_ = rest != nullptr;
    }
}

void ServerRowReader::Run(const Sql& Statement, std::initializer_list<qint64> Values)
{
    drain();
    QByteArrayList texts;
    std::vector<const char*> values;
    for (const qint64 value : Values)
        texts << QByteArray::number(value);
    for (const QByteArray& text : texts)
        values.push_back(text.constData());
    // Values are sent as text, so 42 goes as "42"; texts keeps those bytes alive until the call
    // returns.
    if (!PQsendQueryParams(connection_, Statement.Utf8().constData(), int(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0))
        fail(PQerrorMessage(connection_));
    reading_ = true;
    if (!PQsetSingleRowMode(connection_))
        fail(PQerrorMessage(connection_));
}

bool ServerRowReader::Next()
{
    row_.reset();
    if (!reading_)
        return false;
    row_.reset(PQgetResult(connection_));
    // A null result means every result of the statement has been read, and it is treated as the
    // statement's end.
    switch (row_ ? PQresultStatus(row_.get()) : PGRES_TUPLES_OK) {
    case PGRES_SINGLE_TUPLE: return true;
    case PGRES_TUPLES_OK: drain(); return false;
    default: {
        const QByteArray message = PQresultErrorMessage(row_.get());
        drain();
        fail(message.constData());
    }
    }
}

std::optional<std::string_view> ServerRowReader::Text(int Column)
{
    if (PQgetisnull(row_.get(), 0, Column))
        return std::nullopt;
    return std::string_view(PQgetvalue(row_.get(), 0, Column), std::size_t(PQgetlength(row_.get(), 0, Column)));
}

qint64 ServerRowReader::Integer(int Column)
{
    return QByteArray(PQgetvalue(row_.get(), 0, Column)).toLongLong();
}
