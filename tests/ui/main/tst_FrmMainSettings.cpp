// The settings window opened from the main window, and what its closing
// brings back into the main window.
#include "MainWindowFixture.h"
#include "ScriptedMsgBox.h"

#include "ui/settings/FrmSetting.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// Each test starts from a freshly made fixture that has loaded the book and is showing the main
// window, so a change made through the settings window in one test cannot carry over to the next.
class TstFrmMainSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    // Opens the settings window from the hot spot's procedure and, while it
    // is shown, runs change and then closes it the way given.
    void withSettings(const std::function<void(FrmSetting&)>& change, const QString& closing)
    {
        // A zero-delay single shot only runs once the event loop turns, which happens inside the
        // modal settings window's own loop, so the lambda finds that window as the active modal
        // widget; capturing by reference works because withSettings does not return until
        // ShowSettings has.
        QTimer::singleShot(0, f->Window.get(), [&] {
            auto* settings = qobject_cast<FrmSetting*>(QApplication::activeModalWidget());
            QVERIFY(settings);
            QCOMPARE(settings->parentWidget(), f->Window.get());
            change(*settings);
            // "button" clicks CmdClose, "escape" sends Esc, and any other value calls close() as
            // the title-bar box would.
            if (closing == u"button")
                settings->findChild<QPushButton*>(QStringLiteral("CmdClose"))->click();
            else if (closing == u"escape")
                QTest::keyClick(settings, Qt::Key_Escape);
            else
                settings->close();
        });
        f->Window->ShowSettings();
        // ShowSettings must return only after the settings window has gone, or this check fails.
        QVERIFY(!QApplication::activeModalWidget());
    }

    QLabel* companyLabel() const { return f->Child<QLabel>(QStringLiteral("LblCompanyName")); }

    // The field numbers of the editor's boxes, in order.
    QList<int> shownFields() const
    {
        QList<int> numbers;
        // The loop stops at the first TxtField_k that is missing, so the boxes are read by
        // position; boxes TxtField_1 to TxtField_4 carrying field numbers 1, 3, 4 and 5 give {1,
        // 3, 4, 5}.
        for (int k = 1; QLineEdit* box = f->Window->findChild<QLineEdit*>(QStringLiteral("TxtField_%1").arg(k)); ++k)
            numbers << box->property("FieldNumber").toInt();
        return numbers;
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->Load();
        f->Shown();
    }
    void cleanup() { f.reset(); }

    void closingRefreshesFieldsCategoriesAndCompany_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::addColumn<bool>("refreshed");
        // Only the close button and Esc refresh the main window; the title-bar close box leaves it
        // as it was.
        QTest::newRow("close button") << "button" << true;
        QTest::newRow("Esc") << "escape" << true;
        QTest::newRow("title-bar close box") << "box" << false;
    }
    void closingRefreshesFieldsCategoriesAndCompany()
    {
        QFETCH(QString, closing);
        QFETCH(bool, refreshed);
        QCOMPARE(shownFields(), QList<int>({1, 2, 3, 4, 5}));
        const QString companyBefore = companyLabel()->text();
        f->TxtDesc()->setPlainText(QStringLiteral("یادداشت"));

        withSettings(
            [&](FrmSetting& settings) {
                ClsDataBase db;
                // Changes the database directly while the settings window is open: field 2 becomes
                // inactive with alignment 1, so a refresh drops its box.
                db.EditFields(QStringLiteral("موبايل"), 2, 1, false, *f->Database);
                db.EditCategory(QStringLiteral("دوستان قديمي"), QStringLiteral("دوستان"), *f->Database);
                auto* company = settings.findChild<QLineEdit*>(QStringLiteral("TxtcompanyName"));
                company->setText(QStringLiteral("شرکت نمونه"));
                // Apply stores the company name, so the later edit in the same box is the only one
                // left unstored.
                settings.findChild<QPushButton*>(QStringLiteral("CmdApply"))->click();
                // Typed after Apply: never stored, never shown.
                company->setText(QStringLiteral("شرکت ديگر"));
            },
            closing);

        QStringList categories;
        for (int i = 0; i < f->CboCategory()->count(); ++i)
            categories << f->CboCategory()->itemText(i);
        // Refreshed, field 2 is gone and the later boxes move up: {1, 2, 3, 4, 5} becomes {1, 3,
        // 4, 5}.
        QCOMPARE(shownFields(), refreshed ? QList<int>({1, 3, 4, 5}) : QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(categories.contains(QStringLiteral("دوستان قديمي")), refreshed);
        QCOMPARE(companyLabel()->text(), refreshed ? QStringLiteral("شرکت نمونه") : companyBefore);
        QCOMPARE(f->TxtDesc()->toPlainText().isEmpty(), refreshed);
    }
};

QTEST_MAIN(TstFrmMainSettings)
#include "tst_FrmMainSettings.moc"
