#include "ui/datalink/FrmDataLink.h"

#include "base/Failure.h"
#include "desktop/Keyring.h"
#include "errors/Guard.h"
#include "store/book/Engines.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/postgres/ServerPasswords.h"
#include "ui/common/MsgBox.h"
#include "ui/convert/FrmConvert.h"
#include "ui_FrmDataLink.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QPushButton>

namespace {

const QString Module = QStringLiteral("FrmDataLink");

std::function<QString()>& promptForTests()
{
    static std::function<QString()> prompt;
    return prompt;
}

const QString AccessNotConverted =
    QStringLiteral("اين فايل دفترچه تلفن نسخه قبلي برنامه (Access) است و تا به دفترچه تلفن جديد تبديل نشود قابل "
                   "استفاده نيست.");

// A phone book of the old program, told by its name as the file dialog shows it.
bool isAccessFile(const QString& Path)
{
    return Path.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) && QFileInfo(Path).isFile();
}

const QString PhoneBookFound = QStringLiteral("اتصال برقرار شد: اين بانک يک دفترچه تلفن است.");

// What the user is told when the keyring did not take the password.
const QString KeyringSilent =
    QStringLiteral("جاکليدي ميز کار در چند ثانيه پاسخ نداد. کلمه عبور تا بستن برنامه در حافظه نگهداري مي شود و اگر "
                   "جاکليدي آن را نگه ندارد، در شروع بعدي دوباره پرسيده مي شود.");
const QString KeyringMissing =
    QStringLiteral("جاکليدي ميز کار در دسترس نيست. کلمه عبور فقط تا بستن برنامه در حافظه نگهداري مي شود و در شروع "
                   "بعدي دوباره پرسيده مي شود.");

// The SSL modes of a server connection as the user reads them, with the mode
// libpq knows them by; "prefer" is libpq's own default.
struct SslMode
{
    QString Text;
    QString Mode;
};
const QList<SslMode> SslModes = {
    {QStringLiteral("بدون رمزنگاري (disable)"), QStringLiteral("disable")},
    {QStringLiteral("رمزنگاري اگر سرور بخواهد (allow)"), QStringLiteral("allow")},
    {QStringLiteral("رمزنگاري در صورت امکان (prefer)"), QStringLiteral("prefer")},
    {QStringLiteral("فقط با رمزنگاري (require)"), QStringLiteral("require")},
    {QStringLiteral("رمزنگاري و بررسي گواهي سرور (verify-ca)"), QStringLiteral("verify-ca")},
    {QStringLiteral("رمزنگاري و بررسي گواهي و نام سرور (verify-full)"), QStringLiteral("verify-full")},
};
const QString DefaultSslMode = QStringLiteral("prefer");

// Whether a file or a server holds a phone book, and what to tell the user
// about it.
struct Verdict
{
    bool PhoneBook = false;
    QString Text;
};

// Looks at the phone book as the program will open it, with the typed
// password of a server (an empty one: the password already known for the
// account, or PostgreSQL's own ways), and says in Persian what stands in the
// way.
Verdict phoneBookVerdict(const QString& text, const QString& password)
{
    try {
        Engines::Probe(text, password);
    } catch (const Failure& failure) {
        switch (failure.Number()) {
        case DataErrors::FileNotFound: return {false, QStringLiteral("فايل بانک پيدا نشد.")};
        case DataErrors::DamagedFile: return {false, QStringLiteral("اين فايل بانک اطلاعات نيست.")};
        case DataErrors::ServerNotReached:
            return {false, QStringLiteral("سرور بانک پاسخ نمي دهد، نام سرور و درگاه را بررسي کنيد.")};
        case DataErrors::LoginRefused: return {false, QStringLiteral("سرور نام کاربر يا کلمه عبور را نپذيرفت.")};
        case DataErrors::NoPhoneBook: return {false, QStringLiteral("در اين بانک اطلاعات دفترچه تلفني پيدا نشد.")};
        default: return {false, QStringLiteral("بانک باز نشد: ") + failure.Description()};
        }
    }
    return {true, PhoneBookFound};
}

} // namespace

