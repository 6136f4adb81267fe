#pragma once

#include "import/VCardImport.h"
#include "store/engine/Schema.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <memory>

class QComboBox;

namespace Ui {
class FrmVCardImport;
}

// What an import of a vCard file will do, before anything is written: each
// kind of value the file holds (what a person calls it, the property in its
// tip, and an example) with the field it goes to, any field, active or not,
// proposed by the title rules and changeable; what goes into the description
// and which inactive fields become active, said under the rows as they
// change; and the category the contacts go to. Import accepts the dialog,
// Cancel and Esc reject it.
class FrmVCardImport : public QDialog
{
    Q_OBJECT

public:
    FrmVCardImport(const VCardImport& Import, const QList<FieldDefinition>& Fields, const QStringList& Categories,
                   const QString& Category, QWidget* parent = nullptr);
    ~FrmVCardImport() override;

    // The mapping as the boxes show it.
    VCardImport::Mapping Mapping() const;
    QString Category() const;

    // The field box of the source Key (tests).
    QComboBox* TargetBox(const QString& Key) const;

private:
    void CmdImport_Click();
    void CmdCancel_Click();
    void CboTarget_Change();
    void showPlan();

    std::unique_ptr<Ui::FrmVCardImport> ui;
    QList<QPair<VCardImport::Source, QComboBox*>> targets_;
    QMap<int, FieldDefinition> fields_; // by number
};
