/*
 * Handles the main window's vCard menu: importing a file, exporting the current category, and
 * exporting the selected contact. An import opens and parses the file, asks FrmVCardImport for the
 * mapping and category, writes through an ImportJob, and then reports the counts. An export asks
 * for a save path and takes the vCard version from the chosen filter. dialogAnswer is one
 * process-wide hook set by SetDialogAnswer. When it is set, it decides the mapping dialog's result
 * in place of running the dialog modally.
 */
#include "ui/vcard/VCardContacts.h"

#include "base/RegularFile.h"
#include "errors/Guard.h"
#include "formats/csv/ContactExport.h"
#include "formats/vcard/VCardExport.h"
#include "formats/vcard/VCardReader.h"
#include "import/ContactImport.h"
#include "import/ImportReport.h"
#include "import/VCardImport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/ImportJob.h"
#include "store/book/PhoneBook.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/import/DuplicateQuestion.h"
#include "ui/import/ImportProgress.h"
#include "ui/vcard/FrmVCardImport.h"

#include <QDir>
#include <QFile>
#include <QMenu>

namespace {

const QString Module = QStringLiteral("FrmMain");
const QString Filter3 = QStringLiteral("vCard 3.0 (*.vcf)");
const QString Filter4 = QStringLiteral("vCard 4.0 (*.vcf)");
const QString SelectedGone = QStringLiteral("مخاطب انتخاب شده در اين فاصله حذف شده است و فايلي نوشته نشد.");

// A function-local static, made on first use and empty until SetDialogAnswer assigns it.
VCardContacts::DialogAnswer& dialogAnswer()
{
    static VCardContacts::DialogAnswer current;
    return current;
}

// The open dialog's choice, empty when cancelled.
QString chooseFileToRead(QWidget* parent)
{
    return FileDialog::Ask(
               parent,
               {.Title = QStringLiteral("فايل vCard"),
                .Filters = {ContactImport::FileFilter(QStringLiteral("vCard"), {ContactImport::Kind::VCard}),
                            QStringLiteral("همه فايل ها (*)")}})
        .Path;
}

// Category names come in recordset order. A recordset that is not open yields an empty list, and
// then ImportFile returns after the dialog.
QStringList categories(Connection& xcon)
{
    QStringList names;
    Recordset rows;
    ClsDataBase().GetAllCats(rows, xcon);
    for (; rows.IsOpen() && !rows.EOF(); rows.MoveNext())
        names << rows.Fields(Schema::CatName).toString();
    return names;
}

QString outcomeText(const VCardImport::Outcome& outcome)
{
    // The counts come first; each further line is added only when it applies, e.g. Nameless 2 adds
    // a line starting "2 مخاطب".
    QString text = ImportCounts(outcome.Added, outcome.Merged, outcome.Refused);
    if (outcome.Nameless > 0)
        text += QStringLiteral("\n%1 مخاطب نام نداشت و اضافه نشد.").arg(outcome.Nameless);
    if (!outcome.Activated.isEmpty())
        text += QStringLiteral("\nاين فيلدها فعال شدند: «%1».").arg(outcome.Activated.join(QStringLiteral("»، «")));
    return text;
}

} // namespace

void VCardContacts::SetDialogAnswer(DialogAnswer answer)
{
    // Applies to every later import; assigning an empty answer brings back the modal dialog.
    dialogAnswer() = std::move(answer);
}

void VCardContacts::ShowMenu(QWidget* Anchor, const QString& Category, qint64 SelectedID, PhoneBook& Book)
{
    auto* menu = new QMenu(Anchor);
    menu->setObjectName(QStringLiteral("MnuVCard"));
    menu->setAccessibleName(QStringLiteral("vCard"));
    // The menu is owned by the anchor and deleted when it closes, so each call builds a fresh
    // menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* window = Anchor->window();
    QAction* import = menu->addAction(QStringLiteral("وارد کردن از فايل vCard..."));
    // The title names the category unless the whole book is shown.
    QAction* exportAll = menu->addAction(Category == ContactExport::AllCategories
                                             ? QStringLiteral("صادر کردن همه مخاطبين به vCard...")
                                             : QStringLiteral("صادر کردن مخاطبين دسته «%1» به vCard...").arg(Category));
    QAction* exportOne = menu->addAction(QStringLiteral("صادر کردن مخاطب انتخاب شده به vCard..."));
    // 0 means no selected contact here, with the same meaning in Export.
    exportOne->setEnabled(SelectedID != 0);
    // Nothing comes into a phone book that cannot be changed.
    import->setEnabled(!Book.Xcon().ReadOnly());
    import->setToolTip(Book.Xcon().ReadOnlyReason());
    import->setObjectName(QStringLiteral("MnuVCardImport"));
    exportAll->setObjectName(QStringLiteral("MnuVCardExport"));
    exportOne->setObjectName(QStringLiteral("MnuVCardExportContact"));
    // Book is captured by reference and Xcon() is called when the action fires, so the handler
    // uses whatever connection the book has at that moment. With window as the context, the
    // connection is dropped if the window is destroyed.
    QObject::connect(import, &QAction::triggered, window, [window, Category, &Book] {
        Guard g(Module, QStringLiteral("MnuVCardImport_Click(Sub)"));
        g(8, [&] { Import(window, Category, Book.Xcon()); });
    });
    QObject::connect(exportAll, &QAction::triggered, window, [window, Category, &Book] {
        Guard g(Module, QStringLiteral("MnuVCardExport_Click(Sub)"));
        g(8, [&] { Export(window, Category, 0, Book.Xcon()); });
    });
    QObject::connect(exportOne, &QAction::triggered, window, [window, Category, SelectedID, &Book] {
        Guard g(Module, QStringLiteral("MnuVCardExportContact_Click(Sub)"));
        g(8, [&] { Export(window, Category, SelectedID, Book.Xcon()); });
    });
    // Pops up just under the anchor's bottom-left corner.
    menu->popup(Anchor->mapToGlobal(QPoint(0, Anchor->height())));
}

