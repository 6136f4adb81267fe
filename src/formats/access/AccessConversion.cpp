/*
 * Converts an old Access phone book into a new SQLite phone book and writes a report beside it.
 * Convert reads through one AccessBook whose messages come in a fixed order: categories, then
 * field titles, then contacts, so Categories, Fields and NextContact must be called in that order.
 * NewBook writes everything in one transaction into a temporary file that is renamed into place
 * only after COMMIT; if it is dropped before then, the temporary file is removed. Problems met
 * along the way collect as lines for the report, which is written after the book is in place.
 */
#include "formats/access/AccessConversion.h"

#include "base/Failure.h"
#include "base/ReplacedFile.h"
#include "formats/access/AccessBook.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Sql.h"
#include "store/sqlite/SqliteEngine.h"
#include "store/sqlite/SqliteWriteConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace AccessConversion {

namespace {

using Statement = SqliteWriteConnection::Statement;

// Error number of a file that cannot be written ("Path/File access error").
constexpr qint32 FileAccessError = 75;
// Report is called after every 500 contacts read (500, 1000, ...) and once more at the end.
constexpr qint64 ProgressEvery = 500;

Failure cannotWrite(const QString& path, const QString& reason)
{
    return Failure(FileAccessError, QStringLiteral("The phone book \"%1\" cannot be written: %2").arg(path, reason));
}

// True when something, a dangling symbolic link included, has the name Path.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows a link, so a dangling link reports false; isSymLink still counts
    // it as taken.
    return info.exists() || info.isSymLink();
}

// The first name of Stem + Suffix, Stem-2 + Suffix, Stem-3 + Suffix... in
// Folder that nothing has.
QString freeName(const QDir& folder, const QString& stem, const QString& suffix)
{
    QString path = folder.filePath(stem + suffix);
    // For stem "phones" and suffix ".db" this tries phones.db, then phones-2.db, then phones-3.db,
    // and so on.
    for (int n = 2; taken(path); ++n)
        path = folder.filePath(stem + QStringLiteral("-%1").arg(n) + suffix);
    return path;
}

// The new phone-book file while it is written: a temporary file beside its
// place, which Commit renames into it; dropped before that, it is removed.
// Whatever the engine cannot write fails with the book's path.
class NewBook
{
public:
    explicit NewBook(const QString& path) : file_(path)
    {
        if (!file_.Open())
            throw cannotWrite(path, file_.ErrorString());
        // The connection is opened on the temporary path, not the book's own path.
        writing([&] { db_.emplace(file_.TemporaryPath()); });
    }

    // What every new phone book holds.
    void Fill()
    {
        writing([&] { SqliteEngine::FillNewBook(*db_); });
    }

    void Run(const QString& text)
    {
        writing([&] { db_->Run(text); });
    }

    std::unique_ptr<Statement> Prepare(const Sql& statement)
    {
        std::unique_ptr<Statement> prepared;
        writing([&] { prepared = std::make_unique<Statement>(*db_, statement); });
        return prepared;
    }

    // Closes the book and puts it in place, unless a file of its name has
    // come meanwhile.
    void Commit()
    {
        // The connection is closed and destroyed before the rename, so the file is complete when
        // it takes the book's name.
        writing([&] { db_->Close(); });
        db_.reset();
        if (taken(file_.Path()))
            throw cannotWrite(file_.Path(), QStringLiteral("a file of that name exists already"));
        if (!file_.Commit())
            throw cannotWrite(file_.Path(), file_.ErrorString());
    }

private:
    // Turns any Failure from the engine into error 75 naming the book's path; other exceptions
    // pass through unchanged.
    void writing(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const Failure& failure) {
            throw cannotWrite(file_.Path(), failure.Description());
        }
    }

    ReplacedFile file_;
    // Declared after the file: closed before the file is removed.
    std::optional<SqliteWriteConnection> db_;
};

Sql contactInsert()
{
    QList<Sql> columns{Schema::ID, Schema::Name};
    for (int n = 1; n <= Schema::FieldCount; ++n)
        columns << Schema::Field(n);
    columns << Schema::Description << Schema::CatID;
    // With FieldCount fields this gives FieldCount + 4 columns and as many placeholders; the order
    // must match the values Convert binds: ID, Name, the fields, Description, CatID.
    return "INSERT INTO tblPhones (" + Sql::Join(columns, ",") + ") VALUES ("
        + Sql::Join(QList<Sql>(columns.size(), "?"), ",") + ")";
}

Sql fieldsInsert()
{
    QList<Sql> columns;
    for (int n = 1; n <= Schema::FieldCount; ++n)
        columns << Schema::FieldName(n) << Schema::FieldAlign(n) << Schema::FieldActive(n);
    // Three columns per field, grouped by field, matching the title, align and active order of the
    // values Convert binds.
    return "INSERT INTO tblFieldName (" + Sql::Join(columns, ",") + ") VALUES ("
        + Sql::Join(QList<Sql>(columns.size(), "?"), ",") + ")";
}

void writeReport(const QString& path, const QString& mdbPath, const QString& bookPath, const Counts& counts,
                 const QStringList& problems)
{
    ReplacedFile report(path);
    if (!report.Open())
        throw cannotWrite(path, report.ErrorString());
    // The report's lines: a heading naming both files, the time, the read, written and refused
    // counts, then a blank line.
    QStringList lines{QStringLiteral("گزارش تبديل دفترچه تلفن «%1» به «%2»").arg(mdbPath, bookPath),
                      QDateTime::currentDateTime().toString(Qt::ISODate),
                      QStringLiteral("مخاطبين خوانده شده: %1، نوشته شده: %2، رد شده: %3")
                          .arg(counts.Read)
                          .arg(counts.Written)
                          .arg(counts.Refused),
                      QString()};
    lines << (problems.isEmpty() ? QStringList{QStringLiteral("همه رديف ها بدون مشکل خوانده شد.")} : problems);
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // The whole text is written before Commit puts the report in place.
    if (!report.Write(text.constData(), text.size()) || !report.Commit())
        throw cannotWrite(path, report.ErrorString());
}

} // namespace

