#include "ui/import/ImportContacts.h"

#include "data/ContactImport.h"
#include "data/ImportJob.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/import/ImportProgress.h"
#include "ui/vcard/VCardContacts.h"

#include <QFileInfo>

namespace {

const QString Title = QStringLiteral("وارد کردن مخاطبين");

// The open dialog's choice, empty when cancelled.
QString chooseFile(QWidget* parent)
{
    return FileDialog::Ask(
               parent,
               {.Title = Title,
                .Filters = {QStringLiteral("همه فايل هاي قابل ورود (*.txt *.csv *.mdb *.vcf)"),
                            QStringLiteral("فايل صادر شده (*.txt *.csv)"),
                            QStringLiteral("دفترچه تلفن نسخه قبلي - Access (*.mdb)"), QStringLiteral("vCard (*.vcf)")}})
        .Path;
}

QString outcomeText(const ContactImport::Result& outcome)
{
    QString text = QStringLiteral("%1 مخاطب به دفترچه تلفن اضافه شد.").arg(outcome.Added);
    if (outcome.Refused > 0)
        text += QStringLiteral("\n%1 مخاطب اضافه نشد: نام آن تکراري بود، نام نداشت يا قابل خواندن نبود.")
                    .arg(outcome.Refused);
    return text;
}

} // namespace

bool ImportContacts(QWidget* parent, const QString& Category, Connection& Xcon)
{
    const QString path = chooseFile(parent);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().compare(QLatin1String("vcf"), Qt::CaseInsensitive) == 0) {
        VCardContacts::ImportFile(parent, path, Category, Xcon);
        return true;
    }
    if (ContactImport::KindOf(path) == ContactImport::Kind::Neither) {
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("فايل انتخاب شده قابل خواندن نيست.")));
        return false;
    }
    ContactImport::Result outcome;
    ImportJob job(Xcon, [&](Connection& book, const ImportJob::Progress& report) {
        outcome = ContactImport::ImportFile(path, book, report);
    });
    if (!RunImport(job, parent, Xcon))
        return false;
    MsgBox::Show(MsgBox::Success(outcomeText(outcome)));
    return true;
}
