#pragma once

#include "store/engine/Schema.h"
#include "ui/print/PhoneListPainter.h"

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class FrmPrintOptions;
}

// What the printed list holds and how, asked before the print dialog: the
// cards or the compact table, and which of the active fields are printed
// after the name (all of them at first).
class FrmPrintOptions : public QDialog
{
    Q_OBJECT

public:
    FrmPrintOptions(QList<FieldDefinition> Fields, QWidget* parent = nullptr);
    ~FrmPrintOptions() override;

    PhoneListLayout Layout() const;
    // The fields ticked, in their order.
    QList<FieldDefinition> Ticked() const;

private:
    void CmdPrint_Click();
    void CmdCancel_Click();

    std::unique_ptr<Ui::FrmPrintOptions> ui;
    QList<FieldDefinition> fields_;
};
