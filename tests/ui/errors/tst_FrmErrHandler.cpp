/*
 * Tests the error dialog FrmErrHandler and the timer pausing of WindowTimers. Before each test,
 * init resets the error handler's dispatcher and puts the sample failure into the static
 * vbwErrHandler::ErrorText, which each dialog built afterwards shows. Some tests set other
 * vbwErrHandler statics (ReportSent, ReportArchive, LastReport, ReportFolder) before building the
 * dialog, and each assertion checks what the new dialog shows. Because exec blocks the test's own
 * code, modal runs are driven by whenShown: it polls the top-level widgets and acts on the dialog
 * once it is visible. The sending test reaches the dialog through a Guard whose statement throws,
 * and a MsgBox responder answers the notice.
 */
#include "Child.h"
#include "TestFolder.h"

#include "base/AppInfo.h"
#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"
#include "errors/vbwReport.h"
#include "ui/common/MsgBox.h"
#include "ui/errors/FrmErrHandler.h"
#include "ui/errors/InstallErrorDialog.h"
#include "ui/errors/WindowTimers.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The lines end in \r\n, and the dialog's label must show them as \n. For example, "application:
// \r\n\r\nError 3021" is expected as "application: \n\nError 3021".
const QString ErrorText = QStringLiteral(
    "An unexpected error has occurred in this application: \r\n\r\nError 3021\r\nDescription: Either BOF or EOF "
    "is True\r\nProject: KelvadZaduzIrav\r\nModule: ClsDataBase\r\nProcedure: GetAllCats(Function)\r\nLine: 9\r\n"
    "Version: 2.9.314\r\n");

// Runs action on the first visible top-level widget of type T once it shows.
template <class T>
void whenShown(std::function<void(T*)> action)
{
    // The timer has no parent and deletes itself through deleteLater once it finds a match; if no
    // such window ever shows, it keeps polling.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A dialog that is built but not yet shown by exec is passed over until a later tick
            // finds it visible.
            if (auto* found = qobject_cast<T*>(window); found && found->isVisible()) {
                // Deletion is deferred to the event loop, so the lambda and its captured action
                // stay alive while action runs.
                poll->deleteLater();
                // The timer stops before action runs, because action may open a nested event loop
                // (a click that shows a message box or another dialog), where a still-running
                // timer would fire and run action again.
                poll->stop();
                action(found);
                return;
            }
        }
    });
    poll->start(10);
}

} // namespace

class TstFrmErrHandler : public QObject
{
    Q_OBJECT

private slots:
    // This runs before every test function, so each one starts from the same ErrorText, even after
    // a test that edits it.
    void init()
    {
        vbwErrHandler::ResetDispatcherForTests();
        vbwErrHandler::ErrorText = ErrorText;
    }