FrmDataLink::FrmDataLink(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmDataLink>())
{
    ui->setupUi(this);
    ui->ButtonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("تاييد"));
    ui->ButtonBox->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("تاييد"));
    ui->ButtonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("انصراف"));
    ui->ButtonBox->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("انصراف"));
    for (const SslMode& mode : SslModes)
        ui->CboSslMode->addItem(mode.Text, mode.Mode);
    ui->CboSslMode->setCurrentIndex(ui->CboSslMode->findData(DefaultSslMode));
    ui->TxtPort->setValidator(new QIntValidator(1, 65535, ui->TxtPort));
    connect(ui->CmdBrowse, &QPushButton::clicked, this, &FrmDataLink::CmdBrowse_Click);
    connect(ui->CmdTest, &QPushButton::clicked, this, &FrmDataLink::CmdTest_Click);
    connect(ui->OptServer, &QRadioButton::toggled, this, &FrmDataLink::OptSource_Click);
    connect(ui->TxtFile, &QLineEdit::textChanged, this, &FrmDataLink::TxtFile_Change);
    for (QLineEdit* field : {ui->TxtHost, ui->TxtPort, ui->TxtDatabase, ui->TxtUser})
        connect(field, &QLineEdit::textChanged, this, &FrmDataLink::TxtServer_Change);
    // A new password takes back the verdict of an earlier test. No handler of
    // ours runs for its keystrokes, so the trace log, which names every
    // handler run, does not count them.
    connect(ui->TxtPassword, &QLineEdit::textChanged, ui->LblResult, &QLabel::clear);
    connect(ui->CboSslMode, &QComboBox::currentIndexChanged, this, &FrmDataLink::TxtServer_Change);
    showChoice();
}

FrmDataLink::~FrmDataLink() = default;

QString FrmDataLink::ConnectionText() const
{
    if (serverChosen()) {
        ConnectionParts parts;
        parts.Host = ui->TxtHost->text().trimmed();
        parts.Port = ui->TxtPort->text().trimmed();
        parts.Database = ui->TxtDatabase->text().trimmed();
        parts.UserID = ui->TxtUser->text().trimmed();
        parts.SslMode = ui->CboSslMode->currentData().toString();
        return parts.Database.isEmpty() ? QString() : ServerConnectionTextFor(parts);
    }
    const QString file = ui->TxtFile->text().trimmed();
    if (file.isEmpty())
        return {};
    return ConnectionTextFor(QFileInfo(file).absoluteFilePath());
}

QString FrmDataLink::PromptNew(QWidget* parent)
{
    if (promptForTests())
        return promptForTests()();
    FrmDataLink dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.ConnectionText() : QString();
}

void FrmDataLink::SetPromptForTests(std::function<QString()> prompt)
{
    promptForTests() = std::move(prompt);
}

bool FrmDataLink::serverChosen() const
{
    return ui->OptServer->isChecked();
}

// Shows the fields of the chosen kind of phone book and the connection text
// they make; a change takes back the verdict of an earlier test.
void FrmDataLink::showChoice()
{
    ui->StkSource->setCurrentWidget(serverChosen() ? ui->PageServer : ui->PageFile);
    const QString text = ConnectionText();
    ui->TxtConnection->setText(text);
    ui->TxtConnection->setCursorPosition(0);
    ui->LblResult->clear();
    ui->CmdTest->setEnabled(!text.isEmpty());
    ui->ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
}

// The typed password of a confirmed server is remembered for this run, so
// that the phone book opens at once, and goes to the keyring for the next
// start; what the user must be told when the keyring did not take it, else
// nothing. An empty password leaves both alone: the server needs none, or
// PostgreSQL finds it its own way.
QString FrmDataLink::keepPassword()
{
    const QString password = ui->TxtPassword->text();
    if (password.isEmpty())
        return {};
    const QString account = ParseConnectionText(ConnectionText()).ServerAccount();
    ServerPasswords::Remember(account, password);
    switch (Keyring::Write(account, password).Outcome) {
    case Keyring::State::Stored: return {};
    case Keyring::State::NoAnswer: return KeyringSilent;
    default: return KeyringMissing;
    }
}

