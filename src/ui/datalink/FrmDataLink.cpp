#include "ui/datalink/FrmDataLink.h"

#include "data/ConnectionParts.h"
#include "data/Schema.h"
#include "errors/Guard.h"
#include "ui_FrmDataLink.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QString Module = QStringLiteral("FrmDataLink");

std::function<QString()>& promptForTests()
{
    static std::function<QString()> prompt;
    return prompt;
}

const QStringList PhoneBookTables = {Schema::tblPhones, Schema::tblCategory, Schema::tblFieldName};

// Whether a file is a phone book, and what to tell the user about it.
struct Verdict
{
    bool PhoneBook = false;
    QString Text;
};

// Opens the file read-only and says in Persian whether it is a phone book.
Verdict phoneBookVerdict(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {false, QStringLiteral("فايل بانک پيدا نشد.")};
    const QString name = QUuid::createUuid().toString();
    Verdict verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        if (!db.open()) {
            verdict.Text = QStringLiteral("بانک باز نشد: ") + db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                verdict.Text = QStringLiteral("اين فايل بانک اطلاعات نيست.");
            } else {
                QStringList tables;
                while (query.next())
                    tables << query.value(0).toString().toLower();
                verdict.PhoneBook = true;
                for (const QString& table : PhoneBookTables)
                    verdict.PhoneBook = verdict.PhoneBook && tables.contains(table.toLower());
                verdict.Text = verdict.PhoneBook ? QStringLiteral("اتصال برقرار شد: اين بانک يک دفترچه تلفن است.")
                                                 : QStringLiteral("اتصال برقرار شد، ولي اين بانک دفترچه تلفن نيست.");
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return verdict;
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
    connect(ui->CmdBrowse, &QPushButton::clicked, this, &FrmDataLink::CmdBrowse_Click);
    connect(ui->CmdTest, &QPushButton::clicked, this, &FrmDataLink::CmdTest_Click);
    connect(ui->TxtFile, &QLineEdit::textChanged, this, &FrmDataLink::TxtFile_Change);
    TxtFile_Change();
}

FrmDataLink::~FrmDataLink() = default;

QString FrmDataLink::ConnectionText() const
{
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

void FrmDataLink::CmdBrowse_Click()
{
    Guard g(Module, QStringLiteral("CmdBrowse_Click(Sub)"));
    const QString file = g.value(8, [&] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("انتخاب فايل بانک"),
                                            QFileInfo(ui->TxtFile->text().trimmed()).path(),
                                            QStringLiteral("بانک اطلاعات (*.db *.sqlite *.sqlite3);;همه فايل ها (*)"));
    });
    if (g.test(9, [&] { return !file.isEmpty(); }))
        g(10, [&] { ui->TxtFile->setText(file); });
}

void FrmDataLink::CmdTest_Click()
{
    Guard g(Module, QStringLiteral("CmdTest_Click(Sub)"));
    g(8, [&] { ui->LblResult->setText(phoneBookVerdict(QFileInfo(ui->TxtFile->text().trimmed()).absoluteFilePath()).Text); });
}

// Only a phone book is accepted, so nobody stores a file the program cannot
// open: any other choice is explained and the dialog stays open.
void FrmDataLink::accept()
{
    Guard g(Module, QStringLiteral("CmdOK_Click(Sub)"));
    Verdict verdict;
    g(8, [&] { verdict = phoneBookVerdict(QFileInfo(ui->TxtFile->text().trimmed()).absoluteFilePath()); });
    if (g.test(9, [&] { return verdict.PhoneBook; }))
        g(10, [&] { QDialog::accept(); });
    else
        g(11, [&] { ui->LblResult->setText(verdict.Text); });
}

void FrmDataLink::TxtFile_Change()
{
    Guard g(Module, QStringLiteral("TxtFile_Change(Sub)"));
    const QString text = g.value(8, [&] { return ConnectionText(); });
    g(9, [&] { ui->TxtConnection->setText(text); });
    g(10, [&] { ui->LblResult->clear(); });
    g(11, [&] { ui->CmdTest->setEnabled(!text.isEmpty()); });
    g(12, [&] { ui->ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty()); });
}
