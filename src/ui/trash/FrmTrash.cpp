/*
 * Lists the phone book's trashed contacts in three columns (name, category, Jalali deletion time),
 * with each row keeping the contact's ID under IDRole in its first column. Restore acts on the
 * current row and Empty acts on the whole trash; after either succeeds, LoadItems rebuilds the
 * list. readOnly_ is read once when the dialog is made. It disables both buttons and makes both
 * handlers return at once. restored_ turns true only after a restore that went through, and the
 * opener reads it through Restored().
 */
#include "ui/trash/FrmTrash.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "settings/Settings.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"
#include "store/book/Trash.h"
#include "store/engine/DataErrors.h"
#include "ui/common/DisplayText.h"
#include "ui/common/JalaliTime.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"
#include "ui_FrmTrash.h"

#include <QHeaderView>

namespace {

const QString Module = QStringLiteral("FrmTrash");
const QString KeptText = QStringLiteral(
    "تماس هاي حذف شده تا %1 روز در اين سطل مي مانند و هر يک با همه اطلاعات و دسته بندي خود بازگردانده مي شود.");
const QString EmptyText = QStringLiteral("سطل زباله خالي است.");
const QString NameTakenText = QStringLiteral(
    "تماس «%1» بازگردانده نشد، زيرا تماس ديگري با همين نام در دفترچه تلفن وجود دارد. براي بازگرداندن آن ابتدا نام "
    "تماس ديگر را تغيير دهيد.");
const QString EmptyQuestion = QStringLiteral("آيا از پاک کردن هميشگي همه تماس هاي سطل زباله مطمئن هستيد؟");
// The restore handler reads the ID back from the first column under this same role.
constexpr int IDRole = Qt::UserRole;

} // namespace

FrmTrash::FrmTrash(PhoneBook& Book, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmTrash>()), Book_(Book)
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    // Read only here, so the buttons and both handlers use this value for the dialog's whole life.
    readOnly_ = Book_.Xcon().ReadOnly();
    ui->LstTrash->setItemDelegate(new ReadingOrderDelegate(ui->LstTrash));
    QHeaderView* header = ui->LstTrash->header();
    // AlignAbsolute keeps the headers on the real right side even under a right-to-left layout.
    header->setDefaultAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The name column takes the spare width. Switching off the last-section stretch stops the date
    // column from growing too.
    header->setStretchLastSection(false);
    connect(ui->CmdRestore, &QPushButton::clicked, this, &FrmTrash::CmdRestore_Click);
    connect(ui->CmdEmpty, &QPushButton::clicked, this, &FrmTrash::CmdEmpty_Click);
    connect(ui->CmdClose, &QPushButton::clicked, this, &FrmTrash::CmdClose_Click);
    // A double-click goes to the same handler, which acts on the current item.
    connect(ui->LstTrash, &QTreeWidget::itemDoubleClicked, this, &FrmTrash::CmdRestore_Click);
    LoadItems();
}

FrmTrash::~FrmTrash() = default;

void FrmTrash::LoadItems()
{
    Guard g(Module, QStringLiteral("LoadItems(Sub)"));
    const QList<Trash::Item> items = g.value(8, [&] { return Trash::List(Book_.Xcon()); });
    // Clearing first means a reload after a restore or an empty does not duplicate rows.
    g(9, [&] { ui->LstTrash->clear(); });
    for (const Trash::Item& item : items)
        g(10, [&] {
            auto* row = new QTreeWidgetItem(
                ui->LstTrash, {DisplayText(item.Name), DisplayText(item.CatName), JalaliTime(item.DeletedAt)});
            row->setData(0, IDRole, item.ID);
        });
    g(11, [&] {
        // Selecting the first row gives Restore a target without a click. An empty trash leaves
        // nothing current.
        if (!items.isEmpty())
            ui->LstTrash->setCurrentItem(ui->LstTrash->topLevelItem(0));
    });
    // The kept text takes the configured day count, e.g. 30 gives "... تا 30 روز ...".
    g(12, [&] { ui->LblTrash->setText(items.isEmpty() ? EmptyText : KeptText.arg(Settings::program().trashDays())); });
    g(13, [&] { ui->CmdRestore->setEnabled(!readOnly_ && !items.isEmpty()); });
    g(14, [&] { ui->CmdEmpty->setEnabled(!readOnly_ && !items.isEmpty()); });
}

// A contact whose name another took meanwhile stays in the trash, and the
// user is told why.
void FrmTrash::CmdRestore_Click()
{
    Guard g(Module, QStringLiteral("CmdRestore_Click(Sub)"));
    const QTreeWidgetItem* chosen = ui->LstTrash->currentItem();
    // The button is disabled in this case, but a double-click still reaches this handler, so the
    // check is needed here too.
    if (readOnly_ || !chosen)
        return;
    const qint64 id = g.value(8, [&] { return chosen->data(0, IDRole).toLongLong(); });
    const QString name = g.value(9, [&] { return chosen->text(0); });
    const bool taken = g.value(10, [&] {
        // Only a NameTaken failure becomes taken = true; any other Failure is rethrown unchanged.
        try {
            Trash::Restore(Book_.Xcon(), id);
            return false;
        } catch (const Failure& failure) {
            if (failure.Number() != DataErrors::NameTaken)
                throw;
            return true;
        }
    });
    // A refused restore leaves restored_ as it was and does not reload the list.
    if (g.test(11, [&] { return taken; })) {
        g(12, [&] { MsgBox::Show(MsgBox::Refusal(NameTakenText.arg(name))); });
        return;
    }
    g(13, [&] { restored_ = true; });
    g(14, [&] { LoadItems(); });
}

void FrmTrash::CmdEmpty_Click()
{
    Guard g(Module, QStringLiteral("CmdEmpty_Click(Sub)"));
    if (readOnly_)
        return;
    // Any answer other than Yes, closing the box included, cancels the emptying.
    if (g.test(8, [&] { return MsgBox::Show(MsgBox::Confirmation(EmptyQuestion)) != MsgBox::Answer::Yes; }))
        return;
    g(9, [&] { Trash::Empty(Book_.Xcon()); });
    g(10, [&] { LoadItems(); });
}

void FrmTrash::CmdClose_Click()
{
    Guard g(Module, QStringLiteral("CmdClose_Click(Sub)"));
    g(8, [&] { accept(); });
}
