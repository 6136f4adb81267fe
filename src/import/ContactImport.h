#pragma once

#include "formats/csv/ImportedContact.h"
#include "import/BroughtValues.h"
#include "store/book/ImportJob.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>

class Connection;

// Brings contacts from a file into an open phone book: an export file (ours
// or the old program's) or an Access phone book of the old program, told
// apart by their content (KindOf). Each contact is added as the contact
// editor adds one, except for its name: a contact whose name the book holds
// already, or the file gave before, once folded (NameKey: «علي رضايي» and
// «علی‌رضایی» are one), is either skipped or adds what it brings to the
// contact of that name (BroughtValues), as the import is told (Decide). A
// contact without a name is refused. The book gives the
// contacts new IDs. The statements are the import's own, unguarded: the
// import runs as an ImportJob, in one transaction on a connection of its
// own, off the window's thread, and a failure ends it. Categories: an Access
// book's contacts go into the book's category of the same name (made when
// missing); an export file names categories by ID only, so its contacts go
// into the book's category of that ID, or into a category made for it,
// "گروه <ID>", which the user may rename.
namespace ContactImport {

enum class Kind { Access, Export, VCard, Neither, Unreadable };

// What the file at Path is, by its content: an Access phone book, an export
// file, or a vCard file when a card begins in it; a file of none of these
// whose name ends as a vCard file's (an empty or damaged one) is a vCard file
// still, so that its import says it holds no card. Unreadable, with Reason,
// for a path that is missing, no regular file (a FIFO is never waited on) or
// cannot be opened. The import link and the command line both follow it.
Kind KindOf(const QString& Path, QString* Reason = nullptr);

// Whether the name of Path ends as the name of a file of kind Of usually
// does (".vcf" and ".vcard" for a vCard file), in any case.
bool NamedAs(Kind Of, const QString& Path);

// A filter of a file dialog, Name and the usual suffixes of the files of
// Kinds: "vCard (*.vcf *.vcard)". The import link and the vCard import's
// dialog take the suffixes the command line takes.
QString FileFilter(const QString& Name, std::initializer_list<Kind> Kinds);

struct Result
{
    qint64 Read = 0;
    qint64 Added = 0;
    qint64 Refused = 0;
    qint64 Nameless = 0; // of the refused: a contact without a name
    qint64 Merged = 0;   // added to the contact of their name
    // One line for each refused contact or line, for each contact added with
    // a change, and for each added to the contact of its name (what it
    // added), naming it by its line or row and its name.
    QStringList Refusals;
};

using Progress = ImportJob::Progress;

// What becomes of a contact whose name the book holds already.
enum class OnDuplicate { Skip, Merge };
// Asked on the import's thread at each such contact: Name is the contact's,
// Existing the book's contact's. No decider skips every one.
using Decide = std::function<OnDuplicate(const QString& Name, const QString& Existing)>;

// Fails with DataErrors::NotImportable for a file that is neither an Access
// phone book nor an export file (a vCard file has an import of its own), and
// changes nothing then.
Result ImportFile(const QString& Path, Connection& Xcon, const Progress& Report = {}, const Decide& Decider = {});

// Adds contacts one by one to the book on Xcon. CategoryNames: the source's
// category names by ID, when it has them.
class Adder
{
public:
    // The book's names are read once, here.
    Adder(Connection& Xcon, Decide Decider, QHash<qint64, QString> CategoryNames = {});
    // True when the contact was added as a new one; a contact of a name the
    // book holds already, also one an earlier contact of the source gave, is
    // skipped or merged as the decider says. Brings: its values for a
    // merge; when empty, those of its fields and description.
    bool Add(const ImportedContact& Contact, const QList<BroughtValues::Value>& Brings = {});
    // A line or row that never became a contact.
    void Refuse(const QString& Why);
    const Result& Outcome() const { return result_; }

private:
    qint64 categoryFor(qint64 sourceId);
    // The book's contact whose name is Name's once folded (Key), by its ID
    // and name (of this very name where the book has one); none when there
    // is none.
    struct Holder
    {
        qint64 ID = 0;
        QString Name;
    };
    std::optional<Holder> holderOf(const std::string& key, const QString& name) const;
    // Skips or merges Contact, whose name Holder bears; the reason it was not
    // added, empty when it was merged.
    QString duplicate(const ImportedContact& contact, const Holder& holder, const QList<BroughtValues::Value>& brings,
                      const QString& who);
    const QList<FieldDefinition>& fields();

    Connection& xcon_;
    Decide decide_;
    std::unordered_map<std::string, qint64> names_; // NameKey to the first contact of the key
    QList<FieldDefinition> fields_;
    QHash<qint64, QString> sourceNames_;
    QHash<qint64, QString> bookCategories_; // the book's categories, ID to name
    QHash<qint64, qint64> chosen_;          // source category ID to the book's
    Result result_;
};

} // namespace ContactImport
