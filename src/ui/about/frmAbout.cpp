/*
 * An About dialog: ShowSingle reuses the dialog it built while that exists, the constructor sets
 * fonts, captions, the icon and two clickable labels, and Form_Load adds the version and centres
 * it. eventFilter turns left clicks on those labels into opening the web site or a mail message.
 * The System Information button leads to StartSysInfo, which finds the program through registry
 * reads in GetKeyValue and starts it, or shows a notice.
 */
#include "ui/about/frmAbout.h"

#include "base/AppInfo.h"
#include "base/Failure.h"
#include "desktop/RegistryValues.h"
#include "errors/Guard.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui_frmAbout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QtEndian>

namespace {

const QString Module = QStringLiteral("frmAbout");
const QString WebSiteCaption = QStringLiteral("وب سايت : ");
const QString SupportCaption = QStringLiteral("پشتيباني : ");
const QString SalesCaption = QStringLiteral("واحد فروش : ");
const QString SalesTelephone = QStringLiteral("021-88000000");
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Starting the program failed, or there is none to start.
Failure unavailable()
{
    return Failure(53, Unavailable);
}

} // namespace

frmAbout* frmAbout::ShowSingle(QWidget* Parent)
{
    // QPointer turns null once deleteLater has run, so the next call builds a new dialog; Parent
    // counts only in that building call.
    static QPointer<frmAbout> shown;
    if (!shown) {
        shown = new frmAbout(Parent);
        // Closed by its button, Enter, Esc or the title bar, it is unloaded.
        connect(shown, &QDialog::finished, shown, &QObject::deleteLater);
    }
    // An existing dialog is also raised and activated, coming to the front.
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui_(std::make_unique<Ui::frmAbout>())
{
    ui_->setupUi(this);
    // Fixes the designer's size, so the dialog cannot be resized.
    setFixedSize(size());
    setFont(PersianFonts::DialogFont(8.25));
    ui_->lblTitle->setFont(PersianFonts::DialogFont(9, true));
    for (QLabel* label : {ui_->LblKelvad, ui_->Label1, ui_->Label3})
        label->setFont(PersianFonts::DialogFont(11.25));
    // Only these two act as links; a QLabel has no clicked signal, so the filter catches their
    // clicks.
    for (QLabel* link : {ui_->LblKelvad, ui_->Label1}) {
        QPalette blue = link->palette();
        blue.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
        link->setPalette(blue);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // The application's icon when it has one, else the style's information icon.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_FileDialogInfoView)
                                                           : QApplication::windowIcon();
    ui_->picIcon->setPixmap(icon.pixmap(32, 32));
    // A left-to-right mark keeps the Latin text and the number in their own
    // order after the Persian caption ("021-88000000", not "88000000-021").
    const QChar ltr(0x200E);
    ui_->LblKelvad->setText(WebSiteCaption + ltr + AppInfo::WebSite);
    ui_->Label1->setText(SupportCaption + ltr + AppInfo::SupportMail);
    ui_->Label3->setText(SalesCaption + ltr + SalesTelephone);
    // A screen reader reads the addresses and the number themselves; the
    // description says what each is.
    for (QLabel* label : {ui_->LblKelvad, ui_->Label1, ui_->Label3})
        label->setAccessibleName(label->text());
    // The one button answers Enter as the default button, and Esc closes
    // the dialog as it does.
    connect(ui_->cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(ui_->cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    Form_Load();
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load()
{
    Guard g(Module, QStringLiteral("Form_Load(Sub)"));
    g(8, [&] {
        ui_->lblVersion->setText(QStringLiteral("Version ") + AppInfo::VersionText());
        ui_->lblVersion->setAccessibleName(ui_->lblVersion->text());
    });
    g(9, [&] {
        // With no screen the dialog stays put; otherwise its centre goes to the centre of the
        // screen's available area.
        if (const QScreen* shown = screen())
            move(shown->availableGeometry().center() - rect().center());
    });
}

void frmAbout::cmdOK_Click()
{
    Guard g(Module, QStringLiteral("cmdOK_Click(Sub)"));
    // close() rejects the dialog as Esc does, so finished fires and ShowSingle's connection
    // deletes it.
    g(8, [&] { close(); });
}

void frmAbout::cmdSysInfo_Click()
{
    Guard g(Module, QStringLiteral("cmdSysInfo_Click(Sub)"));
    g(8, [&] { StartSysInfo(); });
}

void frmAbout::LblKelvad_Click()
{
    Guard g(Module, QStringLiteral("LblKelvad_Click(Sub)"));
    // fromUserInput adds a scheme when the address lacks one, so a bare host opens as a web page.
    g(8, [&] { QDesktopServices::openUrl(QUrl::fromUserInput(AppInfo::WebSite)); });
}

void frmAbout::Label1_Click()
{
    Guard g(Module, QStringLiteral("Label1_Click(Sub)"));
    g(8, [&] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + AppInfo::SupportMail)); });
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release counts; the event is not consumed, so the label still receives
    // it.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui_->LblKelvad)
            LblKelvad_Click();
        else if (watched == ui_->Label1)
            Label1_Click();
    }
    return QDialog::eventFilter(watched, event);
}

bool frmAbout::GetKeyValue(RootKey KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    Guard g(Module, QStringLiteral("GetKeyValue(Function)"));
    bool result = false;
    HKEY hKey = 0;
    long rc = ERROR_SUCCESS;
    QByteArray buffer;
    quint32 size = 0;
    quint32 type = 0;
    g(8, [&] { rc = RegOpenKeyExA(KeyRoot, KeyName, 0, KEY_ALL_ACCESS_BUT_DELETE, hKey); });
    // found stays true only when the key opens and the value is then read.
    bool found = g.test(9, [&] { return rc == ERROR_SUCCESS; });
    if (found) {
        g(10, [&] {
            buffer = QByteArray(1024, '\0');
            size = 1024;
        });
        g(11, [&] { rc = RegQueryValueExA(hKey, SubKeyRef, type, buffer, size); });
        found = g.test(12, [&] { return rc == ERROR_SUCCESS; });
    }
    if (!found) {
        g(13, [&] {
            KeyVal.clear();
            RegCloseKey(hKey);
        });
        return result;
    }
    g(14, [&] {
        // The returned bytes, without a terminating NUL.
        const qsizetype kept = size > 0 && buffer.at(size - 1) == '\0' ? size - 1 : size;
        buffer.truncate(kept);
    });
    g(15, [&] {
        // For any other type KeyVal keeps what it held, and the result is still true.
        if (type == REG_SZ)
            KeyVal = QString::fromLocal8Bit(buffer);
        else if (type == REG_DWORD)
            KeyVal = QString::number(qFromLittleEndian<quint32>(buffer.leftJustified(4, '\0').constData()));
    });
    g(16, [&] { RegCloseKey(hKey); });
    g(17, [&] { result = true; });
    return result;
}

void frmAbout::StartSysInfo()
{
    Guard g(Module, QStringLiteral("StartSysInfo(Sub)"));
    // Past its entry, every failure of this procedure ends in the notice
    // that there is no system-information program.
    try {
        QString SysInfoPath;
        // First the program's own PATH value, failing that the MSINFO folder under the second key.
        if (!GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("PATH"), SysInfoPath)) {
            if (!GetKeyValue(HKEY_LOCAL_MACHINE, MsInfoLocationKey, QStringLiteral("MSINFO"), SysInfoPath))
                throw unavailable();
            // MSINFO names a folder; MSINFO32.EXE inside it must exist as a file.
            SysInfoPath = QDir(SysInfoPath).filePath(QStringLiteral("MSINFO32.EXE"));
            if (!QFileInfo(SysInfoPath).isFile())
                throw unavailable();
        }
        if (!QProcess::startDetached(SysInfoPath, {}))
            throw unavailable();
    } catch (const std::exception&) {
        MsgBox::Request notice{Unavailable, AppInfo::Title, MsgBox::Buttons::Ok, MsgBox::Icon::None};
        // The notice text is English, so right-to-left layout is turned off.
        notice.rightToLeft = false;
        MsgBox::Show(notice);
    }
}
