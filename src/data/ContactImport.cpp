/*
 * Imports contacts into the phone book from an Access phone book or from an export file, chosen by
 * the file's first 4096 bytes. Each source's contacts pass one by one through an Adder, which
 * refuses the unusable ones, maps source categories to the book's categories, creating them when
 * needed, and counts what was read, added and refused. Report, when given, hears progress every
 * 200 contacts and once at the end.
 */
#include "data/ContactImport.h"

#include "base/Failure.h"
#include "base/RegularFile.h"
#include "data/AccessBook.h"
#include "data/ClsDataBase.h"
#include "data/DataErrors.h"
#include "data/ExportFileReader.h"

#include <QFile>

namespace ContactImport {

namespace {

constexpr qint64 ProgressEvery = 200;

const QString NameTaken = QStringLiteral("اين نام در ليست وجود دارد");

} // namespace

// A path that cannot be opened as a regular file, or whose head matches neither format, reads as
// Neither; the Access test runs first.
Kind KindOf(const QString& Path)
{
    QFile file;
    QString reason;
    if (!RegularFile::Open(file, Path, reason))
        return Kind::Neither;
    const QByteArray head = file.read(4096);
    if (AccessBook::IsAccessFile(head))
        return Kind::Access;
    if (ExportFileReader::IsExportFile(head))
        return Kind::Export;
    return Kind::Neither;
}

// The book's current categories, by ID, let an export file's category IDs be kept when the book
// already has them.
Adder::Adder(Connection& Xcon, QHash<qint64, QString> CategoryNames)
    : xcon_(Xcon), sourceNames_(std::move(CategoryNames))
{
    ClsDataBase data;
    Recordset records;
    data.GetAllCats(records, xcon_);
    while (records.IsOpen() && !records.EOF()) {
        bookCategories_.insert(records.Fields(Schema::ID).toLongLong(), records.Fields(Schema::CatName).toString());
        records.MoveNext();
    }
}

// Each source ID is settled once and remembered in chosen_. Without source names, an ID the book
// has is kept as it is; otherwise a category name is used, taken from the source or built from the
// ID, and added to the book if missing. For example, ID 7 with no name and not in the book gives a
// new category whose ID is then reused for every later 7.
qint64 Adder::categoryFor(qint64 sourceId)
{
    if (const auto found = chosen_.constFind(sourceId); found != chosen_.cend())
        return *found;
    QString name;
    if (sourceNames_.contains(sourceId)) {
        name = sourceNames_.value(sourceId);
    } else if (sourceNames_.isEmpty() && bookCategories_.contains(sourceId)) {
        chosen_.insert(sourceId, sourceId);
        return sourceId;
    } else {
        name = QStringLiteral("گروه %1").arg(sourceId);
    }
    ClsDataBase data;
    Recordset records;
    if (!data.CheckFoundCategory(name, records, xcon_)) {
        data.AddCategory(name, xcon_);
        bookCategories_.insert(data.GetCatID(name, xcon_), name);
    }
    const qint64 id = data.GetCatID(name, xcon_);
    chosen_.insert(sourceId, id);
    return id;
}

// Refusal reasons are tried in order: a problem with no ID, an empty name, no category, a name
// already in the book. A contact with a problem that is still added gets a note in Refusals but
// counts as Added.
void Adder::Add(const ImportedContact& Contact)
{
    ++result_.Read;
    const QString who = QStringLiteral("%1 (%2)").arg(Contact.Where, Contact.Name);
    QString refused;
    ClsDataBase data;
    Recordset records;
    if (Contact.ID == 0 && !Contact.Problem.isEmpty())
        refused = Contact.Problem;
    else if (Contact.Name.trimmed().isEmpty())
        refused = QStringLiteral("نام ندارد");
    else if (!Contact.CatID)
        refused = QStringLiteral("گروه ندارد");
    else if (data.CheckFoundName(Contact.Name, records, xcon_))
        refused = NameTaken;
    if (refused.isEmpty()) {
        FieldValues fields;
        for (int n = 1; n <= Schema::FieldCount; ++n)
            fields << qMakePair(n, Contact.Fields[size_t(n - 1)]);
        // AddContact failing is counted as the name being taken.
        if (!data.AddContact(categoryFor(*Contact.CatID), Contact.Name, Contact.Description, fields, xcon_))
            refused = NameTaken;
    }
    if (refused.isEmpty()) {
        ++result_.Added;
        if (!Contact.Problem.isEmpty())
            result_.Refusals << QStringLiteral("%1: %2 (افزوده شد).").arg(who, Contact.Problem);
        return;
    }
    ++result_.Refused;
    result_.Refusals << QStringLiteral("%1: %2.").arg(who, refused);
}

void Adder::Refuse(const QString& Why)
{
    ++result_.Refused;
    result_.Refusals << Why;
}

Result ImportFile(const QString& Path, Connection& Xcon, const Progress& Report)
{
    const Kind kind = KindOf(Path);
    if (kind == Kind::Neither)
        throw Failure(DataErrors::NotImportable,
                      QStringLiteral("\"%1\" is neither an Access phone book nor an export file of the phone book.")
                          .arg(Path));
    if (kind == Kind::Access) {
        AccessBook access(Path);
        QStringList problems;
        const QHash<qint64, QString> categories = access.Categories(problems);
        Adder adder(Xcon, categories);
        for (const QString& problem : problems)
            adder.Refuse(problem);
        // The count the file names lets rows that could not be read be reported: 1000 named and
        // 990 read gives one refusal for 10 of 1000.
        const qint64 total = access.ContactCount();
        ImportedContact contact;
        qint64 done = 0;
        while (access.NextContact(contact)) {
            adder.Add(contact);
            ++done;
            // With 1000 contacts, Report hears 200, 400 up to 1000, and hears 1000 once more after
            // the loop.
            if (Report && done % ProgressEvery == 0)
                Report(done, total);
        }
        if (done < total)
            adder.Refuse(QStringLiteral("tblPhones: %1 رديف از %2 رديفي که فايل نام مي برد خوانده نشد؛ فايل آسيب ديده "
                                        "است.")
                             .arg(total - done)
                             .arg(total));
        if (Report)
            Report(done, total);
        return adder.Outcome();
    }
    QFile file;
    QString reason;
    if (!RegularFile::Open(file, Path, reason))
        throw Failure(DataErrors::FileNotFound, QStringLiteral("The file \"%1\" cannot be read: %2").arg(Path, reason));
    // An export file is read whole and split into contacts and refused lines before anything is
    // added.
    const ExportFileReader::Result read = ExportFileReader::Read(ExportFileReader::Contents(file));
    Adder adder(Xcon);
    for (const QString& line : read.Refused)
        adder.Refuse(line);
    const qint64 total = read.Contacts.size();
    qint64 done = 0;
    for (const ImportedContact& contact : read.Contacts) {
        adder.Add(contact);
        if (Report && ++done % ProgressEvery == 0)
            Report(done, total);
    }
    if (Report)
        Report(total, total);
    return adder.Outcome();
}

} // namespace ContactImport
