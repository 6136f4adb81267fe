/*
 * Shows the error dialog that the error dispatcher opens for a failure and returns the button the
 * user chose as the dialog's result. The constructor builds the form and wires each button. It
 * then calls Form_Load, which picks one of three forms from the shared vbwErrHandler state: the
 * invitation to send a report, the thanks after a report was sent, or the notice that the report
 * was not made. ArrangeControls then sizes the dialog around the error text. The send button
 * stores the user's description back in vbwErrHandler before the dialog closes with the send code.
 */
#include "ui/errors/FrmErrHandler.h"

#include "base/AppInfo.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"
#include "errors/vbwReport.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui_FrmErrHandler.h"

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QWindow>

namespace {

const QString ReportRequest = QStringLiteral("با عرض پوزش براي اين خطا؛ ما براي اصلاح اين خطا آماده هستيم. ") + QStringLiteral("شما مي توانيد با ارسال اين گزارش از طريق ايميل ما را در اصلاح اين خطا ياري نماييد. ") + QStringLiteral("اگر آماده مي باشيد، لطفا فرم زير را تکميل نماييد و دکمه 'ارسال  گزارش خطا' را کليک نماييد. ")
    + QStringLiteral("با تشکر از شما به خاطر وقتي که در اختيار ما گذاشتيد.");
const QString DescribePrompt = QStringLiteral("< لطفا در اينجا براي توضيح دهيد که در حال انجام چه کاري بوديد که اين پيشامد(خطا) روي داد؟ >");
const QString ReportThanks = QStringLiteral("براي ارسال گزارش خطا از شما سپاسگزاريم.") + QStringLiteral("\r\n") + QStringLiteral("لطفا براي ادامه يکي از دکمه هاي زير را کليک نماييد...");
const QString CollectingNotice = QStringLiteral("برنامه در حال جمع آوري اطلاعات مورد نياز از کامپيوتر شما براي رفع اين خطا مي باشد. بعد از باز شدن پنجره ايميل، موارد را بررسي و دکمه ارسال را بزنيد.") + QStringLiteral("\r\n") + QStringLiteral("اين عمليات مدتي زماني طول مي کشد.")
    + QStringLiteral("\r\n") + QStringLiteral("منتظر بمانيد...");

const QString ReportNotPacked =
    QStringLiteral("متاسفانه گزارش خطا ساخته نشد: فايل هاي آن براي ارسال فشرده نشد. فايل ها در پوشه زير "
                   "نگهداري شده اند؛ مي توانيد آنها را به آدرس ");
const QString ReportNotPackedEnd = QStringLiteral(" ارسال نماييد.");
const QString ReportNothingWritten =
    QStringLiteral("متاسفانه گزارش خطا ساخته نشد: فايل هاي آن در پوشه زير نوشته نشد.");

// 260 twips of margin right of the error text.
constexpr int TextMargin = 17;
// Room under the action buttons when a long error text pushes them down.
constexpr int BottomMargin = 12;

// Labels and the text box break lines at LF.
QString shownText(QString text)
{
    // The text is taken by value, so the caller's string is left alone; for example "a\r\nb" comes
    // back as "a\nb".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// The customize hint together with only the title hint keeps a title bar but leaves out the
// window's other decorations, so the action buttons are the way out.
FrmErrHandler::FrmErrHandler(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , ui_(std::make_unique<Ui::FrmErrHandler>())
{
    ui_->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    ui_->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    // Each pair ties a button to the code that done() gives back as exec's result.
    const std::pair<QPushButton*, int> actions[] = {
        {ui_->cmdAction3, ActionCode::End},
        {ui_->cmdAction4, ActionCode::Retry},
        {ui_->cmdAction5, ActionCode::Skip},
        {ui_->cmdAction6, ActionCode::Ignore},
    };
    for (const auto& [button, code] : actions)
        connect(button, &QPushButton::clicked, this, [this, code = code] { done(code); });
    connect(ui_->cmdSendMail, &QPushButton::clicked, this, &FrmErrHandler::cmdSendMail_Click);
    connect(ui_->cmdLook, &QPushButton::clicked, this, &FrmErrHandler::cmdLook_Click);
    // Without this filter, eventFilter never sees the description box's focus changes.
    ui_->txtDescribe->installEventFilter(this);
    // Runs last because it reads and measures widgets that setupUi has just made.
    Form_Load();
}

FrmErrHandler::~FrmErrHandler() = default;

void FrmErrHandler::Form_Load()
{
    setWindowTitle(AppInfo::Title);
    ui_->lblErrorString->setText(shownText(vbwErrHandler::ErrorText));
    // The not-made case is checked before the plain sent case, so a failed report never shows the
    // thanks.
    if (vbwErrHandler::ReportSent && vbwErrHandler::LastReport != vbwErrHandler::ReportOutcome::Made) {
        ShowReportNotMade();
    } else if (vbwErrHandler::ReportSent) {
        ui_->lblReport->setText(shownText(ReportThanks));
        ui_->txtDescribe->clear();
        ui_->cmdSendMail->setEnabled(false);
        if (!vbwErrHandler::ReportArchive.isEmpty())
            SetReport(vbwErrHandler::ReportArchive);
    } else {
        ui_->lblReport->setText(ReportRequest);
        // The trailing newline puts the caret on a fresh line below the prompt.
        ui_->txtDescribe->setPlainText(DescribePrompt + QLatin1Char('\n'));
        // Only the invitation stays on top; cmdSendMail_Click lifts this flag before other windows
        // have to come up.
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    // A screen reader reads the error and the request themselves; the
    // descriptions say what each is.
    ui_->lblErrorString->setAccessibleName(ui_->lblErrorString->text());
    ui_->lblReport->setAccessibleName(ui_->lblReport->text());
    // Arranging comes after the texts are set, because the label's final size depends on its text.
    ArrangeControls();
    QApplication::beep();
}

// No thanks for a report that was not made: the user learns so, in the
// dialog's Persian, and finds the folder in the box below, where it can be
// copied; the review button opens the folder.
void FrmErrHandler::ShowReportNotMade()
{
    // FilesKept means the files are in ReportFolder but were not compressed; any other outcome
    // wrote nothing, so no folder is offered.
    const bool kept = vbwErrHandler::LastReport == vbwErrHandler::ReportOutcome::FilesKept;
    ui_->lblReport->setText(kept ? ReportNotPacked + vbwProtector::SupportAddress + ReportNotPackedEnd
                                 : ReportNothingWritten);
    ui_->txtDescribe->setPlainText(QDir::toNativeSeparators(vbwErrHandler::ReportFolder));
    ui_->txtDescribe->setLayoutDirection(Qt::LeftToRight);
    ui_->txtDescribe->setReadOnly(true);
    ui_->txtDescribe->setAccessibleName(QStringLiteral("پوشه گزارش خطا"));
    ui_->cmdSendMail->setEnabled(false);
    if (kept)
        SetReport(vbwErrHandler::ReportFolder);
}

void FrmErrHandler::SetReport(const QString& archive)
{
    // cmdLook_Click opens this path, which may be an archive or a folder.
    report_ = archive;
    ui_->cmdLook->setVisible(true);
}

void FrmErrHandler::cmdLook_Click()
{
    // The desktop's own handler opens the archive or the folder.
    QDesktopServices::openUrl(QUrl::fromLocalFile(report_));
}

void FrmErrHandler::ArrangeControls()
{
    QLabel* text = ui_->lblErrorString;
    QWidget* buttons = ui_->picButtons;
    // The send and review buttons grow into the free margin on their right
    // when the desktop's font needs more room than designed for their captions.
    const int room = buttons->width() - ui_->cmdSendMail->x() - 4;
    const int wanted = qMax(ui_->cmdSendMail->sizeHint().width(), ui_->cmdLook->sizeHint().width()) + 8;
    for (QPushButton* button : {ui_->cmdSendMail, ui_->cmdLook})
        button->resize(qBound(button->width(), wanted, room), button->height());
    text->adjustSize();
    // The dialog is as wide as the text's right edge plus the margin, or as the button panel,
    // whichever is wider. For example, a text at x 60 and 300 wide gives 377, so a 400-wide panel
    // decides.
    const int width = qMax(text->x() + text->width() + TextMargin, buttons->width());
    // Centres the panel across the dialog and places it right under the text, however tall the
    // text has grown.
    buttons->move((width - buttons->width()) / 2, text->y() + text->height());
    const int contentBottom = buttons->y() + ui_->cmdAction3->geometry().bottom() + BottomMargin;
    // The dialog keeps its designed height unless the buttons would fall below it.
    setFixedSize(width, qMax(height(), contentBottom));
    // screen() can be null before the window is shown, and then the dialog is not moved.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

// While the description box has the focus, Enter makes a new line there
// instead of sending, and typing replaces the whole prompt.
bool FrmErrHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->txtDescribe) {
        // Taking the default from the send button stops Enter from closing the dialog while the
        // user types. Selecting everything lets the first keystroke replace the prompt.
        if (event->type() == QEvent::FocusIn) {
            ui_->cmdSendMail->setDefault(false);
            ui_->txtDescribe->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            ui_->cmdSendMail->setDefault(true);
        }
    }
    // Passes every event on, so the box still handles its own focus events.
    return QDialog::eventFilter(watched, event);
}

void FrmErrHandler::cmdSendMail_Click()
{
    // Without this, the message box and the mail program could open behind the dialog.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, false);
    // Turns lines back into CRLF, the reverse of shownText, for the report.
    vbwErrHandler::UserDescription = ui_->txtDescribe->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    MsgBox::Show({shownText(CollectingNotice), AppInfo::Title, MsgBox::Buttons::Ok, MsgBox::Icon::Information});
    // Closes with the send code only after the user has acknowledged the notice.
    done(ActionCode::SendReport);
}
