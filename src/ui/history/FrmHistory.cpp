/*
 * Lists the saved versions of one contact and saves a chosen version again as the contact's
 * current state. LoadVersions fills the list from ContactHistory, showing the save time, the desk,
 * the name and up to two active fields. It stores each row's sequence number and raw name in item
 * roles, where CmdRestore_Click reads them back. A restore that finds the name taken or the
 * contact changed elsewhere tells the user; a change elsewhere also reloads the list.
 */
#include "ui/history/FrmHistory.h"

#include "errors/Guard.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/ContactHistory.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/PhoneBook.h"
#include "ui/common/DisplayText.h"
#include "ui/common/JalaliTime.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"
#include "ui_FrmHistory.h"

#include <QHeaderView>

namespace {

const QString Module = QStringLiteral("FrmHistory");
const QString KeptText =
    QStringLiteral("هر بار که اين تماس ذخيره شده، نسخه اي از آن نگه داشته شده است. نسخه انتخاب شده "
                   "با دسته بندي کنوني تماس دوباره ذخيره مي شود.");
const QString NoneText = QStringLiteral("از اين تماس نسخه ذخيره شده اي نگه داشته نشده است.");
const QString OtherProgram = QStringLiteral("برنامه ديگر");
const QString ChangedElsewhereText = QStringLiteral("اين تماس در اين فاصله در رايانه ديگري تغيير کرده است و نسخه "
                                                    "انتخاب شده بازگردانده نشد. براي ادامه دوباره سعي نماييد.");
const QString NameTakenText =
    QStringLiteral("نام اين نسخه را اکنون تماس ديگري در دفترچه تلفن دارد و نسخه انتخاب شده بازگردانده نشد.");
const QString DeletedElsewhereText =
    QStringLiteral("اين تماس در اين فاصله در رايانه ديگري حذف شده است و نسخه انتخاب شده بازگردانده نشد.");
// The active fields shown beside the name.
constexpr int FieldsShown = 2;
// Column 0 of each row holds the version's sequence number and its raw name under these roles.
constexpr int SeqRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;

} // namespace

FrmHistory::FrmHistory(PhoneBook& Book, qint64 ContactID, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmHistory>()), Book_(Book), contactID_(ContactID)
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    // Read once when the dialog opens; it governs both the restore button and CmdRestore_Click.
    readOnly_ = Book_.Xcon().ReadOnly();
    ui->LstVersions->setItemDelegate(new ReadingOrderDelegate(ui->LstVersions));
    ui->LstVersions->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    connect(ui->CmdRestore, &QPushButton::clicked, this, &FrmHistory::CmdRestore_Click);
    connect(ui->CmdClose, &QPushButton::clicked, this, &FrmHistory::CmdClose_Click);
    connect(ui->LstVersions, &QTreeWidget::itemDoubleClicked, this, &FrmHistory::CmdRestore_Click);
    LoadVersions();
}

FrmHistory::~FrmHistory() = default;

void FrmHistory::LoadVersions()
{
    Guard g(Module, QStringLiteral("LoadVersions(Sub)"));
    QList<FieldDefinition> shown;
    const QList<FieldDefinition> fields = g.value(8, [&] { return FieldDefinitions::Read(Book_.Xcon()); });
    // Keeps the first two active fields in the order the definitions come back.
    for (const FieldDefinition& field : fields)
        if (field.Active && shown.size() < FieldsShown)
            shown << field;
    const QList<ContactHistory::Version> versions =
        g.value(9, [&] { return ContactHistory::Of(Book_.Xcon(), contactID_); });
    g(10, [&] {
        QStringList titles{QStringLiteral("زمان ذخيره"), QStringLiteral("رايانه"),
                           QStringLiteral("نام و نام خانوادگي")};
        for (const FieldDefinition& field : shown)
            titles << DisplayText(field.Title);
        ui->LstVersions->setHeaderLabels(titles);
    });
    for (const ContactHistory::Version& version : versions)
        g(11, [&] {
            QStringList texts{JalaliTime(version.SavedAt),
                              version.Desk.isEmpty() ? OtherProgram : DisplayText(version.Desk),
                              DisplayText(version.Saved.Name)};
            for (const FieldDefinition& field : shown)
                texts << DisplayText(version.Saved.Fields[field.Number - 1]);
            auto* row = new QTreeWidgetItem(ui->LstVersions, texts);
            row->setData(0, SeqRole, version.Seq);
            // The raw name, not its display form, is kept for the name check when restoring.
            row->setData(0, NameRole, version.Saved.Name);
        });
    g(12, [&] {
        // Selects the first row, in the order ContactHistory::Of returned the versions.
        if (!versions.isEmpty())
            ui->LstVersions->setCurrentItem(ui->LstVersions->topLevelItem(0));
    });
    g(13, [&] {
        for (int column = 0; column < ui->LstVersions->columnCount(); ++column)
            ui->LstVersions->resizeColumnToContents(column);
    });
    g(14, [&] { ui->LblHistory->setText(versions.isEmpty() ? NoneText : KeptText); });
    // A read-only book or an empty history leaves nothing to restore.
    g(15, [&] { ui->CmdRestore->setEnabled(!readOnly_ && !versions.isEmpty()); });
}

// A version is saved as the editor saves: under a name another contact took
// since, or over a contact another desk changed or deleted meanwhile, it is
// not saved, and the user is told.
void FrmHistory::CmdRestore_Click()
{
    Guard g(Module, QStringLiteral("CmdRestore_Click(Sub)"));
    ClsDataBase db;
    const QTreeWidgetItem* chosen = ui->LstVersions->currentItem();
    // A double click on no row, or on a read-only book, does nothing.
    if (readOnly_ || !chosen)
        return;
    const qint64 seq = g.value(8, [&] { return chosen->data(0, SeqRole).toLongLong(); });
    const QString name = g.value(9, [&] { return chosen->data(0, NameRole).toString().trimmed(); });
    // A true answer is taken to mean that the name belongs to another contact now, and nothing is
    // saved.
    if (g.test(10, [&] { return db.CheckFoundContactForEdit(name, contactID_, Book_.Xcon()); })) {
        g(11, [&] { MsgBox::Show(MsgBox::Refusal(NameTakenText)); });
        return;
    }
    const EditResult result = g.value(12, [&] { return ContactHistory::Restore(Book_.Xcon(), contactID_, seq); });
    // After a change elsewhere the list is reloaded and the dialog stays open for another try.
    if (g.test(13, [&] { return result == EditResult::ChangedElsewhere; })) {
        g(14, [&] { MsgBox::Show(MsgBox::Refusal(ChangedElsewhereText)); });
        g(15, [&] { LoadVersions(); });
        return;
    }
    // A contact deleted elsewhere is reported, and the dialog still closes as accepted.
    if (g.test(16, [&] { return result == EditResult::Deleted; }))
        g(17, [&] { MsgBox::Show(MsgBox::Refusal(DeletedElsewhereText)); });
    g(18, [&] { accept(); });
}

void FrmHistory::CmdClose_Click()
{
    Guard g(Module, QStringLiteral("CmdClose_Click(Sub)"));
    g(8, [&] { reject(); });
}
