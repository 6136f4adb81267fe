// The window as a whole: caption, field boxes built from the definitions,
// the date label, the banner and the close sequence.
#include "MainWindowFixture.h"
#include "ScriptedErrorDialog.h"
#include "ScriptedMsgBox.h"

#include "app/InstanceLock.h"
#include "calendar/ClsConvertDate.h"
#include "desktop/ModRegistery.h"
#include "errors/Guard.h"
#include "ui/main/BannerBox.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// The caption that is expected as the window title, the tray tooltip and the window's accessible
// name.
const QString Title = QStringLiteral("نرم افزار دفترچه تلفن کلواد 2.9");
// The instance-lock name the window gives up and takes again around the exit question;
// closeSequence holds a lock under the same name to see when that happens.
const QString LockName = QStringLiteral("KelvadDataProcessingZaduzIrav2.7");

} // namespace

// Keeps the addresses the program hands to the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // The addresses in the order they reached Open.
    QList<QUrl> Opened;

public slots:
    // setUrlHandler calls this slot by its name "Open", so the slot keeps that name.
    void Open(const QUrl& url) { Opened << url; }
};

class TstFrmMainShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    // Per-test directories that the XDG variables point at, so the settings file and the runtime
    // files begin empty in every test.
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> runtime_;

    static void setOption(const QString& key, const QString& value)
    {
        WriteToINI(QStringLiteral("Options"), key, value, SettingsPath());
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        runtime_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
        // Set before the fixture is made, so the window reads its configuration and runtime paths
        // from the fresh directories.
        qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
        f = std::make_unique<MainWindowFixture>();
    }

    void cleanup()
    {
        // The window goes first, then its directories are removed.
        f.reset();
        config_.reset();
        runtime_.reset();
    }

    void loadSetsCaptionTrayAndCompany()
    {
        // Written before Load, which reads the company name from the Options section.
        setOption(QStringLiteral("TxtcompanyName"), QStringLiteral("شرکت نمونه"));
        f->Load();
        QCOMPARE(f->Window->windowTitle(), Title);
        QCOMPARE(f->Window->TrayIcon()->toolTip(), Title);
        QCOMPARE(f->Child<QLabel>(QStringLiteral("LblCompanyName"))->text(), QStringLiteral("شرکت نمونه"));
        QVERIFY(f->Window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(f->Window->size(), QSize(469, 536));
        QCOMPARE(f->Window->accessibleName(), Title);
        QCOMPARE(f->TxtSearch()->accessibleName(), QStringLiteral("جستجو"));
        // The green around the book is outside the window's outline.
        QVERIFY(!f->Window->mask().contains(QPoint(1, 1)));
        // (234, 268) is the middle of the 469 by 536 window, and (460, 530) lies near its
        // bottom-right corner, both inside the outline.
        QVERIFY(f->Window->mask().contains(QPoint(234, 268)));
        QVERIFY(f->Window->mask().contains(QPoint(460, 530)));
    }

    // With field 3 inactive and 1, 2 and 4 active, three boxes at tops 270,
    // 855 and 1440 twips; a settings change rebuilds them and alignment 0
    // reads left to right.
    void fieldBoxesFollowTheDefinitions()
    {
        ClsDataBase db;
        db.EditFields(QStringLiteral("آدرس"), 3, 1, false, *f->Database);
        db.EditFields(QStringLiteral("ايميل"), 4, 0, true, *f->Database);
        db.EditFields(QStringLiteral("فکس"), 5, 2, false, *f->Database);
        f->Load();
        // Twips turn into pixels at 15 to one: 270 / 15 = 18, 855 / 15 = 57 and 1440 / 15 = 96.
        QCOMPARE(f->Field(1)->y(), 18);
        QCOMPARE(f->Field(2)->y(), 57);
        QCOMPARE(f->Field(3)->y(), 96);
        // Boxes are named by their position, not by their field number: with field 3 inactive, the
        // third box holds field 4.
        QCOMPARE(f->Field(3)->property("FieldNumber").toInt(), 4);
        QCOMPARE(f->Field(3)->accessibleName(), QStringLiteral("ايميل"));
        QCOMPARE(f->Field(3)->layoutDirection(), Qt::LeftToRight);
        QVERIFY(f->Field(3)->alignment() & Qt::AlignLeft);
        // Three active fields give three boxes, so no fourth box exists.
        QVERIFY(!f->Window->findChild<QLineEdit*>(QStringLiteral("TxtField_4")));
        auto* title = f->Child<QLabel>(QStringLiteral("LblFieldName_3"));
        QCOMPARE(title->text(), QStringLiteral("ايميل"));
        // The field title is right-aligned to x = 206 and sits 16 pixels above its box.
        QCOMPARE(title->geometry().right() + 1, 206);
        QCOMPARE(title->y(), 96 - 16);

        // Adds field 12 as active with alignment 2, which the rebuilt box shows centred.
        db.EditFields(QStringLiteral("وب سايت"), 12, 2, true, *f->Database);
        f->TxtName()->setText(QStringLiteral("نام"));
        f->TxtDesc()->setPlainText(QStringLiteral("توضيح"));
        // Calling SettingsClosed directly rebuilds the boxes; the name is kept and the description
        // is cleared.
        f->Window->SettingsClosed();
        QVERIFY(f->Window->findChild<QLineEdit*>(QStringLiteral("TxtField_4")));
        QCOMPARE(f->Field(4)->property("FieldNumber").toInt(), 12);
        QVERIFY(f->Field(4)->alignment() & Qt::AlignHCenter);
        // The pattern only requires a digit from 1 to 9 after the prefix, so it counts every field
        // box; four are expected after the rebuild.
        QCOMPARE(f->Window->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^TxtField_[1-9]"))).size(), 4);
        QCOMPARE(f->TxtName()->text(), QStringLiteral("نام"));
        QCOMPARE(f->TxtDesc()->toPlainText(), QString());
    }

    // A number reads left to right inside a right-to-left box; Persian text
    // keeps reading right to left.
    void numbersNeverReadBackwards()
    {
        f->Load();
        f->Field(1)->setText(QStringLiteral("021 8888 1234"));
        // The direction follows what the box holds: digits alone read left to right, Persian text
        // switches it back.
        QCOMPARE(f->Field(1)->layoutDirection(), Qt::LeftToRight);
        f->Field(1)->setText(QStringLiteral("خيابان 5"));
        QCOMPARE(f->Field(1)->layoutDirection(), Qt::RightToLeft);
    }

    void dateLabelTicksToToday()
    {
        f->Load();
        auto* label = f->Child<QLabel>(QStringLiteral("LabelDate"));
        auto* timer = f->Window->findChild<QTimer*>(QStringLiteral("TmrChangeDate"));
        // A fixed text is shown before the first tick, and the first tick comes after 500 ms;
        // after it the timer slows to once a minute.
        QCOMPARE(label->text(), QStringLiteral("1385/01/01"));
        QCOMPARE(timer->interval(), 500);
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), ClsConvertDate().Mi2Sh(QDate::currentDate(), false), 3000);
        QCOMPARE(timer->interval(), 60000);
    }

    // A screen reader reads the date and the company name themselves, and
    // hears what they are.
    void screenReadersReadTheDateAndTheCompany()
    {
        setOption(QStringLiteral("TxtcompanyName"), QStringLiteral("شرکت نمونه"));
        f->Load();
        auto* date = f->Child<QLabel>(QStringLiteral("LabelDate"));
        const QString today = ClsConvertDate().Mi2Sh(QDate::currentDate(), false);
        QTRY_COMPARE_WITH_TIMEOUT(date->text(), today, 3000);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(date);
        // The accessible name is the label's own text, and the description says what that text is.
        QCOMPARE(read->text(QAccessible::Name), today);
        QCOMPARE(read->text(QAccessible::Description), QStringLiteral("تاريخ امروز"));
        read = QAccessible::queryAccessibleInterface(f->Child<QLabel>(QStringLiteral("LblCompanyName")));
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("شرکت نمونه"));
        QCOMPARE(read->text(QAccessible::Description), QStringLiteral("نام شرکت"));
    }

    // On Linux a combo box is named by its label; a screen reader hears the
    // category box's title and, which Qt 6.4 does not tell it, its entry.
    void screenReadersHearTheCategoryBoxAndItsEntry()
    {
        f->Load();
        const auto label = [&] {
            const auto relations =
                QAccessible::queryAccessibleInterface(f->CboCategory())->relations(QAccessible::Label);
            // Exactly one label relation is expected; anything else yields an empty string, and
            // the compare fails.
            return relations.size() == 1 ? relations.first().first->text(QAccessible::Name) : QString();
        };
        QCOMPARE(label(), QStringLiteral("دسته بندي: همه"));
        f->ChooseCategory(QStringLiteral("دوستان"));
        QCOMPARE(label(), QStringLiteral("دسته بندي: دوستان"));
    }

    // 6 twips a tick while the window is shown; past the box's right edge the
    // message comes in again from the left. Hidden, the banner stands still.
    void bannerMovesAndComesBack()
    {
        f->Load();
        auto* banner = f->Child<BannerBox>(QStringLiteral("PicAnimat"));
        auto* timer = f->Window->findChild<QTimer*>(QStringLiteral("TmrMessage"));
        // Before the window is shown the banner timer is idle.
        QVERIFY(!timer->isActive());
        f->Window->show();
        QVERIFY(FrmMain::BannerMessage().endsWith(QStringLiteral("نگارش2,9")));
        QVERIFY(FrmMain::BannerMessage().contains(QStringLiteral("داده پردازي کلواد")));
        QVERIFY(FrmMain::BannerMessage().contains(QString(15, QLatin1Char(' '))));
        // Waiting for 12 makes sure the message has moved at least two 6-twip steps, and the
        // position stays a whole number of steps.
        QTRY_VERIFY(banner->MessageX() >= 12);
        QCOMPARE(banner->MessageX() % 6, 0);
        // Once the message passes the right edge it comes back in from the left at a negative
        // position, within 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(banner->MessageX() < 0, 10000);
        QCOMPARE(banner->Message(), FrmMain::BannerMessage());
        f->Window->hide();
        QVERIFY(!timer->isActive());
    }

    // A click on the tray icon shows the window; the right button opens the
    // tray menu, whose exit answered No leaves the program running hidden.
    void trayIconShowsTheWindowAndItsMenu()
    {
        f->Load();
        QVERIFY(!f->Window->isVisible());
        // Emitting activated stands for a left click on the tray icon.
        emit f->Window->TrayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(f->Window->isVisible());
        f->Window->hide();

        emit f->Window->TrayIcon()->activated(QSystemTrayIcon::Context);
        QMenu* menu = f->Menus->MnuTray();
        QTRY_VERIFY(menu->isVisible());
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, (QStringList{QStringLiteral("دفترچه تلفن"), QStringLiteral("اختيارات"), QStringLiteral("-"),
                                        QStringLiteral("درباره..."), QStringLiteral("خروج")}));
        menu->close();

        // The exit question is answered No, so ExitConfirmed is never emitted and the window stays
        // hidden.
        ScriptedMsgBox boxes({MsgBox::Answer::No});
        QSignalSpy confirmed(f->Window.get(), &FrmMain::ExitConfirmed);
        menu->actions().last()->trigger();
        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(confirmed.size(), 0);
        QVERIFY(!f->Window->isVisible());
        menu->actions().first()->trigger();
        QVERIFY(f->Window->isVisible());
    }

    // A click on each hot spot reaches its action: the web site and the
    // support address go to the desktop, the settings icon opens the settings
    // window and the export link asks its question.
    void hotSpotsReachTheirActions()
    {
        f->Load();
        f->Shown();
        OpenedUrls urls;
        // http and mailto addresses go to urls.Open, not to the desktop; the handlers are removed
        // right after, so later tests are not affected.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &urls, "Open");
        const auto click = [this](const char* name) {
            auto* spot = f->Child<QLabel>(QString::fromLatin1(name));
            QTest::mouseClick(spot, Qt::LeftButton, {}, spot->rect().center());
        };

        click("RunSite");
        click("LblSupport");
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(urls.Opened, (QList<QUrl>{QUrl(QStringLiteral("http://www.kelvad.example")),
                                           QUrl(QStringLiteral("mailto:support@kelvad.example"))}));

        QString opened;
        // Runs inside the modal loop that the settings click starts, records the class of the
        // modal window and closes it; if none opens, opened stays empty.
        QTimer::singleShot(0, f->Window.get(), [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        click("LblSettings");
        QCOMPARE(opened, QStringLiteral("FrmSetting"));

        ScriptedMsgBox boxes({MsgBox::Answer::No});
        // The export link asks a Yes/No question, answered No here.
        click("Label1");
        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(boxes.Asked.first().buttons, MsgBox::Buttons::YesNo);
    }

    void contactMenuShowsItsShortcuts()
    {
        f->Load();
        QStringList entries;
        for (QAction* action : f->Menus->MnuContact()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-")
                                              : action->text() + QLatin1Char('|') + action->shortcut().toString());
        QCOMPARE(entries,
                 (QStringList{QStringLiteral("جديد|Ctrl+Ins"), QStringLiteral("ويرايش|Ctrl+E"), QStringLiteral("-"),
                              QStringLiteral("حذف|Del"), QStringLiteral("-"), QStringLiteral("واگرد|Ctrl+Z"),
                              QStringLiteral("انجام دوباره|Ctrl+Shift+Z"), QStringLiteral("-"),
                              QStringLiteral("تاريخچه...|"), QStringLiteral("يافتن موارد تکراري...|")}));
    }

    // The lock is given up before the exit question and taken again after
    // No; Yes writes or removes the start-up entry.
    void closeSequence_data()
    {
        QTest::addColumn<MsgBox::Answer>("answer");
        QTest::addColumn<QString>("startWindows");
        QTest::addColumn<bool>("entry");
        QTest::newRow("no") << MsgBox::Answer::No << "1" << false;
        QTest::newRow("yes, start with the desktop") << MsgBox::Answer::Yes << "1" << true;
        QTest::newRow("yes, do not start") << MsgBox::Answer::Yes << "0" << false;
        // A value that is not a number leaves the start-up entry in place and produces one error
        // report, which is answered Skip.
        QTest::newRow("yes, not a number") << MsgBox::Answer::Yes << "x" << true;
    }
    void closeSequence()
    {
        QFETCH(MsgBox::Answer, answer);
        QFETCH(QString, startWindows);
        QFETCH(bool, entry);
        setOption(QStringLiteral("ChkStartWindows"), startWindows);
        // The start-up entry exists before closing, so the "0" row shows it removed and a No shows
        // it untouched.
        WriteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName, StartHiddenCommand());
        f->Load();
        f->Shown();

        InstanceLock lock(LockName);
        // The test takes the lock first; the ExitAsking handler releases it and the ExitDeclined
        // handler takes it again, and the order list records each step.
        QCOMPARE(lock.Take(), InstanceLock::State::Owned);
        QStringList order;
        connect(f->Window.get(), &FrmMain::ExitAsking, [&] {
            lock.Release();
            order << QStringLiteral("release");
        });
        connect(f->Window.get(), &FrmMain::ExitDeclined, [&] {
            lock.Take();
            order << QStringLiteral("retake");
        });
        QSignalSpy confirmed(f->Window.get(), &FrmMain::ExitConfirmed);
        // Every error report raised during the close is answered Skip.
        ScriptedErrorDialog errors({}, ActionCode::Skip);
        ScriptedMsgBox boxes({answer});
        // Replaces the scripted answer with one that first tries the lock under a second handle:
        // Owned means the window had already let it go when it asked. That handle is released at
        // once, so the retake after No can succeed, and the request is added to boxes.Asked by
        // hand.
        MsgBox::SetResponder([&](const MsgBox::Request& request) {
            InstanceLock other(LockName);
            order << (other.Take() == InstanceLock::State::Owned ? QStringLiteral("asked, lock free")
                                                                 : QStringLiteral("asked, lock held"));
            other.Release();
            boxes.Asked << request;
            return answer;
        });

        // close() succeeds only when the question is answered Yes.
        const bool closed = f->Window->close();
        const bool yes = answer == MsgBox::Answer::Yes;
        QCOMPARE(closed, yes);
        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(boxes.Asked.first().buttons, MsgBox::Buttons::YesNo);
        QCOMPARE(order, yes ? (QStringList{QStringLiteral("release"), QStringLiteral("asked, lock free")})
                            : (QStringList{QStringLiteral("release"), QStringLiteral("asked, lock free"),
                                           QStringLiteral("retake")}));
        QCOMPARE(confirmed.size(), yes ? 1 : 0);
        QCOMPARE(f->Window->isVisible(), !yes);
        // After No the entry is left untouched; after Yes, whether it exists depends on the row.
        QCOMPARE(QFile::exists(AutostartEntryPath(RunValueName)), yes ? entry : true);
        QCOMPARE(errors.Reports.size(), startWindows == QStringLiteral("x") ? 1 : 0);
        // The report names the statement that writes the start-up entry.
        if (!errors.Reports.isEmpty()) {
            QCOMPARE(errors.Reports.first().Procedure, QStringLiteral("Form_QueryUnload(Sub)"));
            QCOMPARE(errors.Reports.first().Line, 11);
        }
    }
};

QTEST_MAIN(TstFrmMainShell)
#include "tst_FrmMainShell.moc"
