#include "app/ModMain.h"

#include "ui/datalink/FrmDataLink.h"
#include "app/FrmToday.h"
#include "base/InstanceLock.h"
#include "base/ModrwINI.h"
#include "ui/common/MsgBox.h"
#include "errors/Failure.h"
#include "errors/Guard.h"

#include <QFileInfo>
#include <QWidget>

namespace ModMain {

namespace {

const QString InstanceName = QStringLiteral("KelvadDataProcessingZaduzIrav2.7");
const QString DataBaseTitle = QStringLiteral("اتصال به بانک");
const QString DataBaseNotFound = QStringLiteral("بانک يافت نشد...");

std::unique_ptr<InstanceLock> InstanceMutex;
std::unique_ptr<QWidget> MainForm;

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

// The windows of a running copy. The main window and its popup menus take the
// date window's place here.
void LoadWindows(bool Shown)
{
    MainForm = std::make_unique<FrmToday>();
    if (Shown)
        MainForm->show();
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
    DbConnection.reset();
    InstanceMutex.reset();
}

} // namespace ModMain
