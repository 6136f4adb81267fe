/*
 * Builds the print options dialog and reads it back. It adds one checkable item to the list for
 * each field given, in the fields' order, all ticked at first. Ticked pairs list item i with
 * fields_[i], and Layout reads which layout option is checked. Print accepts the dialog and Cancel
 * rejects it, each inside a Guard.
 */
#include "ui/print/FrmPrintOptions.h"

#include "errors/Guard.h"
#include "ui/common/DisplayText.h"
#include "ui/common/PersianFonts.h"
#include "ui_FrmPrintOptions.h"

namespace {

const QString Module = QStringLiteral("FrmPrintOptions");

} // namespace

FrmPrintOptions::FrmPrintOptions(QList<FieldDefinition> Fields, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmPrintOptions>()), fields_(std::move(Fields))
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    // The window keeps the size it has after the form's setup, so the person cannot resize it.
    setFixedSize(size());
    for (const FieldDefinition& field : fields_) {
        auto* item = new QListWidgetItem(DisplayText(field.Title), ui->LstFields);
        // Without ItemIsSelectable the items can be ticked but never selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    connect(ui->CmdPrint, &QPushButton::clicked, this, &FrmPrintOptions::CmdPrint_Click);
    connect(ui->CmdCancel, &QPushButton::clicked, this, &FrmPrintOptions::CmdCancel_Click);
}

FrmPrintOptions::~FrmPrintOptions() = default;

PhoneListLayout FrmPrintOptions::Layout() const
{
    // Any state but the table option checked gives cards.
    return ui->OptTable->isChecked() ? PhoneListLayout::Table : PhoneListLayout::Cards;
}

QList<FieldDefinition> FrmPrintOptions::Ticked() const
{
    QList<FieldDefinition> ticked;
    // Item i stands for fields_[i] only because the items were added in that order and the list is
    // never reordered.
    for (int i = 0; i < fields_.size(); ++i)
        if (ui->LstFields->item(i)->checkState() == Qt::Checked)
            ticked << fields_[i];
    return ticked;
}

void FrmPrintOptions::CmdPrint_Click()
{
    Guard g(Module, QStringLiteral("CmdPrint_Click(Sub)"));
    g(8, [&] { accept(); });
}

void FrmPrintOptions::CmdCancel_Click()
{
    Guard g(Module, QStringLiteral("CmdCancel_Click(Sub)"));
    g(8, [&] { reject(); });
}
