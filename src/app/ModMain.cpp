#include "app/ModMain.h"

#include "app/InstanceLock.h"
#include "app/SessionEnd.h"
#include "backup/DailyBackup.h"
#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "desktop/Keyring.h"
#include "errors/Guard.h"
#include "settings/ModrwINI.h"
#include "settings/Settings.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/postgres/ServerPasswords.h"
#include "ui/common/MsgBox.h"
#include "ui/convert/FrmConvert.h"
#include "ui/datalink/FrmDataLink.h"
#include "ui/datalink/FrmServerPassword.h"
#include "ui/main/FrmMain.h"
#include "ui/main/FrmMnu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSystemTrayIcon>

#include <optional>

namespace ModMain {

namespace {

const QString InstanceName = QStringLiteral("KelvadDataProcessingZaduzIrav2.7");
const QString DataBaseTitle = QStringLiteral("اتصال به بانک");

// The boxes of start-up.
const MsgBox::Request DataBaseMoved = {
    .text = QStringLiteral("برنامه توانايي اتصال به بانک را ندارد. محل بانک را مشخص کنيد.") + QStringLiteral("\r\n")
        + QStringLiteral("آيا شما مايل مي باشيد تنظيمات پايگاه داده به صورت اتوماتيک انجام شود ؟"),
    .title = DataBaseTitle,
    .buttons = MsgBox::Buttons::YesNo,
    .icon = MsgBox::Icon::Error};
const MsgBox::Request DataBaseNotFound = {
    .text = QStringLiteral("بانک يافت نشد..."), .title = DataBaseTitle, .icon = MsgBox::Icon::Error};
const MsgBox::Request StoreConnection = {.text = QStringLiteral("آيا تغيير رشته اتصال به بانک ذخيره و اعمال شود؟"),
                                         .title = DataBaseTitle,
                                         .buttons = MsgBox::Buttons::YesNo,
                                         .icon = MsgBox::Icon::Question};
const MsgBox::Request LockFailed = {
    .text = QStringLiteral("The mechanism to ensure only one instance of this app has failed for unknown reasons."),
    .title = QStringLiteral("Error"),
    .icon = MsgBox::Icon::Error,
    .rightToLeft = false};
const MsgBox::Request AlreadyRunning = {.text = QStringLiteral("برنامه در حال اجرا مي باشد."),
                                        .title = QStringLiteral("دفترچه تلفن..."),
                                        .icon = MsgBox::Icon::Information};

std::unique_ptr<InstanceLock> InstanceMutex;
std::unique_ptr<SessionEnd> SessionWatch;
std::unique_ptr<FrmMnu> MenuForm;
std::unique_ptr<FrmMain> MainForm;
// The day's copy of a phone-book file, made once the windows are up.
std::unique_ptr<DailyBackup> DayBackup;

// The database file named in the connection text, read as the connection
// reads it when it opens.
QString DataBaseFile(const QString& ConnectionText)
{
    return ParseConnectionText(ConnectionText).DataSource;
}

// A text that names an Access file: the connection cannot open it.
bool IsAccessText(const QString& ConnectionText)
{
    return ParseConnectionText(ConnectionText)
        .Provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive);
}

// The Access phone book of the old program that a Jet connection text names;
// empty for any other text, or when the file is nowhere to be found. A
// Windows path (C:\Program Files\...\DataB.mdb) that does not exist here is
// looked for by its file name, without regard to case, in the program
// folder's DataBase folder, where the old program kept it.
QString AccessBookFile(const QString& ConnectionText)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    if (!IsAccessText(ConnectionText) || parts.DataSource.isEmpty())
        return {};
    if (FileExists(parts.DataSource))
        return parts.DataSource;
    QString name = parts.DataSource;
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
    const QDir folder(ProgramFolder() + QStringLiteral("/DataBase"));
    for (const QString& entry : folder.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

// A phone book shared on a PostgreSQL server: there is no file to look for.
bool IsServerText(const QString& ConnectionText)
{
    return ParseConnectionText(ConnectionText).IsServer();
}

// The account a server phone book's password belongs to.
QString ServerAccount(const QString& ConnectionText)
{
    return ParseConnectionText(ConnectionText).ServerAccount();
}

// Brings the password of a server phone book from the keyring into memory,
// where every connection to the server finds it. True when a password is
// known for the account; a file, a desktop without a keyring, a keyring
// without the password or one that does not answer within a few seconds give
// false, and the user is asked when the server wants a password.
bool FetchServerPassword(const QString& ConnectionText)
{
    if (!IsServerText(ConnectionText))
        return false;
    const QString account = ServerAccount(ConnectionText);
    if (ServerPasswords::Find(account))
        return true;
    const Keyring::Answer kept = Keyring::Read(account);
    if (kept.Outcome != Keyring::State::Stored)
        return false;
    ServerPasswords::Remember(account, kept.Password);
    return true;
}

// Opens DbConnection. True when the server refused the login and Askable
// lets the user be asked for a password; every other failure is the failure
// of the caller's statement.
bool LoginRefused(const QString& ConnectionText, bool Askable)
{
    try {
        DbConnection->Open(ConnectionText, QString(), QString());
    } catch (const Failure& failure) {
        if (!Askable || failure.Number() != DataErrors::LoginRefused)
            throw;
        return true;
    }
    return false;
}

// Asks for the password of the server phone book; a password remembered
// already is one the server refused.
std::optional<QString> AskServerPassword(const QString& ConnectionText)
{
    const QString account = ServerAccount(ConnectionText);
    return FrmServerPassword::Ask(account, ServerPasswords::Find(account).has_value());
}

// The popup menus, then the main window: shown, or only loaded when started
// with "-auto" (minimised where the desktop has no notification area). The
// program lives on with its window hidden, until the exit is confirmed or the
// desktop session ends. The session's end is heard first, so that a failure
// there leaves no window half loaded.
void LoadWindows(bool Shown)
{
    QApplication::setQuitOnLastWindowClosed(false);
    SessionWatch = std::make_unique<SessionEnd>();
    MenuForm = std::make_unique<FrmMnu>();
    MainForm = std::make_unique<FrmMain>(*MenuForm, *DbConnection);
    MenuForm->SetMainWindow(MainForm.get());
    QObject::connect(MainForm.get(), &FrmMain::ExitAsking, &ReleaseInstanceMutex);
    QObject::connect(MainForm.get(), &FrmMain::ExitDeclined, &RetakeInstanceMutex);
    QObject::connect(MainForm.get(), &FrmMain::ExitConfirmed, [] { QCoreApplication::exit(0); });
    QObject::connect(SessionWatch.get(), &SessionEnd::Ended, MainForm.get(), &FrmMain::EndWithSession);
    if (Shown)
        MainForm->show();
    else if (!QSystemTrayIcon::isSystemTrayAvailable())
        MainForm->showMinimized();
    DayBackup = std::make_unique<DailyBackup>(DbConnection->Xcon().ConnectionText());
}

} // namespace

void Main(const QStringList& Arguments)
{
    Guard g(QStringLiteral("ModMain"), QStringLiteral("Main(Sub)"));
    const QString SettingsFile = g.value(8, [] { return SettingsPath(); });
    if (g.test(9, [&] { return !FileExists(SettingsFile); }))
        g(10, [] { WriteNewINI(); });
    QString ConnectionText = g.value(11, [] { return Settings::program().databaseLocation(); });
    // A phone book of the old program: offered to be made into a new phone
    // book beside it; on No, the Access file is left to the questions below.
    const QString AccessFile = g.value(12, [&] { return AccessBookFile(ConnectionText); });
    if (g.test(13, [&] { return !AccessFile.isEmpty(); })) {
        const QString Converted = g.value(14, [&] { return FrmConvert::Offer(AccessFile); });
        if (g.test(15, [&] { return !Converted.isEmpty(); })) {
            g(16, [&] { Settings::program().setDatabaseLocation(Converted); });
            g(17, [&] { ConnectionText = Converted; });
        }
    }
    const QString DataBasePath = g.value(18, [&] { return DataBaseFile(ConnectionText); });
    if (g.test(19, [&] {
            return !IsServerText(ConnectionText) && (IsAccessText(ConnectionText) || !FileExists(DataBasePath));
        })) {
        if (g.test(20, [] { return MsgBox::Ask(DataBaseMoved); })) {
            g(21, [] { Settings::program().setDatabaseLocation(DefaultConnectionText()); });
        } else {
            g.SkipErrors();
            const QString Chosen = g.value(22, [] { return FrmDataLink::PromptNew(); });
            g.Arm();
            if (g.test(23, [&] { return Chosen.trimmed().isEmpty(); })) {
                g(24, [] { MsgBox::Show(DataBaseNotFound); });
                return;
            }
            if (g.test(25, [] { return MsgBox::Ask(StoreConnection); })) {
                g(26, [&] { Settings::program().setDatabaseLocation(Chosen); });
            } else {
                g(27, [] { MsgBox::Show(DataBaseNotFound); });
                return;
            }
        }
    }
    g(28, [&] { ConnectionText = Settings::program().databaseLocation(); });
    g(29, [] { DbConnection = std::make_unique<PhoneBook>(); });
    const bool PasswordKnown = g.value(30, [&] { return FetchServerPassword(ConnectionText); });
    bool Refused = g.value(31, [&] { return LoginRefused(ConnectionText, !PasswordKnown); });
    // The server wants a password nobody gave: the user is asked until the
    // server takes it or the user cancels. It is kept in memory for this run
    // only.
    while (g.test(32, [&] { return Refused; })) {
        const std::optional<QString> Typed = g.value(33, [&] { return AskServerPassword(ConnectionText); });
        if (g.test(34, [&] { return !Typed.has_value(); })) {
            g(35, [] { MsgBox::Show(DataBaseNotFound); });
            return;
        }
        g(36, [&] { ServerPasswords::Remember(ServerAccount(ConnectionText), *Typed); });
        Refused = g.value(37, [&] { return LoginRefused(ConnectionText, true); });
    }
    if (g.test(38, [] { return IsFirstInstance(); })) {
        if (g.test(39, [&] { return Arguments == QStringList{QStringLiteral("-auto")}; }))
            g(40, [] { LoadWindows(false); });
        else
            g(41, [] { LoadWindows(true); });
    } else {
        g(42, [] { InstanceLock::RequestShow(InstanceName); });
    }
}

bool FileExists(const QString& Path)
{
    const QFileInfo file(Path);
    return !Path.isEmpty() && file.exists() && !file.isDir();
}

bool IsFirstInstance()
{
    // A retry after the lock was taken but its socket failed keeps the lock
    // this copy holds and tries the socket again.
    if (!InstanceMutex) {
        InstanceMutex = std::make_unique<InstanceLock>(InstanceName);
        QObject::connect(InstanceMutex.get(), &InstanceLock::ShowRequested, &RestoreMainWindow);
    }
    switch (InstanceMutex->Take()) {
    case InstanceLock::State::Owned:
        return true;
    case InstanceLock::State::Failed:
        MsgBox::Show(LockFailed);
        return true;
    case InstanceLock::State::HeldElsewhere:
        break;
    }
    MsgBox::Show(AlreadyRunning);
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
    if (!InstanceMutex)
        return;
    switch (InstanceMutex->Take()) {
    case InstanceLock::State::Owned:
        return;
    case InstanceLock::State::HeldElsewhere:
        throw Failure(70, QStringLiteral("Another copy of the program started while the exit question was open and "
                                         "now holds the lock that lets only one copy run: both copies run."));
    case InstanceLock::State::Failed:
        throw Failure(70, QStringLiteral("The lock that lets only one copy of the program run could not be taken "
                                         "back: later starts run beside this copy."));
    }
}

QWidget* MainWindow()
{
    return MainForm.get();
}

void RestoreMainWindow()
{
    Guard g(QStringLiteral("ModMain"), QStringLiteral("RestoreMainWindow(Sub)"));
    if (g.test(8, [] { return !MainForm; }))
        return;
    g(9, [] { MainForm->showNormal(); });
    g(10, [] { MainForm->raise(); });
    g(11, [] { MainForm->activateWindow(); });
}

void Unload()
{
    SessionWatch.reset();
    DayBackup.reset();
    MainForm.reset();
    MenuForm.reset();
    DbConnection.reset();
    InstanceMutex.reset();
}

} // namespace ModMain