void VCardContacts::Import(QWidget* parent, const QString& Category, Connection& Xcon)
{
    const QString path = chooseFileToRead(parent);
    // An empty path means the dialog was cancelled, so nothing is read.
    if (!path.isEmpty())
        ImportFile(parent, path, Category, Xcon);
}

void VCardContacts::ImportFile(QWidget* parent, const QString& Path, const QString& Category, Connection& Xcon)
{
    QFile file;
    QString reason;
    // The reason filled in by Open is not shown; the user sees only a general refusal.
    if (!RegularFile::Open(file, Path, reason)) {
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("فايل انتخاب شده قابل خواندن نيست.")));
        return;
    }
    VCardReader reader(file);
    const VCardImport import(reader);
    if (import.Contacts().isEmpty()) {
        // The first line says no contact was found, followed by one line for each refusal the
        // parser recorded.
        MsgBox::Show(
            MsgBox::Refusal((QStringList{QStringLiteral("در اين فايل هيچ مخاطبي پيدا نشد.")} + import.Refused())
                                .join(QLatin1Char('\n'))));
        return;
    }
    const QStringList names = categories(Xcon);
    FrmVCardImport dialog(import, FieldDefinitions::Read(Xcon), names, Category, parent);
    // The hook receives the dialog and its return value stands for acceptance.
    const bool accepted = dialogAnswer() ? dialogAnswer()(&dialog) : dialog.exec() == QDialog::Accepted;
    // A cancel, or a dialog without a category, returns before anything is written.
    if (!accepted || dialog.Category().isEmpty())
        return;
    const qint64 category = ClsDataBase().GetCatID(dialog.Category(), Xcon);
    const VCardImport::Mapping mapping = dialog.Mapping();
    VCardImport::Outcome outcome;
    DuplicateQuestion question;
    // The callback writes through the connection it is given and assigns outcome. That assignment
    // is read only after RunImport returns true.
    ImportJob job(Xcon, [&](Connection& book, const ImportJob::Progress& report) {
        outcome = import.Write(category, mapping, book, report, question.Decider(job));
    });
    // A job that did not complete leaves the definitions note and the report untouched.
    if (!RunImport(job, parent, Xcon))
        return;
    // The window shows the fields the import made active.
    if (!outcome.Activated.isEmpty())
        Xcon.NoteDefinitionsChange();
    // The message joins the counts text with the report that ImportReport::Write makes from
    // outcome.Report.
    TellImportResult(outcomeText(outcome), ImportReport::Write(Path, Xcon, outcome.Report));
}

void VCardContacts::Export(QWidget* parent, const QString& Category, qint64 SelectedID, Connection& Xcon)
{
    // vCard 3.0, or 4.0 by the save dialog's type.
    const FileDialog::Choice choice = FileDialog::Ask(parent,
                                                      {.Title = QStringLiteral("مسير فايل vCard صادر شده"),
                                                       .Filters = {Filter3, Filter4},
                                                       .Save = true,
                                                       .ProposedName = QStringLiteral("Contacts.vcf"),
                                                       .DefaultSuffix = QStringLiteral("vcf")});
    if (choice.Path.isEmpty())
        return;
    const VCardWriter::Version version =
        choice.Filter == Filter4 ? VCardWriter::Version::V40 : VCardWriter::Version::V30;
    // A nonzero ID writes that one contact; zero writes the whole category.
    const int written = SelectedID != 0 ? VCardExport::WriteContact(choice.Path, SelectedID, version, Xcon)
                                        : VCardExport::WriteCategory(choice.Path, Category, version, Xcon);
    // Zero written for a single contact means it was deleted after the menu opened. A category
    // export that writes 0 still reports success with 0.
    if (SelectedID != 0 && written == 0) {
        MsgBox::Show(MsgBox::Refusal(SelectedGone));
        return;
    }
    // The path reads left to right inside the Persian sentence (an isolate),
    // so its first slash stays where it is.
    const QString path = QChar(0x2066) + QDir::toNativeSeparators(choice.Path) + QChar(0x2069);
    MsgBox::Show(MsgBox::Success(QStringLiteral("%1 مخاطب در فايل «%2» صادر شد.").arg(written).arg(path)));
}
