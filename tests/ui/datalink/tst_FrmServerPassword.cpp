/*
 * Tests the server password dialog with QtTest. The first test checks the right-to-left layout,
 * the account label, the masked password field, accessible names, and an OK button that is enabled
 * only while the field holds text. The second checks that typing into the password field leaves no
 * mention of that field in the trace log. The others check that the refusal label shows only when
 * the dialog is built with refused set, and that the static Ask returns the typed text on OK and
 * an empty optional on Cancel.
 */
#include "ui/datalink/FrmServerPassword.h"

#include "TestFolder.h"

#include "errors/vbwProtector.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TstFrmServerPassword : public QObject
{
    Q_OBJECT

    static QPushButton* button(QDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        // Relies on the dialog holding a QDialogButtonBox; findChild takes the first one it finds,
        // searching recursively.
        return dialog.findChild<QDialogButtonBox*>()->button(which);
    }

private slots:
    void showsTheAccountAndMasksThePassword()
    {
        const QString account = QStringLiteral("reception@db.office:5432/phonebook");
        FrmServerPassword dialog(account, false);
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LblAccount"))->text(), account);
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("TxtPassword"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // OK starts disabled while the password is empty, and a single character is enough to
        // enable it.
        QVERIFY(!button(dialog, QDialogButtonBox::Ok)->isEnabled());
        password->setText(QStringLiteral("x"));
        QVERIFY(button(dialog, QDialogButtonBox::Ok)->isEnabled());
        // Every line edit, button and label needs an accessible name; the object name goes into
        // the failure message so the offending widget can be told apart.
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (widget->inherits("QLineEdit") || widget->inherits("QAbstractButton") || widget->inherits("QLabel"))
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    // The password's keystrokes write nothing to the trace log, which names
    // every handler run: a line each would give away the password's length.
    // OK still follows whether anything is typed.
    void keystrokesLeaveNoTrace()
    {
        TestFolder folder;
        // The protector is reset before and after this test so its state does not carry into other
        // tests; the command line given here includes /trace, which this test relies on to record
        // handler runs.
        vbwProtector::ResetProtectorForTests();
        vbwProtector::vbwInitializeProtector(QStringLiteral("phonebook /trace"));
        FrmServerPassword dialog(QStringLiteral("keeper@/run/pg/book"), false);
        dialog.show();
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("TxtPassword"));
        QTest::keyClicks(password, QStringLiteral("Sekret-Typed-9"));
        QVERIFY(button(dialog, QDialogButtonBox::Ok)->isEnabled());
        // Fourteen backspaces, one per character of "Sekret-Typed-9", empty the field again, so OK
        // must go disabled.
        for (int i = 0; i < 14; ++i)
            QTest::keyClick(password, Qt::Key_Backspace);
        QVERIFY(!button(dialog, QDialogButtonBox::Ok)->isEnabled());
        // Writing a marker and then finding it shows the log was really written, so the missing
        // "TxtPassword" cannot come from an empty or absent log.
        vbwProtector::vbwSendLog(QStringLiteral("typed"));
        QFile log(vbwProtector::LogFileName);
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(vbwProtector::LogFileName));
        const QByteArray trace = log.readAll();
        // Reset before the checks, because a failing QVERIFY returns at once and would skip any
        // reset after it.
        vbwProtector::ResetProtectorForTests();
        QVERIFY2(trace.contains("typed"), trace.constData());
        QVERIFY2(!trace.contains("TxtPassword"), trace.constData());
    }

    // Asked again after a refusal, the dialog says that the server refused
    // the password typed before.
    void saysWhenThePasswordBeforeWasRefused_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("first time") << false;
        QTest::newRow("again") << true;
    }
    void saysWhenThePasswordBeforeWasRefused()
    {
        QFETCH(bool, refused);
        FrmServerPassword dialog(QStringLiteral("keeper@/run/pg/book"), refused);
        // isVisible is true only for a shown widget, so the dialog must be shown before the
        // label's visibility means anything.
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LblRefused"))->isVisible(), refused);
    }

    void askYieldsThePasswordOnOkAndNothingOnCancel_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void askYieldsThePasswordOnOkAndNothingOnCancel()
    {
        QFETCH(bool, accept);
        // Non-ASCII text, a semicolon and quotes check that Ask hands back exactly what was typed.
        const QString typed = QStringLiteral("گذر واژه; \"1\"");
        // Ask runs its own modal loop and returns only when the dialog closes, so the typing and
        // the click are queued on a zero timer that fires inside that loop.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<FrmServerPassword*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("TxtPassword"))->setText(typed);
            button(*dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const std::optional<QString> answer = FrmServerPassword::Ask(QStringLiteral("keeper@/run/pg/book"), false);
        // Cancel yields nullopt even though text was typed into the field.
        QCOMPARE(answer, accept ? std::optional<QString>(typed) : std::nullopt);
    }
};

QTEST_MAIN(TstFrmServerPassword)
#include "tst_FrmServerPassword.moc"
