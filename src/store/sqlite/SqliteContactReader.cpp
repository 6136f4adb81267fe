#include "store/sqlite/SqliteContactReader.h"

#include "base/Failure.h"
#include "store/engine/Schema.h"
#include "store/engine/Sql.h"
#include "text/PhoneDigits.h"
#include "text/SearchFold.h"

#include <QList>

#include <sqlite3.h>

#include <limits>
#include <optional>
#include <string>

namespace {

constexpr int SearchedColumns = int(Schema::SearchedColumns.size());

// "Name,Field1,...,Field20,Description".
Sql searchedColumnList()
{
    return Sql::Join(QList<Sql>(Schema::SearchedColumns.begin(), Schema::SearchedColumns.end()), ",");
}

// fold(text): the folded form of a text; no value stays no value.
void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    std::string folded;
    SearchFold::Append(folded, text, std::size_t(sqlite3_value_bytes(arguments[0])));
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

// holds_number(text, digits): 1 when a number of the text's fold holds the
// digits (PhoneDigits::Holds), 0 otherwise and for no value.
void holdsNumberFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    std::string folded;
    SearchFold::Append(folded, reinterpret_cast<const char*>(sqlite3_value_text(arguments[0])),
                       std::size_t(sqlite3_value_bytes(arguments[0])));
    const std::string_view digits(reinterpret_cast<const char*>(sqlite3_value_text(arguments[1])),
                                  std::size_t(sqlite3_value_bytes(arguments[1])));
    sqlite3_result_int(context, PhoneDigits::Holds(folded, digits) ? 1 : 0);
}

int askToGoOn(void* keepGoing)
{
    return (*static_cast<const std::function<bool()>*>(keepGoing))() ? 0 : 1;
}

// Asks KeepGoing while a statement runs, for as long as it lives.
class AskWhileRunning
{
public:
    AskWhileRunning(sqlite3* db, const std::function<bool()>& keepGoing) : db_(db)
    {
        sqlite3_progress_handler(db_, 4000, &askToGoOn, const_cast<std::function<bool()>*>(&keepGoing));
    }
    ~AskWhileRunning() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    AskWhileRunning(const AskWhileRunning&) = delete;
    AskWhileRunning& operator=(const AskWhileRunning&) = delete;

private:
    sqlite3* db_;
};

} // namespace

using Statement = SqliteReadConnection::Statement;