QString BookPathFor(const QString& MdbPath)
{
    const QFileInfo mdb(MdbPath);
    // /a/old.mdb gives /a/old.db, or /a/old-2.db when that name is taken; only the last suffix is
    // dropped, so x.y.mdb gives x.y.db.
    return freeName(mdb.absoluteDir(), mdb.completeBaseName(), QStringLiteral(".db"));
}

QString ReportPathFor(const QString& BookPath)
{
    const QFileInfo book(BookPath);
    // /a/old.db gives /a/old-conversion.txt, or /a/old-conversion-2.txt when that name is taken.
    return freeName(book.absoluteDir(), book.completeBaseName() + QStringLiteral("-conversion"),
                    QStringLiteral(".txt"));
}

Counts Convert(const QString& MdbPath, const QString& BookPath, const Progress& Report)
{
    // Opening the Access file first means a file that is not a phone book fails before anything is
    // created.
    AccessBook access(MdbPath);
    // Checked before anything is written, so an existing file is never replaced; Commit checks
    // again before the rename.
    if (taken(BookPath))
        throw cannotWrite(BookPath, QStringLiteral("a file of that name exists already"));
    Counts counts;
    counts.BookPath = BookPath;
    QStringList problems;
    const qint64 total = access.ContactCount();

    auto book = std::make_unique<NewBook>(BookPath);
    book->Fill();
    // Everything from here until COMMIT is one transaction.
    book->Run(QStringLiteral("BEGIN"));

    const QHash<qint64, QString> categories = access.Categories(problems);
    // tblCategory is emptied, so only the file's categories remain after the inserts.
    book->Run(QStringLiteral("DELETE FROM tblCategory"));
    std::unique_ptr<Statement> category = book->Prepare("INSERT INTO tblCategory (ID, CatName) VALUES (?, ?)");
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        // Step returns an empty string on success and the refusal otherwise; a refused category is
        // reported and the others still go in.
        const QString refused = category->Step({it.key(), it.value()});
        if (!refused.isEmpty())
            problems << QStringLiteral("tblCategory: گروه %1 «%2» نوشته نشد: %3").arg(it.key()).arg(it.value(), refused);
    }

    // When tblFieldName has no row, nothing is deleted, and the titles the new book got from Fill
    // stay.
    if (const std::optional<QList<FieldDefinition>> fields = access.Fields()) {
        book->Run(QStringLiteral("DELETE FROM tblFieldName"));
        QVariantList values;
        for (const FieldDefinition& field : *fields)
            values << field.Title << field.Align << field.Active;
        const QString refused = book->Prepare(fieldsInsert())->Step(values);
        if (!refused.isEmpty())
            problems << QStringLiteral("tblFieldName: عنوان فيلدها نوشته نشد: %1").arg(refused);
    } else {
        problems << QStringLiteral("tblFieldName: رديفي ندارد؛ عنوان فيلدهاي دفترچه جديد به کار رفت.");
    }

    std::unique_ptr<Statement> insert = book->Prepare(contactInsert());
    ImportedContact contact;
    while (access.NextContact(contact)) {
        ++counts.Read;
        // ID 0 means NextContact could not read the ID; the row counts as read but is never
        // written, so it ends up in Refused.
        if (contact.ID == 0) {
            problems << QStringLiteral("%1: %2؛ اين مخاطب منتقل نشد.").arg(contact.Where, contact.Problem);
        } else {
            QVariantList values{contact.ID, contact.Name};
            for (const QString& field : contact.Fields)
                values << field;
            // A contact without a CatID is stored with a null.
            values << contact.Description << (contact.CatID ? QVariant(*contact.CatID) : QVariant());
            const QString refused = insert->Step(values);
            if (refused.isEmpty()) {
                ++counts.Written;
                if (!contact.Problem.isEmpty())
                    problems << QStringLiteral("%1 (%2): %3.").arg(contact.Where, contact.Name, contact.Problem);
            } else {
                problems << QStringLiteral("%1 (%2): نوشته نشد: %3").arg(contact.Where, contact.Name, refused);
            }
        }
        if (Report && counts.Read % ProgressEvery == 0)
            Report(counts.Read, total);
    }
    // Reading stops early when the reader process dies or stops answering; the shortfall is
    // reported.
    if (counts.Read < total)
        problems << QStringLiteral("tblPhones: %1 رديف از %2 رديفي که فايل نام مي برد خوانده نشد؛ فايل آسيب ديده است.")
                        .arg(total - counts.Read)
                        .arg(total);
    // With total 1000, 900 read and 880 written, Refused is 120: 20 refused and 100 never read;
    // with 1005 read and 1000 written it is 5.
    counts.Refused = std::max(total, counts.Read) - counts.Written;
    // Both statements are released before COMMIT and the close in Commit, so no prepared statement
    // outlives the connection.
    category.reset();
    insert.reset();
    book->Run(QStringLiteral("COMMIT"));
    book->Commit();
    // The report is written after the book is in place, so a failure to write it leaves the new
    // book committed.
    counts.ReportPath = ReportPathFor(BookPath);
    writeReport(counts.ReportPath, QFileInfo(MdbPath).absoluteFilePath(), QFileInfo(BookPath).absoluteFilePath(), counts,
                problems);
    // The total is raised to the count read, so the last call always reports completion.
    if (Report)
        Report(counts.Read, std::max(total, counts.Read));
    return counts;
}

} // namespace AccessConversion