    void showsTheFailureAndInvitesAReport()
    {
        FrmErrHandler dialog;
        QCOMPARE(dialog.windowTitle(), AppInfo::Title);
        // The label shows the error text with \r\n turned into \n.
        QCOMPARE(child<QLabel>(&dialog, "lblErrorString")->text(), QString(ErrorText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(child<QLabel>(&dialog, "lblReport")->text(), QStringLiteral("با عرض پوزش براي اين خطا؛ ما براي اصلاح اين خطا آماده هستيم. شما مي توانيد با ارسال اين گزارش از طريق ايميل ما را در اصلاح اين خطا ياري نماييد. اگر آماده مي باشيد، لطفا فرم زير را تکميل نماييد و دکمه 'ارسال  گزارش خطا' را کليک نماييد. با تشکر از شما به خاطر وقتي که در اختيار ما گذاشتيد."));
        QCOMPARE(child<QPlainTextEdit>(&dialog, "txtDescribe")->toPlainText(), QStringLiteral("< لطفا در اينجا براي توضيح دهيد که در حال انجام چه کاري بوديد که اين پيشامد(خطا) روي داد؟ >\n"));
        const std::pair<const char*, QString> captions[] = {
            {"cmdSendMail", QStringLiteral("ارسال &گزارش خطا")}, {"cmdLook", QStringLiteral("بازريني گزارش")},
            {"cmdAction3", QStringLiteral("&خاتمه دادن")},  {"cmdAction4", QStringLiteral("سعي &مجدد")},
            {"cmdAction5", QStringLiteral("&رد کردن")},  {"cmdAction6", QStringLiteral("اين خطا ناديده گرفته شود")},
        };
        // Each of the six buttons must have its expected caption (& marks the mnemonic), a
        // right-to-left layout and a non-empty accessible name.
        for (const auto& [name, caption] : captions) {
            auto* button = child<QPushButton>(&dialog, name);
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->layoutDirection(), Qt::RightToLeft);
            QVERIFY(!button->accessibleName().isEmpty());
        }
        auto* send = child<QPushButton>(&dialog, "cmdSendMail");
        QVERIFY(send->isDefault() && send->isEnabled());
        QVERIFY(child<QPushButton>(&dialog, "cmdLook")->isHidden());
        // The stay-on-top flag is checked only before a report is sent; after one, the dialog
        // drops it.
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(child<QLabel>(&dialog, "lblReport")->layoutDirection(), Qt::RightToLeft);
        // A screen reader reads the error and the request themselves.
        for (const char* name : {"lblErrorString", "lblReport"}) {
            QLabel* label = child<QLabel>(&dialog, name);
            // The accessible Name must be exactly the label's visible text, and the description
            // must be set separately.
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
            QVERIFY(!label->accessibleDescription().isEmpty());
        }
    }

    void afterTheReportShowsItsThanks()
    {
        // With ReportSent set before construction, the dialog builds its after-report state: the
        // thanks text, an empty description box, a disabled send button and no stay-on-top flag.
        vbwErrHandler::ReportSent = true;
        FrmErrHandler dialog;
        QCOMPARE(child<QLabel>(&dialog, "lblReport")->text(), QStringLiteral("براي ارسال گزارش خطا از شما سپاسگزاريم.\nلطفا براي ادامه يکي از دکمه هاي زير را کليک نماييد..."));
        QVERIFY(child<QPlainTextEdit>(&dialog, "txtDescribe")->toPlainText().isEmpty());
        QVERIFY(!child<QPushButton>(&dialog, "cmdSendMail")->isEnabled());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowStaysOnTopHint));
        // No archive was made: nothing to review.
        QVERIFY(child<QPushButton>(&dialog, "cmdLook")->isHidden());