SqliteContactReader::SqliteContactReader(const QString& FilePath) : book_(FilePath, "search")
{
    sqlite3_create_function_v2(book_.Handle(), "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(book_.Handle(), "holds_number", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &holdsNumberFunction, nullptr, nullptr, nullptr);
}

SqliteContactReader::~SqliteContactReader() = default;

// Column 0 is the ID, columns 1 to 22 the searched texts (Schema::SearchedColumns).
ContactText SqliteContactReader::contactOf(sqlite3_stmt* row)
{
    ContactText contact;
    contact.ID = sqlite3_column_int64(row, 0);
    for (int column = 1; column <= SearchedColumns; ++column) {
        const bool null = sqlite3_column_type(row, column) == SQLITE_NULL;
        const auto* text = null ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        AddColumn(contact, column == 1, text, null ? 0 : std::size_t(sqlite3_column_bytes(row, column)));
    }
    return contact;
}

qint64 SqliteContactReader::Count()
{
    Statement count(book_, "SELECT count(*) FROM tblPhones");
    return count.Step() ? sqlite3_column_int64(count.Get(), 0) : 0;
}

qint64 SqliteContactReader::ReadAfter(qint64 AfterID, int Limit, std::vector<ContactText>& Out)
{
    Statement rows(book_, "SELECT ID," + searchedColumnList() + " FROM tblPhones WHERE ID > ?1 ORDER BY ID LIMIT ?2");
    sqlite3_bind_int64(rows.Get(), 1, AfterID);
    sqlite3_bind_int(rows.Get(), 2, Limit);
    qint64 last = AfterID;
    while (rows.Step()) {
        Out.push_back(contactOf(rows.Get()));
        last = Out.back().ID;
    }
    return last;
}

void SqliteContactReader::ReadIDs(const std::vector<qint64>& IDs, std::vector<ContactText>& Out)
{
    Statement row(book_, "SELECT ID," + searchedColumnList() + " FROM tblPhones WHERE ID = ?1");
    for (const qint64 id : IDs) {
        sqlite3_reset(row.Get());
        sqlite3_bind_int64(row.Get(), 1, id);
        if (row.Step())
            Out.push_back(contactOf(row.Get()));
    }
}

namespace {
// Contacts one statement of a search from the database looks at, so that
// the program's own writes never wait long for it.
constexpr int ContactsPerWindow = 1000;
} // namespace

bool SqliteContactReader::Search(const QString& Text, bool All, const HitSink& Hit,
                                 const std::function<bool()>& KeepGoing)
{
    const std::string folded = SearchFold::Fold(Text);
    const std::string pattern = '%' + folded + '%';
    // A number typed is also looked for among the numbers of each text.
    const std::string digits = PhoneDigits::Typed(folded);
    Sql tests = "1";
    if (!All) {
        QList<Sql> columns;
        for (const Schema::Identifier& column : Schema::SearchedColumns) {
            columns << "fold(" + Sql(column) + ") LIKE ?3";
            if (!digits.empty())
                columns << "holds_number(" + Sql(column) + ", ?4)";
        }
        tests = "(" + Sql::Join(columns, " OR ") + ")";
    }
    // The contacts in windows of IDs, each read by a statement of its own:
    // from ?1 up to the next window's first ID ?2, and the last window to the end.
    Statement nextStart(
        book_, "SELECT ID FROM tblPhones WHERE ID >= ?1 ORDER BY ID LIMIT 1 OFFSET " + Sql::Number(ContactsPerWindow));
    Statement window(book_, "SELECT ID, Name FROM tblPhones WHERE ID >= ?1 AND ID < ?2 AND " + tests);
    Statement lastWindow(book_, "SELECT ID, Name FROM tblPhones WHERE ID >= ?1 AND " + tests);
    std::vector<FoundContact> head;
    std::vector<FoundContact> found;
    const AskWhileRunning asking(book_.Handle(), KeepGoing);
    try {
        if (All && !PassListHead(head, Hit, KeepGoing))
            return false;
        qint64 from = std::numeric_limits<qint64>::min();
        bool last = false;
        while (!last && KeepGoing()) {
            sqlite3_reset(nextStart.Get());
            sqlite3_bind_int64(nextStart.Get(), 1, from);
            last = !nextStart.Step();
            const qint64 to = last ? 0 : sqlite3_column_int64(nextStart.Get(), 0);
            sqlite3_reset(nextStart.Get());
            Statement& rows = last ? lastWindow : window;
            sqlite3_reset(rows.Get());
            sqlite3_bind_int64(rows.Get(), 1, from);
            if (!last)
                sqlite3_bind_int64(rows.Get(), 2, to);
            if (!All)
                sqlite3_bind_text(rows.Get(), 3, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
            if (!All && !digits.empty())
                sqlite3_bind_text(rows.Get(), 4, digits.data(), int(digits.size()), SQLITE_TRANSIENT);
            readFound(rows, found);
            from = to;
        }
    } catch (const Failure&) {
        if (sqlite3_errcode(book_.Handle()) != SQLITE_INTERRUPT)
            throw;
        return false;
    }
    if (!KeepGoing())
        return false;
    PassInListOrder(found, Hit, head);
    return KeepGoing();
}

std::size_t SqliteContactReader::readFound(Statement& Rows, std::vector<FoundContact>& Out)
{
    std::size_t read = 0;
    for (; Rows.Step(); ++read) {
        const bool null = sqlite3_column_type(Rows.Get(), 1) == SQLITE_NULL;
        Out.push_back(Found(sqlite3_column_int64(Rows.Get(), 0),
                            null ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(Rows.Get(), 1)),
                            null ? 0 : std::size_t(sqlite3_column_bytes(Rows.Get(), 1))));
    }
    return read;
}

namespace {

// The index of names compares them as the column does, without regard to
// the case of Latin letters (NOCASE): a bound is written in small letters.
std::string smallLatin(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The least bound above every name that begins with Prefix, in the index's
// order; none when every byte of Prefix is the highest.
std::optional<std::string> beyond(const std::string& Prefix)
{
    std::string bound = smallLatin(Prefix);
    while (!bound.empty() && static_cast<unsigned char>(bound.back()) == 0xFF)
        bound.pop_back();
    if (bound.empty())
        return std::nullopt;
    ++bound.back();
    // A capital compares as its small letter: the byte after "@" is "[".
    if (bound.back() == 'A')
        bound.back() = '[';
    return bound;
}

void bindText(Statement& Rows, int Parameter, const std::optional<std::string>& Text)
{
    if (Text)
        sqlite3_bind_text(Rows.Get(), Parameter, Text->data(), int(Text->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(Rows.Get(), Parameter);
}

} // namespace

// Numbers sort before every text in the index and blobs after it.
void SqliteContactReader::ReadUnnamed(std::vector<FoundContact>& Out)
{
    Statement rows(book_, "SELECT ID, Name FROM tblPhones WHERE Name IS NULL OR Name < '' OR Name >= x''");
    readFound(rows, Out);
}

void SqliteContactReader::ReadNamed(const std::string& Name, std::vector<FoundContact>& Out)
{
    Statement rows(book_, "SELECT ID, Name FROM tblPhones WHERE Name = ?1");
    bindText(rows, 1, Name);
    readFound(rows, Out);
}

// Up to the highest text: blobs come after every text.
std::size_t SqliteContactReader::ReadBeginningWith(const std::string& Prefix, std::size_t Limit,
                                                   std::vector<FoundContact>& Out)
{
    Statement rows(book_, "SELECT ID, Name FROM tblPhones WHERE Name >= ?1 AND Name < coalesce(?2, x'') LIMIT ?3");
    bindText(rows, 1, Prefix);
    bindText(rows, 2, beyond(Prefix));
    sqlite3_bind_int64(rows.Get(), 3, Limit == 0 ? -1 : qint64(Limit));
    return readFound(rows, Out);
}

std::optional<std::string> SqliteContactReader::NextName(const std::string& Prefix, const std::string& From,
                                                         bool Beyond)
{
    const std::optional<std::string> from = Beyond ? beyond(From) : std::optional(From);
    if (!from)
        return std::nullopt;
    Statement next(book_,
                   "SELECT Name FROM tblPhones WHERE Name " + (Beyond ? Sql(">=") : Sql(">"))
                       + " ?1 AND Name < coalesce(?2, x'') ORDER BY Name LIMIT 1");
    bindText(next, 1, from);
    bindText(next, 2, beyond(Prefix));
    if (!next.Step())
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(next.Get(), 0)),
                       std::size_t(sqlite3_column_bytes(next.Get(), 0)));
}
