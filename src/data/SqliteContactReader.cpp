/*
 * Reads contacts from a phone book's SQLite file over a read-only connection that has a fold() SQL
 * function added for searching. Count, ReadAfter and ReadIDs read rows into ContactText through
 * the Statement wrapper, and any SQLite error goes through fail, which throws a Failure. Search
 * reads the contacts in windows of IDs, one statement per window, and keeps the collected hits
 * until every window is done. While Search runs, a progress handler asks KeepGoing and interrupts
 * the statement when it answers false.
 */
#include "data/SqliteContactReader.h"

#include "base/Failure.h"
#include "data/DataErrors.h"
#include "data/Schema.h"
#include "data/SearchFold.h"
#include "data/Sql.h"

#include <QList>
#include <QUrl>

#include <sqlite3.h>

#include <limits>
#include <string>

namespace {

// The number of searched columns, which bounds the column loop in contact().
constexpr int SearchedColumns = int(Schema::SearchedColumns.size());

// "Name,Field1,...,Field20,Description".
Sql searchedColumnList()
{
    return Sql::Join(QList<Sql>(Schema::SearchedColumns.begin(), Schema::SearchedColumns.end()), ",");
}

// fold(text): the folded form of a text; no value stays no value.
void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    // A NULL column folds to NULL, so fold(column) LIKE ?3 is NULL and does not count as a match.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    std::string folded;
    SearchFold::Append(folded, text, std::size_t(sqlite3_value_bytes(arguments[0])));
    // folded is a local string, so SQLITE_TRANSIENT makes SQLite copy the text before the string
    // is destroyed.
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

int askToGoOn(void* keepGoing)
{
    // A nonzero answer makes SQLite stop the running statement with SQLITE_INTERRUPT, which Search
    // catches.
    return (*static_cast<const std::function<bool()>*>(keepGoing))() ? 0 : 1;
}

// Asks KeepGoing while a statement runs, for as long as it lives.
class AskWhileRunning
{
public:
    AskWhileRunning(sqlite3* db, const std::function<bool()>& keepGoing) : db_(db)
    {
        // SQLite calls the handler roughly every 4000 virtual machine steps. The pointer is stored
        // as void*, so keepGoing must outlive this object, and askToGoOn only reads it through a
        // const pointer.
        sqlite3_progress_handler(db_, 4000, &askToGoOn, const_cast<std::function<bool()>*>(&keepGoing));
    }
    // Removes the handler so that later statements are not interrupted through a function that may
    // no longer exist.
    ~AskWhileRunning() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    AskWhileRunning(const AskWhileRunning&) = delete;
    AskWhileRunning& operator=(const AskWhileRunning&) = delete;

private:
    sqlite3* db_;
};

} // namespace

