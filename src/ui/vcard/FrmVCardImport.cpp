/*
 * Shows, before anything is written, one grid row for each kind of value in a parsed vCard import:
 * its label (with the raw property key in the tip), an example value, and a combo box. The box
 * lists the description target first and then every field, with the proposal from DefaultMapping
 * preselected. targets_ pairs each source with its box in row order, and fields_ indexes the
 * definitions by number. Every box change reruns showPlan, which rewrites the plan label from
 * those two members. After the dialog is accepted, the opener reads Mapping() and Category().
 */
#include "ui/vcard/FrmVCardImport.h"

#include "errors/Guard.h"
#include "ui/common/DisplayText.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"
#include "ui_FrmVCardImport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSet>

namespace {

const QString Module = QStringLiteral("FrmVCardImport");
const QString ToDescription = QStringLiteral("توضيحات");

// A field whose title is blank or only spaces is shown as "فيلد" plus its number, e.g. field 7
// gives "فيلد 7".
QString titleOf(const FieldDefinition& field)
{
    const QString title = field.Title.trimmed();
    return title.isEmpty() ? QStringLiteral("فيلد %1").arg(field.Number) : title;
}

// Wraps each name in guillemets joined by a Persian comma: {"A","B"} gives «A»، «B». Callers pass
// only non-empty lists.
QString listed(const QStringList& names)
{
    return QStringLiteral("«") + names.join(QStringLiteral("»، «")) + QStringLiteral("»");
}

} // namespace

FrmVCardImport::FrmVCardImport(const VCardImport& Import, const QList<FieldDefinition>& Fields,
                               const QStringList& Categories, const QString& Category, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmVCardImport>())
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    QString summary = QStringLiteral("تعداد مخاطبين اين فايل : %1").arg(Import.Contacts().size());
    // The pictures line appears only when the import skipped at least one.
    if (Import.SkippedPictures() > 0)
        summary +=
            QStringLiteral("\nعکس ها و فايل هاي داخل کارت ها (%1 عدد) وارد نمي شوند.").arg(Import.SkippedPictures());
    ui->LblSummary->setText(summary);
    // The accessible name mirrors the text so a screen reader announces the summary.
    ui->LblSummary->setAccessibleName(summary);

    const VCardImport::Mapping proposed = VCardImport::DefaultMapping(Import.Sources(), Fields);
    QTableWidget* grid = ui->GrdMapping;
    // One row per source. The row counter below fills the rows in the same order as Sources().
    grid->setRowCount(int(Import.Sources().size()));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The cells are read-only; the choice is made only in the boxes.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A number reads left to right ("0912 345 0000", not "0000 345 0912").
    grid->setItemDelegate(new ReadingOrderDelegate(grid));
    int row = 0;
    for (const VCardImport::Source& source : Import.Sources()) {
        // What a person reads; the property as the file writes it in the tip.
        auto* property = new QTableWidgetItem(DisplayText(source.Label));
        property->setToolTip(source.Key);
        grid->setItem(row, 0, property);
        // The cell shows the example on one line, with runs of whitespace collapsed; the tip keeps
        // the full text.
        auto* example = new QTableWidgetItem(DisplayText(source.Example.simplified()));
        example->setToolTip(DisplayText(source.Example));
        grid->setItem(row, 1, example);
        auto* box = new QComboBox(grid);
        box->setAccessibleName(QStringLiteral("فيلد ") + source.Label);
        // Description goes first, so the fallback to index 0 below means description.
        box->addItem(ToDescription, VCardImport::ToDescription);
        // Every field, the inactive ones too: the import makes a field it
        // fills active.
        for (const FieldDefinition& field : Fields)
            box->addItem(field.Active ? titleOf(field) : titleOf(field) + QStringLiteral(" (غير فعال)"), field.Number);
        // A proposal that matches no item makes findData return -1, and qMax turns that into the
        // first item.
        box->setCurrentIndex(qMax(0, box->findData(proposed.value(source.Key))));
        grid->setCellWidget(row, 2, box);
        // Appended in row order; showPlan's "earlier row" and Mapping both rely on this order.
        targets_.append({source, box});
        // Connected only after the preselection, so setting the index does not fire showPlan while
        // fields_ is still empty.
        connect(box, &QComboBox::currentIndexChanged, this, &FrmVCardImport::CboTarget_Change);
        ++row;
    }
    // fields_ must be filled before showPlan runs, since showPlan looks every chosen number up
    // here.
    for (const FieldDefinition& field : Fields)
        fields_.insert(field.Number, field);
    showPlan();
    // The dialog opens on the first choice it asks for.
    if (!targets_.isEmpty())
        targets_.first().second->setFocus();
    ui->CboCategory->addItems(Categories);
    // A default category that is not in the list gives -1, so the first category is chosen. With
    // no categories the box stays empty, and Category() returns an empty string.
    ui->CboCategory->setCurrentIndex(qMax(0, Categories.indexOf(Category)));

    connect(ui->CmdImport, &QPushButton::clicked, this, &FrmVCardImport::CmdImport_Click);
    connect(ui->CmdCancel, &QPushButton::clicked, this, &FrmVCardImport::CmdCancel_Click);
}

