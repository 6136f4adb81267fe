/*
 * Backs up the phone-book file, runs an ImportJob in the export progress window, and builds the
 * result box. RunImport calls backUp first, runs the job with the connection's own-write note set,
 * then announces the added contacts.
 */
#include "ui/import/ImportProgress.h"

#include "backup/BackupJob.h"
#include "backup/BookBackups.h"
#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/book/ImportJob.h"
#include "store/engine/DataErrors.h"
#include "ui/common/MsgBox.h"
#include "ui/export/FrmExportProgress.h"

#include <QDesktopServices>
#include <QDir>
#include <QScopeGuard>
#include <QUrl>

namespace {

// The copy of a phone-book file before the import, in the same progress
// window; a copy that fails stops the import, saying why.
bool backUp(const Connection& Xcon, QWidget* parent)
{
    static const FrmExportProgress::Texts Says{.Title = QStringLiteral("وارد کردن مخاطبين"),
                                               .Working = QStringLiteral("در حال تهيه نسخه پشتيبان ..."),
                                               .Bar = QStringLiteral("پيشرفت تهيه نسخه پشتيبان")};
    // When BookBackups yields no object for this connection, the import goes on without a copy.
    std::optional<BookBackups> backups = BookBackups::Of(Xcon.ConnectionText());
    if (!backups)
        return true;
    BackupJob job([&] { backups->Before(BookBackups::Operation::Import); });
    try {
        FrmExportProgress::Run(job, parent, Says);
        return true;
    } catch (const Failure& failure) {
        MsgBox::Show(MsgBox::Refusal(failure.Description() + QStringLiteral("\nهيچ مخاطبي وارد نشد.")));
        return false;
    }
}

} // namespace

bool RunImport(ImportJob& Job, QWidget* parent, Connection& Xcon)
{
    static const FrmExportProgress::Texts Says{.Title = QStringLiteral("وارد کردن مخاطبين"),
                                               .Working = QStringLiteral("در حال وارد کردن مخاطبين ..."),
                                               .Bar = QStringLiteral("پيشرفت وارد کردن")};
    if (!backUp(Xcon, parent))
        return false;
    Xcon.NoteOwnWrite(true);
    // The scope guard clears the note on every exit, including a failure rethrown below.
    const auto ended = qScopeGuard([&] { Xcon.NoteOwnWrite(false); });
    try {
        if (!FrmExportProgress::Run(Job, parent, Says))
            return false;
    } catch (const Failure& failure) {
        // Only a read-only book becomes a box here; other failures, such as an unreadable Access
        // file, reach ImportContacts.
        if (failure.Number() != DataErrors::ReadOnlyBook)
            throw;
        MsgBox::Show(MsgBox::Refusal(failure.Description()));
        return false;
    }
    // Announce runs only after a completed run, so a cancelled or refused import tells the book
    // nothing.
    Job.Announce(Xcon);
    return true;
}

QString ImportCounts(qint64 Added, qint64 Merged, qint64 Refused)
{
    QString text = QStringLiteral("%1 مخاطب به دفترچه تلفن اضافه شد.").arg(Added);
    // For Added 5, Merged 0, Refused 2, the text has two lines: the added count, then the refused
    // count; a zero merged or refused count is left out.
    if (Merged > 0)
        text += QStringLiteral("\n%1 مخاطب به مخاطب هم نام خود در ليست افزوده شد.").arg(Merged);
    if (Refused > 0)
        text += QStringLiteral("\n%1 مخاطب اضافه نشد.").arg(Refused);
    return text;
}

void TellImportResult(const QString& Text, const QString& Report)
{
    MsgBox::Request told = MsgBox::Success(Text);
    if (!Report.isEmpty()) {
        told.text +=
            QStringLiteral("\nنام هر مخاطب و دليل آن در اين گزارش آمده است:\n") + QDir::toNativeSeparators(Report);
        told.action = QStringLiteral("نمايش گزارش");
    }
    // openUrl is tried only when the action button was pressed, and that button exists only with a
    // non-empty Report; if nothing opens the file, the path is shown instead.
    if (MsgBox::Show(told) == MsgBox::Answer::Action && !QDesktopServices::openUrl(QUrl::fromLocalFile(Report)))
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("برنامه اي براي نمايش گزارش پيدا نشد. گزارش در اين مسير است:\n")
                                     + QDir::toNativeSeparators(Report)));
}
