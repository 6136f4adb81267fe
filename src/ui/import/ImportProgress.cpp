#include "ui/import/ImportProgress.h"

#include "base/Failure.h"
#include "data/Connection.h"
#include "data/DataErrors.h"
#include "data/ImportJob.h"
#include "ui/common/MsgBox.h"
#include "ui/export/FrmExportProgress.h"

bool RunImport(ImportJob& Job, QWidget* parent, Connection& Xcon)
{
    static const FrmExportProgress::Texts Says{.Title = QStringLiteral("وارد کردن مخاطبين"),
                                               .Working = QStringLiteral("در حال وارد کردن مخاطبين ..."),
                                               .Bar = QStringLiteral("پيشرفت وارد کردن")};
    try {
        if (!FrmExportProgress::Run(Job, parent, Says))
            return false;
    } catch (const Failure& failure) {
        if (failure.Number() != DataErrors::ReadOnlyBook)
            throw;
        MsgBox::Show(MsgBox::Refusal(failure.Description()));
        return false;
    }
    Job.Announce(Xcon);
    return true;
}