// A prepared statement, finalised (and its read ended) when it goes.
struct SqliteContactReader::Statement
{
    Statement(const SqliteContactReader& reader, const Sql& sql) : reader_(reader)
    {
        const QByteArray text = sql.Utf8();
        if (sqlite3_prepare_v2(reader.db_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
            reader.fail("prepare");
    }
    ~Statement() { sqlite3_finalize(statement); }

    // True on a row, false at the end.
    bool step()
    {
        // Any result other than a row or the end, such as SQLITE_BUSY after the busy timeout or
        // SQLITE_INTERRUPT, throws through fail.
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            reader_.fail("read");
        return false;
    }

    // Column 0 is the ID, columns 1 to 22 the searched texts (Schema::SearchedColumns).
    ContactText contact() const
    {
        ContactText contact;
        contact.ID = sqlite3_column_int64(statement, 0);
        for (int column = 1; column <= SearchedColumns; ++column) {
            // Column 1 is Name, which is what the column == 1 flag tells AddColumn. A NULL column
            // is passed as nullptr with length 0.
            const bool null = sqlite3_column_type(statement, column) == SQLITE_NULL;
            const auto* text = null ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            AddColumn(contact, column == 1, text, null ? 0 : std::size_t(sqlite3_column_bytes(statement, column)));
        }
        return contact;
    }

    sqlite3_stmt* statement = nullptr;

private:
    const SqliteContactReader& reader_;
};

SqliteContactReader::SqliteContactReader(const QString& FilePath)
{
    QUrl uri = QUrl::fromLocalFile(FilePath);
    uri.setQuery(QStringLiteral("mode=ro"));
    // FullyEncoded percent-encodes spaces and non-ASCII characters in the path so that the
    // SQLITE_OPEN_URI parser reads it whole. The mode=ro query keeps it read-only.
    const QByteArray name = uri.toString(QUrl::FullyEncoded).toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        fail("open");
    // A locked database is waited on for up to 5000 ms before the step fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // Registers fold() for the LIKE tests that Search builds. SQLITE_DETERMINISTIC declares that
    // the same input always gives the same folded result.
    sqlite3_create_function_v2(db_, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldFunction, nullptr,
                               nullptr, nullptr);
}

SqliteContactReader::~SqliteContactReader()
{
    sqlite3_close_v2(db_);
}

void SqliteContactReader::fail(const char* what) const
{
    // SQLite hands back a handle even when opening fails, unless it cannot allocate one. A null
    // db_ therefore means out of memory and is reported with SQLITE_CANTOPEN.
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    // Only SQLITE_CANTOPEN is reported as a missing file; every other code becomes EngineFailed.
    throw Failure(code == SQLITE_CANTOPEN ? DataErrors::FileNotFound : DataErrors::EngineFailed,
                  QStringLiteral("The search could not %1 the phone book: %2").arg(QLatin1String(what), message));
}

qint64 SqliteContactReader::Count()
{
    Statement count(*this, "SELECT count(*) FROM tblPhones");
    // count(*) yields one row; the 0 is only a fallback.
    return count.step() ? sqlite3_column_int64(count.statement, 0) : 0;
}

qint64 SqliteContactReader::ReadAfter(qint64 AfterID, int Limit, std::vector<ContactText>& Out)
{
    // Pages by key rather than by offset, and returns the last ID read, or AfterID when nothing
    // was read. Example: with IDs 3, 5 and 9, AfterID 0 and Limit 2, the call reads 3 and 5 and
    // returns 5. The next call reads 9 and returns 9, and the call after that adds nothing and
    // returns 9 again.
    Statement rows(*this, "SELECT ID," + searchedColumnList() + " FROM tblPhones WHERE ID > ?1 ORDER BY ID LIMIT ?2");
    sqlite3_bind_int64(rows.statement, 1, AfterID);
    sqlite3_bind_int(rows.statement, 2, Limit);
    qint64 last = AfterID;
    while (rows.step()) {
        Out.push_back(rows.contact());
        last = Out.back().ID;
    }
    return last;
}

void SqliteContactReader::ReadIDs(const std::vector<qint64>& IDs, std::vector<ContactText>& Out)
{
    Statement row(*this, "SELECT ID," + searchedColumnList() + " FROM tblPhones WHERE ID = ?1");
    for (const qint64 id : IDs) {
        // Each ID reruns the same prepared statement after a reset. A missing ID adds nothing, a
        // repeated ID adds the contact again, and Out follows the order of IDs.
        sqlite3_reset(row.statement);
        sqlite3_bind_int64(row.statement, 1, id);
        if (row.step())
            Out.push_back(row.contact());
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
    // When All is set, "1" matches every contact and ?3 is never bound.
    Sql tests = "1";
    if (!All) {
        QList<Sql> columns;
        for (const Schema::Identifier& column : Schema::SearchedColumns)
            columns << "fold(" + Sql(column) + ") LIKE ?3";
        tests = "(" + Sql::Join(columns, " OR ") + ")";
    }
    // The text is folded the same way as the columns, and the % on both sides turns LIKE into a
    // substring test.
    const std::string pattern = '%' + SearchFold::Fold(Text) + '%';
    // The contacts in windows of IDs, each read by a statement of its own:
    // from ?1 up to the next window's first ID ?2, and the last window to the end.
    Statement nextStart(
        *this, "SELECT ID FROM tblPhones WHERE ID >= ?1 ORDER BY ID LIMIT 1 OFFSET " + Sql::Number(ContactsPerWindow));
    Statement window(*this, "SELECT ID, Name FROM tblPhones WHERE ID >= ?1 AND ID < ?2 AND " + tests);
    Statement lastWindow(*this, "SELECT ID, Name FROM tblPhones WHERE ID >= ?1 AND " + tests);
    std::vector<FoundContact> found;
    // Installed after every statement is prepared and removed when Search returns, so only the
    // window reads can be interrupted.
    const AskWhileRunning asking(db_, KeepGoing);
    try {
        // Starting at the smallest qint64 puts the first window below every ID.
        qint64 from = std::numeric_limits<qint64>::min();
        bool last = false;
        while (!last && KeepGoing()) {
            sqlite3_reset(nextStart.statement);
            sqlite3_bind_int64(nextStart.statement, 1, from);
            last = !nextStart.step();
            const qint64 to = last ? 0 : sqlite3_column_int64(nextStart.statement, 0);
            // Resetting nextStart ends its part of the read before the window statement runs, so
            // the two never hold the database together.
            sqlite3_reset(nextStart.statement);
            Statement& rows = last ? lastWindow : window;
            sqlite3_reset(rows.statement);
            sqlite3_bind_int64(rows.statement, 1, from);
            if (!last)
                sqlite3_bind_int64(rows.statement, 2, to);
            if (!All)
                sqlite3_bind_text(rows.statement, 3, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
            while (rows.step()) {
                const bool null = sqlite3_column_type(rows.statement, 1) == SQLITE_NULL;
                found.push_back(
                    Found(sqlite3_column_int64(rows.statement, 0),
                          null ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(rows.statement, 1)),
                          null ? 0 : std::size_t(sqlite3_column_bytes(rows.statement, 1))));
            }
            // When last is set the loop ends, so the 0 given to to is never used as a start.
            from = to;
        }
    } catch (const Failure&) {
        // An interrupt caused by KeepGoing answers false instead of failing; every other failure
        // is rethrown.
        if (sqlite3_errcode(db_) != SQLITE_INTERRUPT)
            throw;
        return false;
    }
    // KeepGoing can turn false after the last window has finished without being interrupted, so it
    // is asked again before any hit is handed to Hit.
    if (!KeepGoing())
        return false;
    PassInListOrder(found, Hit);
    // The hits go to Hit together after all windows are read. The result says whether the search
    // was still wanted at the end.
    return KeepGoing();
}
