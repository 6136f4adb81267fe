/*
 * Tells an Access book, an export file and a vCard apart by the first 4096 bytes of a file, and
 * imports the first two into an open phone book through Adder. ImportFile streams contacts from
 * the matching reader into Adder::Add. Add checks each contact for a problem, a name, a category
 * and text the book refuses, then looks up its folded name. A name the book already holds goes to
 * duplicate, which skips the contact or merges it through BroughtValues; any other contact is
 * inserted into the category that categoryFor picks. Adder keeps the folded names it read at
 * construction plus those it adds, the category mapping it has made, and the running Result, so
 * one Adder should see all the contacts of one file.
 */
#include "import/ContactImport.h"

#include "base/Failure.h"
#include "base/RegularFile.h"
#include "formats/access/AccessBook.h"
#include "formats/csv/ExportFileReader.h"
#include "formats/vcard/VCardReader.h"
#include "store/book/Connection.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/Recordset.h"
#include "store/book/Statement.h"
#include "store/engine/DataErrors.h"
#include "text/NameKey.h"

#include <QFile>

namespace ContactImport {

namespace {

// Progress is reported after every 200 contacts and once more at the end.
constexpr qint64 ProgressEvery = 200;

const QString NameTakenText = QStringLiteral("اين نام در ليست وجود دارد");

// The texts of a contact the phone book would keep.
QVariantList valuesOf(const ImportedContact& contact)
{
    // These are the texts RefusedText checks before a contact may be added.
    QVariantList values{contact.Name, contact.Description};
    for (const QString& field : contact.Fields)
        values << field;
    return values;
}

// A name as it stands in a refusal, on one line: a control character (a line
// break of a quoted name, a NUL) is shown by its picture, U+2400 and on.
QString oneLine(QString text)
{
    // A line feed (0x0A), for example, becomes U+240A and DEL becomes U+2421, so each refusal
    // stays a single line.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(c.unicode() == 0x7F ? 0x2421 : 0x2400 + c.unicode());
    return text;
}

// The columns of a contact's fields, in field order.
QList<Sql> fieldColumns()
{
    QList<Sql> columns;
    for (int n = 1; n <= Schema::FieldCount; ++n)
        columns << Schema::Field(n);
    return columns;
}

// Adds Person to category CatID; its new ID, or 0 when the book's unique
// names refused it (a name another desk saved meanwhile).
qint64 addContact(qint64 CatID, const Contact& Person, Connection& Xcon)
{
    // The columns and the values are built in the same order (name, description, category, then
    // fields 1 to FieldCount), so each ? binds to its own column.
    const QList<Sql> columns = QList<Sql>{Schema::Name, Schema::Description, Schema::CatID} + fieldColumns();
    QVariantList values{Person.Name, Person.Description, CatID};
    for (const QString& field : Person.Fields)
        values << field;
    // ON CONFLICT DO NOTHING turns a unique-name clash into zero affected rows instead of an
    // error. That is how a name saved elsewhere after the Adder read the names is caught.
    Xcon.Insert("INSERT INTO tblPhones (" + Sql::Join(columns, ",") + ") VALUES("
                    + Sql::Join(QList<Sql>(values.size(), "?"), ",") + ") ON CONFLICT DO NOTHING RETURNING ID",
                values);
    if (Xcon.RowsAffected() == 0)
        return 0;
    const qint64 id = Xcon.LastInsertID();
    Xcon.NoteContactChange(id);
    return id;
}

// The contact of ID as the book holds it; its ID 0 when it is gone.
Contact readContact(qint64 ID, const Connection& Xcon)
{
    Recordset records;
    records.Open("select * from tblPhones where ID = ?", Xcon, {ID});
    Contact person;
    // A missing row leaves person.ID at 0, which duplicate takes as the contact being gone.
    if (records.EOF())
        return person;
    person.ID = ID;
    person.Name = records.Fields(Schema::Name).toString();
    person.Description = records.Fields(Schema::Description).toString();
    for (int n = 1; n <= Schema::FieldCount; ++n)
        person.Fields[size_t(n - 1)] = records.Fields(Schema::Field(n)).toString();
    return person;
}

// Writes Person's fields and description over its row.
void updateContact(const Contact& Person, Connection& Xcon)
{
    // The values run description, fields, then ID. Joining the columns with " = ?, " and adding a
    // final " = ?" gives "Description = ?, F1 = ?, ..., Fn = ? WHERE ID = ?". The name is never
    // rewritten.
    QVariantList values{Person.Description};
    for (const QString& field : Person.Fields)
        values << field;
    values << Person.ID;
    Xcon.Execute("UPDATE tblPhones SET " + Sql::Join(QList<Sql>{Schema::Description} + fieldColumns(), " = ?, ")
                     + " = ? WHERE ID = ?",
                 values);
    Xcon.NoteContactChange(Person.ID);
}

// The suffixes (without a dot) a file of kind Of usually has.
QStringList suffixes(Kind Of)
{
    // Neither and Unreadable have no suffixes, so NamedAs is false for them and FileFilter adds no
    // pattern for them.
    switch (Of) {
    case Kind::Access: return {QStringLiteral("mdb")};
    case Kind::Export: return {QStringLiteral("txt"), QStringLiteral("csv")};
    case Kind::VCard: return {QStringLiteral("vcf"), QStringLiteral("vcard")};
    case Kind::Neither:
    case Kind::Unreadable: break;
    }
    return {};
}

} // namespace

Kind KindOf(const QString& Path, QString* Reason)
{
    QFile file;
    QString reason;
    if (!RegularFile::Open(file, Path, reason)) {
        if (Reason)
            *Reason = reason;
        // Reason is filled only when the caller passes one.
        return Kind::Unreadable;
    }
    // Only the first 4096 bytes are tested, or fewer for a shorter file.
    const QByteArray head = file.read(4096);
    // The tests run Access, then export, then vCard, and the first one that matches decides.
    if (AccessBook::IsAccessFile(head))
        return Kind::Access;
    if (ExportFileReader::IsExportFile(head))
        return Kind::Export;
    // The vCard reader passes over what stands before a card and keeps a card
    // the head ends inside.
    if (!VCardReader::Read(head).Cards.isEmpty())
        return Kind::VCard;
    // A file of none of these kinds still counts as vCard when its name ends in .vcf or .vcard.
    return NamedAs(Kind::VCard, Path) ? Kind::VCard : Kind::Neither;
}

bool NamedAs(Kind Of, const QString& Path)
{
    for (const QString& suffix : suffixes(Of))
        if (Path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

QString FileFilter(const QString& Name, std::initializer_list<Kind> Kinds)
{
    QStringList patterns;
    for (const Kind kind : Kinds)
        for (const QString& suffix : suffixes(kind))
            patterns << QStringLiteral("*.") + suffix;
    // Kinds {Export}, for example, give "Name (*.txt *.csv)".
    return QStringLiteral("%1 (%2)").arg(Name, patterns.join(QLatin1Char(' ')));
}

Adder::Adder(Connection& Xcon, Decide Decider, QHash<qint64, QString> CategoryNames)
    : xcon_(Xcon), decide_(std::move(Decider)), sourceNames_(std::move(CategoryNames))
{
    Recordset records;
    // Every category of the book is kept, so categoryFor can reuse an export file's category ID
    // without a query.
    for (records.Open("select ID, CatName from tblCategory", xcon_); !records.EOF(); records.MoveNext())
        bookCategories_.insert(records.Fields(Schema::ID).toLongLong(), records.Fields(Schema::CatName).toString());
    Recordset names;
    // Rows come in ID order and try_emplace keeps the first one, so each folded name maps to its
    // lowest ID. A name whose key is empty is never entered.
    names.Open("select ID, Name from tblPhones order by ID", xcon_);
    const int id = names.ColumnIndex(Schema::ID);
    const int name = names.ColumnIndex(Schema::Name);
    for (; !names.EOF(); names.MoveNext())
        if (std::string key = NameKey::Of(names.Value(name).toString()); !key.empty())
            names_.try_emplace(std::move(key), names.Value(id).toLongLong());
}

std::optional<Adder::Holder> Adder::holderOf(const std::string& key, const QString& name) const
{
    // The in-memory key decides whether any holder exists at all; the book is queried only when
    // the key is known.
    const auto found = names_.find(key);
    if (found == names_.end())
        return std::nullopt;
    Recordset records;
    // A contact of exactly this name is preferred, so the merge goes to it rather than to another
    // spelling of the same key.
    records.Open("select ID from tblPhones where Name = ?", xcon_, {name});
    if (!records.EOF())
        return Holder{records.Fields(Schema::ID).toLongLong(), name};
    // Otherwise the first contact of the key is read again by ID for its current name; if that row
    // is gone, there is no holder and the contact is added as new.
    records.Open("select Name from tblPhones where ID = ?", xcon_, {found->second});
    if (records.EOF())
        return std::nullopt; // gone meanwhile
    return Holder{found->second, records.Fields(Schema::Name).toString()};
}

const QList<FieldDefinition>& Adder::fields()
{
    // The field definitions are read only once something needs them, then kept.
    if (fields_.isEmpty())
        fields_ = FieldDefinitions::Read(xcon_);
    return fields_;
}

QString Adder::duplicate(const ImportedContact& contact, const Holder& holder, const QList<BroughtValues::Value>& brings,
                         const QString& who)
{
    // Without a decider, or when it says Skip, the contact is refused. The holder's name appears
    // in the reason only when it differs from the contact's.
    if (!decide_ || decide_(contact.Name, holder.Name) == OnDuplicate::Skip)
        return holder.Name == contact.Name ? NameTakenText
                                           : QStringLiteral("نام «%1» در ليست وجود دارد").arg(oneLine(holder.Name));
    Contact person = readContact(holder.ID, xcon_);
    if (person.ID == 0)
        return NameTakenText;
    const QStringList added =
        BroughtValues::Add(person, brings.isEmpty() ? BroughtValues::ValuesOf(contact, fields()) : brings, fields());
    // A merge that adds nothing still counts as merged, with a line saying so; the row is written
    // only when something was added.
    if (added.isEmpty()) {
        result_.Refusals << QStringLiteral("%1: همه اطلاعات آن در «%2» بود.").arg(who, oneLine(person.Name));
    } else {
        updateContact(person, xcon_);
        result_.Refusals << QStringLiteral("%1: به «%2» افزوده شد: %3.")
                                .arg(who, oneLine(person.Name), oneLine(added.join(QStringLiteral("، "))));
    }
    ++result_.Merged;
    // An empty reason tells Add that the contact was merged, so it is counted neither as added nor
    // as refused.
    return {};
}

qint64 Adder::categoryFor(qint64 sourceId)
{
    // Each source category is resolved once per import; later contacts reuse the answer.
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
    Recordset records;
    // A category is found by name and made when missing. For example, an export contact of
    // category 7, where the book has no ID 7, goes to a category whose name is built from 7; that
    // category is created the first time and found after that.
    records.Open("select ID from tblCategory where CatName = ?", xcon_, {name});
    qint64 id = 0;
    if (!records.EOF()) {
        id = records.Fields(Schema::ID).toLongLong();
    } else {
        xcon_.Insert("INSERT INTO tblCategory (CatName) VALUES(?) RETURNING ID", {name});
        id = xcon_.LastInsertID();
        bookCategories_.insert(id, name);
    }
    chosen_.insert(sourceId, id);
    return id;
}

bool Adder::Add(const ImportedContact& Contact, const QList<BroughtValues::Value>& Brings)
{
    ++result_.Read;
    const bool nameless = Contact.Name.trimmed().isEmpty();
    const std::string key = NameKey::Of(Contact.Name);
    const QString who = nameless ? Contact.Where : QStringLiteral("%1 (%2)").arg(Contact.Where, oneLine(Contact.Name));
    QString refused;
    // A problem refuses the contact only when its ID is 0; with any other ID the contact is added
    // and the problem reported with it.
    if (Contact.ID == 0 && !Contact.Problem.isEmpty())
        refused = Contact.Problem;
    else if (nameless)
        refused = QStringLiteral("نام ندارد");
    else if (!Contact.CatID)
        refused = QStringLiteral("گروه ندارد");
    else if (const QString kept = RefusedText(valuesOf(Contact)); !kept.isEmpty())
        refused = kept;
    else if (const std::optional<Holder> holder = holderOf(key, Contact.Name)) {
        refused = duplicate(Contact, *holder, Brings, who);
        if (refused.isEmpty())
            return false;
    }
    qint64 id = 0;
    // addContact returns 0 only when the book's unique names refused the row.
    if (refused.isEmpty() && (id = addContact(categoryFor(*Contact.CatID), Contact, xcon_)) == 0)
        refused = NameTakenText;
    if (refused.isEmpty()) {
        // The new contact's key is entered, so a later contact of the same folded name in this
        // file is treated as a duplicate.
        if (!key.empty())
            names_.try_emplace(key, id);
        ++result_.Added;
        if (!Contact.Problem.isEmpty())
            result_.Refusals << QStringLiteral("%1: %2 (افزوده شد).").arg(who, Contact.Problem);
        return true;
    }
    ++result_.Refused;
    // Nameless contacts are also counted among the refused.
    if (nameless)
        ++result_.Nameless;
    result_.Refusals << QStringLiteral("%1: %2.").arg(who, refused);
    return false;
}

void Adder::Refuse(const QString& Why)
{
    ++result_.Refused;
    result_.Refusals << Why;
}

Result ImportFile(const QString& Path, Connection& Xcon, const Progress& Report, const Decide& Decider)
{
    const Kind kind = KindOf(Path);
    // KindOf also recognises vCard files, but they are turned away here, before the book is
    // touched.
    if (kind != Kind::Access && kind != Kind::Export)
        throw Failure(DataErrors::NotImportable,
                      QStringLiteral("\"%1\" is neither an Access phone book nor an export file of the phone book.")
                          .arg(Path));
    if (kind == Kind::Access) {
        AccessBook access(Path);
        QStringList problems;
        const QHash<qint64, QString> categories = access.Categories(problems);
        Adder adder(Xcon, Decider, categories);
        for (const QString& problem : problems)
            adder.Refuse(problem);
        // The total is the count the file itself gives; done falling short of it means NextContact
        // stopped early.
        const qint64 total = access.ContactCount();
        ImportedContact contact;
        qint64 done = 0;
        while (access.NextContact(contact)) {
            adder.Add(contact);
            ++done;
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
    // The file is opened again here, and a failure to open it is reported with its reason.
    QFile file;
    QString reason;
    if (!RegularFile::Open(file, Path, reason))
        throw Failure(DataErrors::FileNotFound, QStringLiteral("The file \"%1\" cannot be read: %2").arg(Path, reason));
    const ExportFileReader::Result read = ExportFileReader::Read(ExportFileReader::Contents(file));
    Adder adder(Xcon, Decider);
    // The reader's refusals go first, so they head the Refusals list.
    for (const QString& line : read.Refused)
        adder.Refuse(line);
    const qint64 total = read.Contacts.size();
    qint64 done = 0;
    for (const ImportedContact& contact : read.Contacts) {
        adder.Add(contact);
        if (Report && ++done % ProgressEvery == 0)
            Report(done, total);
    }
    // The final report shows total of total, whether or not the count is a multiple of 200.
    if (Report)
        Report(total, total);
    return adder.Outcome();
}

} // namespace ContactImport
