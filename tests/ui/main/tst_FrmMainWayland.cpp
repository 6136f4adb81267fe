// The main window as a client of a Wayland compositor (Weston, headless):
// it is shown with its outline, takes keys, hides and comes back. A Wayland
// program cannot place its own window, so where it appears is the
// compositor's choice; everything else is as on X11.
#include "MainWindowFixture.h"

#include <QApplication>
#include <QLineEdit>

class TstFrmMainWayland : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

private slots:
    void initTestCase()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->AddContact(QStringLiteral("بهرام رضايي"));
        f->AddContact(QStringLiteral("Ali Rezaei"));
        f->Load();
    }
    void cleanup() { f.reset(); }

    void showsWithItsOutlineAndTakesKeys()
    {
        f->Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->Window.get()));
        QVERIFY(f->Window->windowHandle()->isExposed());
        // The window's outline is the shape of its picture, not a rectangle.
        const QRegion outline = f->Window->mask();
        QVERIFY(!outline.isEmpty());
        QVERIFY(outline != QRegion(f->Window->rect()));

        f->Window->activateWindow();
        f->TxtSearch()->setFocus();
        QTest::keyClicks(f->TxtSearch(), QStringLiteral("ali"));
        QCOMPARE(f->TxtSearch()->text(), QStringLiteral("ali"));
        QTRY_COMPARE(f->Listed(), QStringList{QStringLiteral("Ali Rezaei")});
    }

    // Without a notification area the hide button minimises; the window
    // comes back as it went.
    void hidesAndComesBack()
    {
        f->Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->Window.get()));
        f->Window->LblHide_Click();
        QTRY_VERIFY(f->Window->isMinimized() || !f->Window->isVisible());
        f->Window->ShowWindow();
        QTRY_VERIFY(f->Window->isVisible() && !f->Window->isMinimized());
        QVERIFY(QTest::qWaitForWindowExposed(f->Window.get()));
    }
};

QTEST_MAIN(TstFrmMainWayland)
#include "tst_FrmMainWayland.moc"