        // Setting ReportArchive is enough to show cmdLook; the test never creates a file at this
        // path.
        vbwErrHandler::ReportArchive = QStringLiteral("/tmp/Error report for KelvadZaduzIrav 2.9.314.zip");
        FrmErrHandler withArchive;
        QVERIFY(!child<QPushButton>(&withArchive, "cmdLook")->isHidden());
    }

    // A report that could not be made thanks nobody: the dialog says so in
    // English, shows the folder that keeps the files, and reviews it.
    void reportNotMadeSaysSoAndWhere_data()
    {
        QTest::addColumn<vbwErrHandler::ReportOutcome>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("review");
        // Each row holds the report outcome, the text lblReport should show, and whether cmdLook
        // is visible. FilesKept expects the support address that the test function sets, plus the
        // review button; NothingWritten expects neither.
        QTest::newRow("files kept") << vbwErrHandler::ReportOutcome::FilesKept
                                    << QStringLiteral("متاسفانه گزارش خطا ساخته نشد: فايل هاي آن براي ارسال فشرده "
                                                      "نشد. فايل ها در پوشه زير نگهداري شده اند؛ مي توانيد آنها را "
                                                      "به آدرس support@kelvad.example ارسال نماييد.")
                                    << true;
        QTest::newRow("nothing written") << vbwErrHandler::ReportOutcome::NothingWritten
                                         << QStringLiteral("متاسفانه گزارش خطا ساخته نشد: فايل هاي آن در پوشه زير "
                                                           "نوشته نشد.")
                                         << false;
    }
    void reportNotMadeSaysSoAndWhere()
    {
        QFETCH(vbwErrHandler::ReportOutcome, outcome);
        QFETCH(QString, text);
        QFETCH(bool, review);
        vbwProtector::SupportAddress = QStringLiteral("support@kelvad.example");
        vbwErrHandler::ReportSent = true;
        // ReportSent is also true, so LastReport chooses which failure message takes the place of
        // the thanks.
        vbwErrHandler::LastReport = outcome;
        vbwErrHandler::ReportFolder = QStringLiteral("/home/user/phonebook/Error Report Files/");
        FrmErrHandler dialog;
        auto* report = child<QLabel>(&dialog, "lblReport");
        QCOMPARE(report->text(), text);
        QCOMPARE(report->layoutDirection(), Qt::RightToLeft);
        auto* folder = child<QPlainTextEdit>(&dialog, "txtDescribe");
        // In this state txtDescribe holds ReportFolder, read-only, instead of the user's
        // description.
        QCOMPARE(folder->toPlainText(), vbwErrHandler::ReportFolder);
        QVERIFY(folder->isReadOnly());
        QVERIFY(!child<QPushButton>(&dialog, "cmdSendMail")->isEnabled());
        QCOMPARE(!child<QPushButton>(&dialog, "cmdLook")->isHidden(), review);
        // The address is cleared so that dialogs in later tests don't carry it in their text.
        vbwProtector::SupportAddress.clear();
    }

    void widthFollowsTheErrorTextButNeverNarrowerThanTheButtons()
    {
        FrmErrHandler narrow;
        auto* buttons = child<QWidget>(&narrow, "picButtons");
        // With the short text, the button strip sets the width: the dialog is exactly as wide as
        // picButtons, and the strip sits at x 0.
        QCOMPARE(narrow.width(), buttons->width());
        QCOMPARE(buttons->x(), 0);

        // Putting 300 'x' characters in place of the description makes the label wider than the
        // buttons, so the label now decides the width.
        vbwErrHandler::ErrorText.replace(QStringLiteral("Either BOF or EOF is True"), QString(300, QLatin1Char('x')));
        FrmErrHandler wide;
        auto* text = child<QLabel>(&wide, "lblErrorString");
        auto* wideButtons = child<QWidget>(&wide, "picButtons");
        // The width is the label's right edge plus a 17-pixel margin.
        QCOMPARE(wide.width(), text->x() + text->width() + 17);
        QVERIFY(wide.width() > wideButtons->width());
        // The strip is centred within one pixel to allow for integer halving. For example, a width
        // of 900 and a strip of 600 give an x of 150.
        QVERIFY(qAbs(wideButtons->x() - (wide.width() - wideButtons->width()) / 2) <= 1);
        QCOMPARE(wideButtons->y(), text->y() + text->height());
        // The whole frame must sit at the centre of the screen's available area, within one pixel
        // on each axis.
        const QPoint offCentre = wide.frameGeometry().center() - wide.screen()->availableGeometry().center();
        QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2 pixels off the centre").arg(offCentre.x()).arg(offCentre.y())));
    }

    void descriptionBoxTakesTheDefaultRoleWhileFocused()
    {
        FrmErrHandler dialog;
        dialog.show();
        // Focus only moves inside an active window, so the test waits for it before calling
        // setFocus.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* describe = child<QPlainTextEdit>(&dialog, "txtDescribe");
        auto* send = child<QPushButton>(&dialog, "cmdSendMail");
        describe->setFocus();
        // While the description box has focus, the send button is not default. Focus also selects
        // the whole text, as the next check shows.
        QVERIFY(!send->isDefault());
        QCOMPARE(describe->textCursor().selectedText().size(), describe->toPlainText().size());
        describe->clearFocus();
        QVERIFY(send->isDefault());
    }

    // The code each button's exec returns matches the digit in its name. An empty name closes the
    // window instead and expects 0.
    void actionButtonsCloseWithTheirCode_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::newRow("end") << "cmdAction3" << 3;
        QTest::newRow("retry") << "cmdAction4" << 4;
        QTest::newRow("skip") << "cmdAction5" << 5;
        QTest::newRow("ignore") << "cmdAction6" << 6;
        QTest::newRow("closed") << QString() << 0;
    }
    void actionButtonsCloseWithTheirCode()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        // This is set up before exec, since exec blocks until the dialog closes; the poll timer
        // then fires inside exec's event loop.
        whenShown<FrmErrHandler>([button](FrmErrHandler* dialog) {
            if (button.isEmpty())
                dialog->close();
            else
                QTest::mouseClick(child<QPushButton>(dialog, button.toLatin1().constData()), Qt::LeftButton);
        });
        FrmErrHandler dialog;
        QCOMPARE(dialog.exec(), code);
    }

    void sendingTheReportShowsTheNoticeThenTheThanks()
    {
        const TestFolder folder;
        InstallErrorDialog();
        // The report itself is walked by its own tests: here it finds no
        // component and no desktop, and every step passes quietly.
        vbwErrHandler::SetReportComponentFactory({});
        // With no report component and no desktop, the send step has nothing to open, so the test
        // only observes the notice and the second dialog.
        vbwErrHandler::SetReportDesktop(nullptr);
        const QString typed = QStringLiteral("line one\nline two");
        MsgBox::Request notice;
        // The responder records the notice and answers Ok.
        MsgBox::SetResponder([&](const MsgBox::Request& request) {
            notice = request;
            // The first dialog closes once the notice is answered; the
            // report call shows the second one.
            whenShown<FrmErrHandler>([](FrmErrHandler* second) {
                // cmdAction5 closes with code 5, as the skip row above shows, so the guard goes on
                // to statement 10.
                QTest::mouseClick(child<QPushButton>(second, "cmdAction5"), Qt::LeftButton);
            });
            return MsgBox::Answer::Ok;
        });
        // The typed text uses \n so the test can check how it is stored.
        whenShown<FrmErrHandler>([&](FrmErrHandler* first) {
            child<QPlainTextEdit>(first, "txtDescribe")->setPlainText(typed);
            QTest::mouseClick(child<QPushButton>(first, "cmdSendMail"), Qt::LeftButton);
        });
        Guard g(QStringLiteral("ClsDataBase"), QStringLiteral("GetAllCats(Function)"));
        bool next = false;
        // Error 3021 at statement 9 opens the first dialog. The handlers set up above run inside
        // its event loop before g returns.
        g(9, [] { throw Failure(3021, QStringLiteral("Either BOF or EOF is True")); });
        g(10, [&] { next = true; });
        // This clears the error dialog and timer control held by vbwErrHandler, and the MsgBox
        // responder, so no later test reaches them.
        vbwErrHandler::SetErrorDialog(nullptr);
        vbwErrHandler::SetTimerControl(nullptr);
        MsgBox::SetResponder({});

        QVERIFY(next);
        QVERIFY(vbwErrHandler::ReportSent);
        // "line one\nline two" is stored as "line one\r\nline two".
        QCOMPARE(vbwErrHandler::UserDescription, QStringLiteral("line one\r\nline two"));
        QCOMPARE(notice.icon, MsgBox::Icon::Information);
        QCOMPARE(notice.title, AppInfo::Title);
        QCOMPARE(notice.text, QStringLiteral("برنامه در حال جمع آوري اطلاعات مورد نياز از کامپيوتر شما براي رفع اين خطا مي باشد. بعد از باز شدن پنجره ايميل، موارد را بررسي و دکمه ارسال را بزنيد.\nاين عمليات مدتي زماني طول مي کشد.\nمنتظر بمانيد..."));
    }

    void timersBehindTheDialogArePausedAndExactlyThoseResumed()
    {
        QWidget window;
        auto* running = new QTimer(&window);
        auto* stopped = new QTimer(&window);
        auto* deleted = new QTimer(&window);
        running->start(60000);
        deleted->start(60000);
        // WindowTimers is built after the timers exist. stopped is never started, and running and
        // deleted are started with a minute's interval.
        WindowTimers timers;
        timers.vbwPauseTimers();
        QVERIFY(!running->isActive() && !deleted->isActive());
        // Deleting a timer while paused checks that resuming copes with a timer that is gone since
        // the pause.
        delete deleted;
        timers.vbwResumeTimers();
        QVERIFY(running->isActive());
        // Only timers that were running at the pause are restarted, so one that was never started
        // stays stopped.
        QVERIFY(!stopped->isActive());
    }
};

QTEST_MAIN(TstFrmErrHandler)
#include "tst_FrmErrHandler.moc"
