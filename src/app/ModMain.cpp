#include "app/ModMain.h"

#include "ui/datalink/FrmDataLink.h"
#include "base/InstanceLock.h"
#include "base/ModrwINI.h"
#include "ui/common/MsgBox.h"
#include "ui/main/FrmMain.h"
#include "ui/main/FrmMnu.h"
#include "errors/Failure.h"
#include "errors/Guard.h"

#include <QApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>

namespace ModMain {

namespace {

const QString InstanceName = QStringLiteral("KelvadDataProcessingZaduzIrav2.7");
const QString DataBaseTitle = QStringLiteral("اتصال به بانک");
const QString DataBaseNotFound = QStringLiteral("بانک يافت نشد...");

std::unique_ptr<InstanceLock> InstanceMutex;
std::unique_ptr<FrmMnu> MenuForm;
std::unique_ptr<FrmMain> MainForm;

// The path between the first "Source=" and the first ";Persist", both matched
// exactly; a text without ";Persist" gives a negative length, which fails.
QString DataBaseFile(const QString& ConnectionText)
{
    const qsizetype s = ConnectionText.indexOf(QStringLiteral("Source=")) + 1;
    const qsizetype p = ConnectionText.indexOf(QStringLiteral(";Persist")) + 1;
    const qsizetype length = p - s - 7;
    if (length < 0)
        throw Failure(5, QStringLiteral("Invalid procedure call or argument"));
    return ConnectionText.mid(s + 7 - 1, length);
}

// The popup menus, then the main window: shown, or only loaded when started
// with "-auto" (minimised where the desktop has no notification area). The
// program lives on with its window hidden, until the exit is confirmed.
void LoadWindows(bool Shown)
{
    QApplication::setQuitOnLastWindowClosed(false);
    MenuForm = std::make_unique<FrmMnu>();
    MainForm = std::make_unique<FrmMain>(*MenuForm, DbConnection);
    MenuForm->SetMainWindow(MainForm.get());
    QObject::connect(MainForm.get(), &FrmMain::ExitAsking, &ReleaseInstanceMutex);
    QObject::connect(MainForm.get(), &FrmMain::ExitDeclined, &RetakeInstanceMutex);
    QObject::connect(MainForm.get(), &FrmMain::ExitConfirmed, [] { QCoreApplication::exit(0); });
    if (Shown)
        MainForm->show();
    else if (!QSystemTrayIcon::isSystemTrayAvailable())
        MainForm->showMinimized();
}

} // namespace

void Main(const QStringList& Arguments)
{
    Guard g(QStringLiteral("ModMain"), QStringLiteral("Main(Sub)"));
    QString SettingsFile;
    QString ConnectionText;
    QString DataBasePath;
    g(8, [&] { SettingsFile = SettingsPath(); });
    if (g.test(9, [&] { return !FileExists(SettingsFile); }))
        g(10, [&] { WriteNewINI(); });
    g(11, [&] { ConnectionText = ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsFile); });
    g(12, [&] { DataBasePath = DataBaseFile(ConnectionText); });
    if (g.test(13, [&] { return !FileExists(DataBasePath); })) {
        const bool automatic = g.test(14, [&] {
            return MsgBox::Show({.text = QStringLiteral("برنامه توانايي اتصال به بانک را ندارد. محل بانک را مشخص کنيد.")
                                     + QStringLiteral("\r\n")
                                     + QStringLiteral("آيا شما مايل مي باشيد تنظيمات پايگاه داده به صورت اتوماتيک انجام شود ؟"),
                                 .title = DataBaseTitle,
                                 .buttons = MsgBox::Buttons::YesNo,
                                 .icon = MsgBox::Icon::Error})
                == MsgBox::Answer::Yes;
        });
        if (automatic) {
            g(15, [&] {
                WriteToINI(QStringLiteral("Data Base"), QStringLiteral("Location"), DefaultConnectionText(), SettingsFile);
            });
        } else {
            QString Chosen;
            g.SkipErrors();
            g(16, [&] { Chosen = FrmDataLink::PromptNew(); });
            g.Arm();
            auto notFound = [&] {
                MsgBox::Show({.text = DataBaseNotFound, .title = DataBaseTitle, .icon = MsgBox::Icon::Error});
            };
            if (g.test(17, [&] { return Chosen.trimmed().isEmpty(); })) {
                g(18, notFound);
                return;
            }
            const bool store = g.test(19, [&] {
                return MsgBox::Show({.text = QStringLiteral("آيا تغيير رشته اتصال به بانک ذخيره و اعمال شود؟"),
                                     .title = DataBaseTitle,
                                     .buttons = MsgBox::Buttons::YesNo,
                                     .icon = MsgBox::Icon::Question})
                    == MsgBox::Answer::Yes;
            });
            if (store) {
                g(20, [&] { WriteToINI(QStringLiteral("Data Base"), QStringLiteral("Location"), Chosen, SettingsFile); });
            } else {
                g(21, notFound);
                return;
            }
        }
    }
    g(22, [&] { ConnectionText = ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsFile); });
    g(23, [&] { DbConnection = std::make_shared<Connection>(); });
    g(24, [&] { DbConnection->Open(ConnectionText, QString(), QString()); });
    if (g.test(25, [&] { return IsFirstInstance(); })) {
        if (g.test(26, [&] { return Arguments == QStringList{QStringLiteral("-auto")}; }))
            g(27, [&] { LoadWindows(false); });
        else
            g(28, [&] { LoadWindows(true); });
    } else {
        g(29, [&] { InstanceLock::RequestShow(InstanceName); });
    }
}

bool FileExists(const QString& Path)
{
    const QFileInfo file(Path);
    return !Path.isEmpty() && file.exists() && !file.isDir();
}

bool IsFirstInstance()
{
    InstanceMutex = std::make_unique<InstanceLock>(InstanceName);
    QObject::connect(InstanceMutex.get(), &InstanceLock::ShowRequested, &RestoreMainWindow);
    switch (InstanceMutex->Take()) {
    case InstanceLock::State::Owned:
        return true;
    case InstanceLock::State::Failed:
        MsgBox::Show({.text = QStringLiteral(
                          "The mechanism to ensure only one instance of this app has failed for unknown reasons."),
                      .title = QStringLiteral("Error"),
                      .icon = MsgBox::Icon::Error,
                      .rightToLeft = false});
        return true;
    case InstanceLock::State::HeldElsewhere:
        break;
    }
    MsgBox::Show({.text = QStringLiteral("برنامه در حال اجرا مي باشد."),
                  .title = QStringLiteral("دفترچه تلفن..."),
                  .icon = MsgBox::Icon::Information});
    InstanceMutex.reset();
    return false;
}

void ReleaseInstanceMutex()
{
    if (InstanceMutex)
        InstanceMutex->Release();
}

void RetakeInstanceMutex()
{
    if (InstanceMutex)
        InstanceMutex->Take();
}

QWidget* MainWindow()
{
    return MainForm.get();
}

void RestoreMainWindow()
{
    if (!MainForm)
        return;
    MainForm->showNormal();
    MainForm->raise();
    MainForm->activateWindow();
}

void Unload()
{
    MainForm.reset();
    MenuForm.reset();
    DbConnection.reset();
    InstanceMutex.reset();
}

} // namespace ModMain
