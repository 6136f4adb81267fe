#include "ui/datalink/FrmServerPassword.h"

#include "errors/Guard.h"
#include "ui_FrmServerPassword.h"

#include <QPushButton>

namespace {

std::function<std::optional<QString>(const QString&, bool)>& askForTests()
{
    static std::function<std::optional<QString>(const QString&, bool)> ask;
    return ask;
}

} // namespace

FrmServerPassword::FrmServerPassword(const QString& Account, bool Refused, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmServerPassword>())
{
    ui->setupUi(this);
    ui->ButtonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("تاييد"));
    ui->ButtonBox->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("تاييد"));
    ui->ButtonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("انصراف"));
    ui->ButtonBox->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("انصراف"));
    ui->LblAccount->setText(Account);
    ui->LblRefused->setVisible(Refused);
    connect(ui->TxtPassword, &QLineEdit::textChanged, this, &FrmServerPassword::TxtPassword_Change);
    TxtPassword_Change();
}

FrmServerPassword::~FrmServerPassword() = default;

QString FrmServerPassword::Password() const
{
    return ui->TxtPassword->text();
}

std::optional<QString> FrmServerPassword::Ask(const QString& Account, bool Refused, QWidget* parent)
{
    if (askForTests())
        return askForTests()(Account, Refused);
    FrmServerPassword dialog(Account, Refused, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Password();
}

void FrmServerPassword::SetAskForTests(std::function<std::optional<QString>(const QString& Account, bool Refused)> ask)
{
    askForTests() = std::move(ask);
}

// Runs for every keystroke in the password box. It writes no trace line (a
// silent guard): the lines would count the keystrokes, which is the
// password's length. Its one step, enabling a button, has nothing to report.
void FrmServerPassword::TxtPassword_Change()
{
    Guard g(Guard::Silent{});
    g(8, [&] { ui->ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(!ui->TxtPassword->text().isEmpty()); });
}