void FrmDataLink::CmdBrowse_Click()
{
    Guard g(Module, QStringLiteral("CmdBrowse_Click(Sub)"));
    const QString file = g.value(8, [&] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("انتخاب فايل بانک"),
                                            QFileInfo(ui->TxtFile->text().trimmed()).path(),
                                            QStringLiteral("بانک اطلاعات (*.db *.sqlite *.sqlite3 *.mdb);;"
                                                           "دفترچه تلفن نسخه قبلي - Access (*.mdb);;همه فايل ها (*)"));
    });
    if (g.test(9, [&] { return !file.isEmpty(); }))
        g(10, [&] { ui->TxtFile->setText(file); });
    // An Access book of the old program is offered to be converted at once.
    if (g.test(11, [&] { return !serverChosen() && isAccessFile(file); }))
        g(12, [&] { accept(); });
}

void FrmDataLink::CmdTest_Click()
{
    Guard g(Module, QStringLiteral("CmdTest_Click(Sub)"));
    if (g.test(8, [&] { return serverChosen(); }))
        g(9, [&] { ui->LblResult->setText(phoneBookVerdict(ConnectionText(), ui->TxtPassword->text()).Text); });
    else
        g(10, [&] { ui->LblResult->setText(phoneBookVerdict(ConnectionText(), QString()).Text); });
}

// Only a phone book is accepted, so nobody stores a file or a server the
// program cannot open: any other choice is explained and the dialog stays
// open. An Access book of the old program is offered to be converted into a
// new phone book beside it, which is then the one chosen; the Access file is
// never chosen itself.
void FrmDataLink::accept()
{
    Guard g(Module, QStringLiteral("CmdOK_Click(Sub)"));
    const QString file = g.value(8, [&] { return QFileInfo(ui->TxtFile->text().trimmed()).absoluteFilePath(); });
    if (g.test(9, [&] { return !serverChosen() && isAccessFile(file); })) {
        const QString converted = g.value(10, [&] { return FrmConvert::Offer(file, this); });
        if (g.test(11, [&] { return converted.isEmpty(); })) {
            g(12, [&] { ui->LblResult->setText(AccessNotConverted); });
            return;
        }
        g(13, [&] { ui->TxtFile->setText(ParseConnectionText(converted).DataSource); });
    }
    Verdict verdict;
    if (g.test(14, [&] { return serverChosen(); }))
        g(15, [&] { verdict = phoneBookVerdict(ConnectionText(), ui->TxtPassword->text()); });
    else
        g(16, [&] { verdict = phoneBookVerdict(ConnectionText(), QString()); });
    if (g.test(17, [&] { return !verdict.PhoneBook; })) {
        g(18, [&] { ui->LblResult->setText(verdict.Text); });
        return;
    }
    QString note;
    if (g.test(19, [&] { return serverChosen(); }))
        g(20, [&] { note = keepPassword(); });
    if (g.test(21, [&] { return !note.isEmpty(); }))
        g(22, [&] { MsgBox::Show({.text = note}); });
    g(23, [&] { QDialog::accept(); });
}

void FrmDataLink::OptSource_Click()
{
    Guard g(Module, QStringLiteral("OptSource_Click(Sub)"));
    g(8, [&] { showChoice(); });
}

void FrmDataLink::TxtFile_Change()
{
    Guard g(Module, QStringLiteral("TxtFile_Change(Sub)"));
    g(8, [&] { showChoice(); });
}

void FrmDataLink::TxtServer_Change()
{
    Guard g(Module, QStringLiteral("TxtServer_Change(Sub)"));
    g(8, [&] { showChoice(); });
}
