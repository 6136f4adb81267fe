/*
 * Carries out the command line's vCard import and export. Handles decides from the first two
 * arguments whether the action is a vCard one. Run parses the options into a Request, opens the
 * phone book they name and passes it to importFile or exportFile, turning a Failure into the
 * refused status. The import reads every card of the file first, settles the category, writes
 * under an ImportJob and prints its counts. The export writes one category, or all, through
 * VCardExport.
 */
#include "app/VCardCommandLine.h"

#include "app/CommandLine.h"

#include "base/Failure.h"
#include "base/RegularFile.h"
#include "formats/csv/ContactExport.h"
#include "formats/vcard/VCardExport.h"
#include "formats/vcard/VCardReader.h"
#include "import/ContactImport.h"
#include "import/ImportReport.h"
#include "import/VCardImport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/ImportJob.h"

#include <QFile>
#include <QHash>

#include <cstdio>
#include <optional>

namespace VCardCommandLine {

namespace {

using CommandLine::Done;
using CommandLine::Misused;
using CommandLine::Refused;
using CommandLine::Say;

// What parse makes of the arguments: the action and the file are the first two, the rest are
// options.
struct Request
{
    QString action; // "--import" or "--export"
    QString file;
    QHash<QString, QString> given; // the options
    QString category;
    ContactImport::OnDuplicate onDuplicate = ContactImport::OnDuplicate::Skip;
};

std::optional<Request> parse(const QStringList& arguments)
{
    const bool import = arguments.value(0) == QLatin1String("--import");
    // Each action accepts its own options, and only the export has the flag --vcard-4. When
    // CommandLine::Options gives nothing, parse gives nothing and Run prints the usage.
    const std::optional<QHash<QString, QString>> given = CommandLine::Options(
        arguments,
        import ? QStringList{QStringLiteral("--into"), QStringLiteral("--category"), QStringLiteral("--on-duplicate")}
               : QStringList{QStringLiteral("--from"), QStringLiteral("--category")},
        import ? QStringList() : QStringList{QStringLiteral("--vcard-4")});
    if (!given)
        return std::nullopt;
    const std::optional<ContactImport::OnDuplicate> onDuplicate = CommandLine::OnDuplicate(*given);
    if (!onDuplicate)
        return std::nullopt;
    // value() gives an empty string past the list's end, so a missing file name becomes empty here
    // rather than failing.
    return Request{arguments.value(0), arguments.value(1), *given, given->value(QStringLiteral("--category")),
                   *onDuplicate};
}

// The rows it reads are let go at once: no read of this connection may stand
// in the way of the import's commit on its own.
bool hasCategory(const QString& category, Connection& book)
{
    Recordset found;
    return ClsDataBase().CheckFoundCategory(category, found, book);
}

QString firstCategory(Connection& book)
{
    Recordset rows;
    ClsDataBase().GetAllCats(rows, book);
    // Empty when the book has no category or the rows cannot be read; importFile then refuses.
    return rows.IsOpen() && !rows.EOF() ? rows.Fields(Schema::CatName).toString() : QString();
}

int importFile(const Request& request, Connection& book)
{
    QFile file;
    QString reason;
    if (!RegularFile::Open(file, request.file, reason)) {
        Say(stderr, QStringLiteral("phonebook: cannot read \"%1\": %2").arg(request.file, reason));
        return Refused;
    }
    VCardReader reader(file);
    const VCardImport import(reader);
    // Each refusal the reading produced is printed; refusals alone do not stop the import.
    for (const QString& refusal : import.Refused())
        Say(stderr, refusal);
    // A file with no card in it (not a vCard at all) is not an import done.
    if (import.Contacts().isEmpty()) {
        Say(stderr,
            QStringLiteral("phonebook: no contacts were found in \"%1\"; nothing was imported.").arg(request.file));
        return Refused;
    }
    // Without --category, the contacts go to the first row GetAllCats gives.
    const QString category = request.category.isEmpty() ? firstCategory(book) : request.category;
    // An empty category skips the lookup and is refused at once, printed as "".
    if (category.isEmpty() || !hasCategory(category, book)) {
        Say(stderr, QStringLiteral("phonebook: the phone book has no category \"%1\"").arg(category));
        return Refused;
    }
    const qint64 catId = ClsDataBase().GetCatID(category, book);
    // The mapping the import's window proposes, inactive fields included.
    const VCardImport::Mapping mapping = VCardImport::DefaultMapping(import.Sources(), FieldDefinitions::Read(book));
    // All or nothing: a book that cannot be changed is refused, and an
    // import interrupted leaves the book as it was.
    VCardImport::Outcome outcome;
    // The job hands the work a connection and a progress report, and outcome, captured by
    // reference, is filled there. Every duplicate name gets the same answer, request.onDuplicate,
    // whatever the two names are.
    ImportJob job(book, [&](Connection& into, const ImportJob::Progress& report) {
        outcome = import.Write(catId, mapping, into, report,
                               [&request](const QString&, const QString&) { return request.onDuplicate; });
    });
    job.Run();
    // For example, 3 added to "Work", 1 refused, 0 nameless, 2 pictures skipped and 1 merged
    // prints the four counts followed by ", 1 added to a contact of the same name". With no merge,
    // that tail is left out.
    Say(stdout,
        QStringLiteral(
            "%1 contacts added to \"%2\", %3 refused (the name is in the phone book already, or a text holds a NUL), "
            "%4 without a name, %5 pictures skipped")
                .arg(outcome.Added)
                .arg(category)
                .arg(outcome.Refused)
                .arg(outcome.Nameless)
                .arg(import.SkippedPictures())
            + (outcome.Merged > 0 ? QStringLiteral(", %1 added to a contact of the same name").arg(outcome.Merged)
                                  : QString()));
    if (!outcome.Activated.isEmpty())
        Say(stdout, QStringLiteral("fields made active: \"%1\"").arg(outcome.Activated.join(QStringLiteral("\", \""))));
    // The report's path is printed only when ImportReport::Write gives one.
    if (const QString report = ImportReport::Write(request.file, book, outcome.Report); !report.isEmpty())
        Say(stdout, QStringLiteral("report in %1").arg(report));
    // Done stands even when some cards were refused or had no name.
    return Done;
}

int exportFile(const Request& request, Connection& book)
{
    // No --category means every contact, marked by ContactExport::AllCategories, which needs no
    // lookup.
    const QString category = request.category.isEmpty() ? ContactExport::AllCategories : request.category;
    Recordset found;
    if (category != ContactExport::AllCategories && !ClsDataBase().CheckFoundCategory(category, found, book)) {
        Say(stderr, QStringLiteral("phonebook: the phone book has no category \"%1\"").arg(category));
        return Refused;
    }
    // Version 3.0 unless --vcard-4 was given; the returned count is the number of contacts
    // written.
    const int written = VCardExport::WriteCategory(
        request.file, category,
        request.given.contains(QStringLiteral("--vcard-4")) ? VCardWriter::Version::V40 : VCardWriter::Version::V30,
        book);
    Say(stdout, QStringLiteral("%1 contacts written to \"%2\"").arg(written).arg(request.file));
    return Done;
}

} // namespace

// The import looks at what the file holds, the export only at the name it will be given; a missing
// file argument is an empty string.
bool Handles(const QStringList& Arguments)
{
    const QString action = Arguments.value(0);
    // A file to import is told as the import link tells it.
    if (action == QLatin1String("--import"))
        return ContactImport::KindOf(Arguments.value(1)) == ContactImport::Kind::VCard;
    return action == QLatin1String("--export")
        && ContactImport::NamedAs(ContactImport::Kind::VCard, Arguments.value(1));
}

int Run(const QStringList& Arguments)
{
    const std::optional<Request> request = parse(Arguments);
    // Options that cannot be parsed print both forms of the usage and give the misused status.
    if (!request) {
        Say(stderr,
            QStringLiteral("usage: phonebook --import FILE.vcf [--into BOOK.db] [--category NAME] "
                           "[--on-duplicate skip|merge]\n"
                           "       phonebook --export FILE.vcf [--from BOOK.db] [--category NAME] [--vcard-4]"));
        return Misused;
    }
    try {
        Connection book;
        // The book is the one --into or --from names, as CommandLine::BookText reads them.
        book.Open(CommandLine::BookText(request->given));
        return request->action == QLatin1String("--import") ? importFile(*request, book) : exportFile(*request, book);
    } catch (const Failure& failure) {
        Say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

} // namespace VCardCommandLine
