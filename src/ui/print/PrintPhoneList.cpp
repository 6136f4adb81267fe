#include "ui/print/PrintPhoneList.h"

#include "calendar/ClsConvertDate.h"
#include "data/ContactExport.h"
#include "data/NameCollation.h"
#include "data/Recordset.h"
#include "data/Settings.h"
#include "data/VCardExport.h"
#include "ui/common/MsgBox.h"
#include "ui/print/FrmPrintProgress.h"

#include <QDate>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

PrintPhoneListDialogs::PrintDialog& printDialog()
{
    static PrintPhoneListDialogs::PrintDialog current;
    return current;
}

PrintPhoneListDialogs::ProgressWatcher& watcher()
{
    static PrintPhoneListDialogs::ProgressWatcher current;
    return current;
}

// The contacts of the category with their active fields, by name in the
// list's order.
QList<PrintedContact> contactsOf(const QString& category, Connection& xcon)
{
    Recordset records;
    ContactExport::ReadCategory(category, records, xcon);
    QList<FieldDefinition> fields;
    for (const FieldDefinition& field : VCardExport::Fields(xcon))
        if (field.Active)
            fields << field;
    QList<QPair<std::string, PrintedContact>> keyed;
    if (records.IsOpen()) {
        const int name = records.ColumnIndex(Schema::Name);
        QList<int> columns;
        for (const FieldDefinition& field : fields)
            columns << records.ColumnIndex(Schema::Field(field.Number));
        for (; !records.EOF(); records.MoveNext()) {
            PrintedContact contact{records.Value(name).toString(), {}};
            for (int i = 0; i < fields.size(); ++i) {
                const QString value = records.Value(columns[i]).toString().trimmed();
                if (!value.isEmpty())
                    contact.Lines.append({fields[i].Title, value});
            }
            keyed.append({NameCollation::SortKey(contact.Name.toStdString()), contact});
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<PrintedContact> contacts;
    contacts.reserve(keyed.size());
    for (auto& [key, contact] : keyed)
        contacts << std::move(contact);
    return contacts;
}

} // namespace

void PrintPhoneListDialogs::SetPrintDialog(PrintDialog answer)
{
    printDialog() = std::move(answer);
}

void PrintPhoneListDialogs::SetProgressWatcher(ProgressWatcher w)
{
    watcher() = std::move(w);
}

void PrintPhoneList(QWidget* parent, const QString& Category, Connection& Xcon)
{
    const QList<PrintedContact> contacts = contactsOf(Category, Xcon);
    if (contacts.isEmpty()) {
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("در اين دسته بندي مخاطبي براي چاپ وجود ندارد.")));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("فهرست تلفن"));
    bool accepted = false;
    if (printDialog()) {
        accepted = printDialog()(printer);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("چاپ فهرست تلفن"));
        dialog.setAccessibleName(QStringLiteral("چاپ فهرست تلفن"));
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    const QString title = Category == ContactExport::AllCategories ? QStringLiteral("فهرست تلفن")
                                                                   : QStringLiteral("فهرست تلفن - ") + Category;
    FrmPrintProgress progress(printer, contacts, Settings::program().companyName(), title,
                              ClsConvertDate().Mi2Sh(QDate::currentDate(), false), parent);
    if (watcher())
        watcher()(&progress);
    progress.exec();
    if (!progress.Opened())
        MsgBox::Show(MsgBox::Refusal(QStringLiteral("چاپگر يا فايل انتخاب شده آماده نيست.")));
}
