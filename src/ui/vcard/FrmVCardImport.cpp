#include "ui/vcard/FrmVCardImport.h"

#include "errors/Guard.h"
#include "ui/common/PersianFonts.h"
#include "ui_FrmVCardImport.h"

#include <QComboBox>
#include <QHeaderView>

namespace {

const QString Module = QStringLiteral("FrmVCardImport");
const QString ToDescription = QStringLiteral("توضيحات");

} // namespace

FrmVCardImport::FrmVCardImport(const VCardImport& Import, const QList<FieldDefinition>& Fields,
                               const QStringList& Categories, const QString& Category, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmVCardImport>())
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    QString summary = QStringLiteral("تعداد مخاطبين اين فايل : %1").arg(Import.Contacts().size());
    if (Import.SkippedPictures() > 0)
        summary += QStringLiteral("\nعکس ها و فايل هاي داخل کارت ها (%1 عدد) وارد نمي شوند.").arg(Import.SkippedPictures());
    summary += QStringLiteral("\nمقدارهايي که فيلدي ندارند با عنوان خود به توضيحات اضافه مي شوند.");
    ui->LblSummary->setText(summary);
    ui->LblSummary->setAccessibleName(summary);

    const VCardImport::Mapping proposed = VCardImport::DefaultMapping(Import.Sources(), Fields);
    QTableWidget* grid = ui->GrdMapping;
    grid->setRowCount(int(Import.Sources().size()));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int row = 0;
    for (const VCardImport::Source& source : Import.Sources()) {
        auto* property = new QTableWidgetItem(source.Label);
        property->setToolTip(source.Key);
        grid->setItem(row, 0, property);
        auto* example = new QTableWidgetItem(source.Example.simplified());
        example->setToolTip(source.Example);
        grid->setItem(row, 1, example);
        auto* box = new QComboBox(grid);
        box->setAccessibleName(QStringLiteral("فيلد ") + source.Label);
        box->addItem(ToDescription, VCardImport::ToDescription);
        for (const FieldDefinition& field : Fields)
            if (field.Active)
                box->addItem(field.Title.trimmed(), field.Number);
        box->setCurrentIndex(qMax(0, box->findData(proposed.value(source.Key))));
        grid->setCellWidget(row, 2, box);
        targets_.append({source.Key, box});
        ++row;
    }
    ui->CboCategory->addItems(Categories);
    ui->CboCategory->setCurrentIndex(qMax(0, Categories.indexOf(Category)));

    connect(ui->CmdImport, &QPushButton::clicked, this, &FrmVCardImport::CmdImport_Click);
    connect(ui->CmdCancel, &QPushButton::clicked, this, &FrmVCardImport::CmdCancel_Click);
}

FrmVCardImport::~FrmVCardImport() = default;

VCardImport::Mapping FrmVCardImport::Mapping() const
{
    VCardImport::Mapping map;
    for (const auto& [key, box] : targets_)
        map.insert(key, box->currentData().toInt());
    return map;
}

QString FrmVCardImport::Category() const
{
    return ui->CboCategory->currentText();
}

QComboBox* FrmVCardImport::TargetBox(const QString& Key) const
{
    for (const auto& [key, box] : targets_)
        if (key == Key)
            return box;
    return nullptr;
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
