/*
 * Checks MsgBox: Build turns a request of text, title, buttons, icon, direction and alignment into
 * a QMessageBox, Show runs a box and maps the button pressed to an Answer, and ScriptedMsgBox
 * answers in place of the user so no window opens. Real boxes are driven by a zero-delay timer
 * that fires once Show's modal loop is running, finds the active modal box and presses a button or
 * Esc.
 */
#include "ScriptedMsgBox.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The press of the button beside OK, in a table of standard buttons.
constexpr int ActionButton = -1;

class TstMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void boxIsLaidOutAsAsked_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("textAlign");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<int>("boxIcon");
        QTest::addColumn<int>("alignment");
        // ReadingStart aligns the text to where reading begins: right for a right-to-left box,
        // left otherwise.
        const int start = int(MsgBox::TextAlign::ReadingStart);
        QTest::newRow("Persian question")
            << int(MsgBox::Buttons::YesNo) << int(MsgBox::Icon::Question) << true << start
            << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Question) << int(Qt::AlignRight);
        QTest::newRow("Persian refusal") << int(MsgBox::Buttons::Ok) << int(MsgBox::Icon::Error) << true << start
                                         << int(QMessageBox::Ok) << int(QMessageBox::Critical) << int(Qt::AlignRight);
        QTest::newRow("English notice") << int(MsgBox::Buttons::Ok) << int(MsgBox::Icon::Information) << false
                                        << start << int(QMessageBox::Ok) << int(QMessageBox::Information)
                                        << int(Qt::AlignLeft);
        // An explicit Right alignment holds even in a box read left to right.
        QTest::newRow("right-aligned, read left to right")
            << int(MsgBox::Buttons::YesNo) << int(MsgBox::Icon::Question) << false << int(MsgBox::TextAlign::Right)
            << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Question) << int(Qt::AlignRight);
    }
    void boxIsLaidOutAsAsked()
    {
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(bool, rightToLeft);
        QFETCH(int, textAlign);
        QFETCH(int, standardButtons);
        QFETCH(int, boxIcon);
        QFETCH(int, alignment);
        const auto box = MsgBox::Build({.text = QStringLiteral("متن پيام"),
                                        .title = QStringLiteral("عنوان"),
                                        .buttons = MsgBox::Buttons(buttons),
                                        .icon = MsgBox::Icon(icon),
                                        .rightToLeft = rightToLeft,
                                        .textAlign = MsgBox::TextAlign(textAlign)});
        QCOMPARE(box->windowTitle(), QStringLiteral("عنوان"));
        QCOMPARE(box->text(), QStringLiteral("متن پيام"));
        QCOMPARE(int(box->standardButtons()), standardButtons);
        QCOMPARE(int(box->icon()), boxIcon);
        QCOMPARE(box->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // Only the horizontal bits are compared, and AlignAbsolute must be set, so right stays
        // right and is not flipped by the layout direction.
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::Alignment(alignment) | Qt::AlignAbsolute);
    }

    void boxWithoutTitleCarriesTheProgramTitle()
    {
        // With only text given, the title falls back to the program's title.
        const auto box = MsgBox::Build({.text = QStringLiteral("x")});
        QCOMPARE(box->windowTitle(), AppInfo::Title);
    }

    void realBoxReportsTheButtonPressed_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("action"); // the caption of a button beside OK, or Yes and No
        QTest::newRow("yes") << int(MsgBox::Buttons::YesNo) << int(QMessageBox::Yes) << int(MsgBox::Answer::Yes)
                             << QString();
        QTest::newRow("no") << int(MsgBox::Buttons::YesNo) << int(QMessageBox::No) << int(MsgBox::Answer::No)
                            << QString();
        // Closing a Yes/No box with Esc answers No.
        QTest::newRow("closed without a choice")
            << int(MsgBox::Buttons::YesNo) << int(QMessageBox::NoButton) << int(MsgBox::Answer::No) << QString();
        QTest::newRow("ok") << int(MsgBox::Buttons::Ok) << int(QMessageBox::Ok) << int(MsgBox::Answer::Ok) << QString();
        const QString open = QStringLiteral("نمايش گزارش");
        // A non-empty action caption adds a button beside OK whose press answers Action.
        QTest::newRow("action") << int(MsgBox::Buttons::Ok) << ActionButton << int(MsgBox::Answer::Action) << open;
        QTest::newRow("ok beside an action")
            << int(MsgBox::Buttons::Ok) << int(QMessageBox::Ok) << int(MsgBox::Answer::Ok) << open;
        // Esc beside an action never answers Action: beside OK it answers Ok, and beside Yes and
        // No it answers No.
        QTest::newRow("escape beside an action")
            << int(MsgBox::Buttons::Ok) << int(QMessageBox::NoButton) << int(MsgBox::Answer::Ok) << open;
        const QString cancel = QStringLiteral("انصراف");
        QTest::newRow("action beside yes and no")
            << int(MsgBox::Buttons::YesNo) << ActionButton << int(MsgBox::Answer::Action) << cancel;
        QTest::newRow("escape beside yes, no and an action")
            << int(MsgBox::Buttons::YesNo) << int(QMessageBox::NoButton) << int(MsgBox::Answer::No) << cancel;
    }
    void realBoxReportsTheButtonPressed()
    {
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, answer);
        QFETCH(QString, action);
        // The timer fires only after Show has entered its modal loop, so the box is active by
        // then; the extra button is found by the object name CmdAction and must be absent when no
        // caption was given.
        QTimer::singleShot(0, this, [press, action] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* other = box->findChild<QAbstractButton*>(QStringLiteral("CmdAction"));
            QCOMPARE(other ? other->text() : QString(), action);
            if (press == ActionButton)
                other->click();
            else if (press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(
            int(MsgBox::Show({.text = QStringLiteral("؟"), .buttons = MsgBox::Buttons(buttons), .action = action})),
            answer);
    }

    void responderAnswersInPlaceOfTheUser()
    {
        // One scripted answer, Yes, for the first box; the second box, given no buttons, answers
        // Ok.
        ScriptedMsgBox script({MsgBox::Answer::Yes});
        QCOMPARE(MsgBox::Show({.text = QStringLiteral("الف"), .buttons = MsgBox::Buttons::YesNo}), MsgBox::Answer::Yes);
        QCOMPARE(MsgBox::Show({.text = QStringLiteral("ب")}), MsgBox::Answer::Ok);
        QCOMPARE(script.Texts(), (QStringList{QStringLiteral("الف"), QStringLiteral("ب")}));
        // No box was ever shown, so no modal window is left open.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TstMsgBox)
#include "tst_MsgBox.moc"