FrmVCardImport::~FrmVCardImport() = default;

VCardImport::Mapping FrmVCardImport::Mapping() const
{
    VCardImport::Mapping map;
    // Each source key maps to the data of its box's current item: a field number or the
    // description target.
    for (const auto& [source, box] : targets_)
        map.insert(source.Key, box->currentData().toInt());
    return map;
}

QString FrmVCardImport::Category() const
{
    return ui->CboCategory->currentText();
}

QComboBox* FrmVCardImport::TargetBox(const QString& Key) const
{
    // Returns the first box whose source has Key, or nullptr when no source has it.
    for (const auto& [source, box] : targets_)
        if (source.Key == Key)
            return box;
    return nullptr;
}

// Says under the rows what goes into the description (a row without a field,
// and a row whose field an earlier row fills when a contact has both) and
// which inactive fields the import makes active.
void FrmVCardImport::showPlan()
{
    QStringList described;
    QStringList activated;
    // Holds the numbers chosen by earlier rows. A later row choosing the same field is described
    // only when that field is already filled.
    QSet<int> taken;
    for (const auto& [source, box] : targets_) {
        const int number = box->currentData().toInt();
        const FieldDefinition field = fields_.value(number);
        // The description test comes first, so a looked-up definition is never used for the
        // description choice.
        if (number == VCardImport::ToDescription)
            described << source.Label;
        else if (taken.contains(number))
            described << QStringLiteral("%1 (وقتي «%2» پر باشد)").arg(source.Label, titleOf(field));
        else if (!field.Active)
            activated << titleOf(field);
        taken.insert(number);
    }
    QStringList plan;
    if (!described.isEmpty())
        plan << QStringLiteral("اين مقدارها با عنوان خود به توضيحات اضافه مي شوند: %1.").arg(listed(described));
    if (!activated.isEmpty())
        plan << QStringLiteral("اين فيلدهاي غير فعال فعال مي شوند: %1.").arg(listed(activated));
    // When nothing is described or activated, one sentence says every value goes to its own field.
    if (plan.isEmpty())
        plan << QStringLiteral("هر مقدار به فيلد خود مي رود.");
    ui->LblPlan->setText(plan.join(QLatin1Char('\n')));
    ui->LblPlan->setAccessibleName(ui->LblPlan->text());
}

void FrmVCardImport::CboTarget_Change()
{
    Guard g(Module, QStringLiteral("CboTarget_Change(Sub)"));
    g(8, [&] { showPlan(); });
}

void FrmVCardImport::CmdImport_Click()
{
    Guard g(Module, QStringLiteral("CmdImport_Click(Sub)"));
    g(8, [&] { accept(); });
}

void FrmVCardImport::CmdCancel_Click()
{
    Guard g(Module, QStringLiteral("CmdCancel_Click(Sub)"));
    g(8, [&] { reject(); });
}
