#include "ui/export/ExportContacts.h"

#include "data/ContactExport.h"
#include "errors/Guard.h"
#include "ui/common/MsgBox.h"

#include <QFileDialog>

namespace {

const QString Question = QStringLiteral("آيا براي صادر کردن اطلاعات مطمئن مي باشيد ؟ ");
const QString DialogTitle = QStringLiteral("مسير فايل صادر شده");
const QString Filter = QStringLiteral("Text files (*.txt)");
const QString ProposedName = QStringLiteral("Export.txt");

ExportContactsDialog::Chooser& chooser()
{
    static ExportContactsDialog::Chooser current;
    return current;
}

QString chooseFile(QWidget* parent)
{
    if (chooser())
        return chooser()(parent);
    QFileDialog dialog(parent, DialogTitle, QString(), Filter);
    dialog.setObjectName(QStringLiteral("ObjCommonDialog"));
    dialog.setAccessibleName(DialogTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(ProposedName);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

void ExportContactsDialog::SetChooser(Chooser c)
{
    chooser() = std::move(c);
}

void ExportContacts(QWidget* parent, const QString& Category, Connection& Xcon)
{
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("Label1_Click"));
    bool confirmed = false;
    QString fileName;
    g(1, [&] {
        confirmed = MsgBox::Show({Question, AppInfo::Title, MsgBox::Buttons::YesNo, MsgBox::Icon::Question})
            == MsgBox::Answer::Yes;
    });
    if (!g.test(2, [&] { return confirmed; }))
        return;
    g(3, [&] { fileName = chooseFile(parent); });
    if (g.test(4, [&] { return !fileName.isEmpty(); }))
        g(5, [&] { LstExport(fileName, Category, Xcon); });
}
