/*
 * Chooses a file, routes it by the kind its content shows, and runs every non-vCard import through
 * RunImport, with a DuplicateQuestion deciding duplicates. The job's body writes the import's
 * Result into outcome, which is read only after RunImport returns true; its counts and report path
 * then go to TellImportResult.
 */
#include "ui/import/ImportContacts.h"

#include "base/Failure.h"
#include "formats/access/AccessBook.h"
#include "import/ContactImport.h"
#include "import/ImportReport.h"
#include "store/book/ImportJob.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/import/DuplicateQuestion.h"
#include "ui/import/ImportProgress.h"
#include "ui/vcard/VCardContacts.h"

#include <QDir>

namespace {

const QString Title = QStringLiteral("وارد کردن مخاطبين");

// The open dialog's choice, empty when cancelled. The files' content tells
// their kind, so a file of any name may be chosen.
QString chooseFile(QWidget* parent)
{
    using ContactImport::FileFilter;
    using ContactImport::Kind;
    return FileDialog::Ask(
               parent,
               {.Title = Title,
                .Filters = {FileFilter(QStringLiteral("همه فايل هاي قابل ورود"),
                                       {Kind::Export, Kind::Access, Kind::VCard}),
                            FileFilter(QStringLiteral("فايل صادر شده"), {Kind::Export}),
                            FileFilter(QStringLiteral("دفترچه تلفن نسخه قبلي - Access"), {Kind::Access}),
                            FileFilter(QStringLiteral("vCard"), {Kind::VCard}), QStringLiteral("همه فايل ها (*)")}})
        .Path;
}

} // namespace

bool ImportContacts(QWidget* parent, const QString& Category, Connection& Xcon)
{
    const QString path = chooseFile(parent);
    if (path.isEmpty())
        return false;
    const ContactImport::Kind kind = ContactImport::KindOf(path);
    if (kind == ContactImport::Kind::VCard) {
        // The vCard import has its own windows, so true is returned whatever it did.
        VCardContacts::ImportFile(parent, path, Category, Xcon);
        return true;
    }
    if (kind == ContactImport::Kind::Neither || kind == ContactImport::Kind::Unreadable) {
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("فايل انتخاب شده قابل خواندن نيست.")));
        return false;
    }
    ContactImport::Result outcome;
    DuplicateQuestion question;
    // The lambda uses job and question by reference; both live on this stack frame while RunImport
    // runs it, and it takes a new decider each time it runs.
    ImportJob job(Xcon, [&](Connection& book, const ImportJob::Progress& report) {
        outcome = ContactImport::ImportFile(path, book, report, question.Decider(job));
    });
    try {
        // False means the import was cancelled or the book is read-only, so nothing is counted or
        // reported.
        if (!RunImport(job, parent, Xcon))
            return false;
    } catch (const Failure& failure) {
        // An Access file that is not a phone book of the old program, or is
        // damaged, is told as such.
        const std::optional<QString> refusal = kind == ContactImport::Kind::Access
            ? AccessBook::Refusal(failure, QDir::toNativeSeparators(path))
            : std::nullopt;
        // Only a failure that AccessBook turns into a refusal is shown here; any other failure
        // propagates to the caller.
        if (!refusal)
            throw;
        MsgBox::Show(MsgBox::Refusal(*refusal));
        return false;
    }
    // The report button appears only when Write returns a non-empty path.
    TellImportResult(ImportCounts(outcome.Added, outcome.Merged, outcome.Refused),
                     ImportReport::Write(path, Xcon, outcome));
    return true;
}
