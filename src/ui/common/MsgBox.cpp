/*
 * Builds and shows the program's message boxes. Show first hands the request to an installed
 * responder. Otherwise Build turns the Request into a plain-text QMessageBox, and Show maps the
 * button pressed back to an Answer. Refusal, Confirmation and Success fill a Request with a fixed
 * title for their kind, and Ask reduces Show to yes or no.
 */
#include "ui/common/MsgBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace MsgBox {

namespace {

Responder& responder()
{
    static Responder current;
    return current;
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: return QMessageBox::NoIcon;
    }
    // Reached only for a value outside the enum, such as one cast from an integer.
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> Build(const Request& request)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(request.title);
    box->setText(request.text);
    // With plain text, characters such as "<" in stored values are never taken as markup.
    box->setTextFormat(Qt::PlainText);
    box->setIcon(boxIcon(request.icon));
    if (request.buttons == Buttons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes; Escape and the close button answer No.
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        // Escape and the window's close button still answer OK.
        box->setEscapeButton(QMessageBox::Ok);
    }
    if (!request.action.isEmpty())
        box->addButton(request.action, QMessageBox::ActionRole)->setObjectName(QStringLiteral("CmdAction"));
    box->setWindowFlag(Qt::WindowStaysOnTopHint, request.topmost);
    box->setLayoutDirection(request.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const bool right = request.rightToLeft || request.textAlign == TextAlign::Right;
    // The label is found by Qt's internal object name; if it is not found, the text keeps its
    // default alignment. AlignAbsolute makes AlignRight mean the right edge even in a
    // left-to-right box.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    return box;
}

Request Refusal(const QString& text)
{
    return {.text = text, .title = QStringLiteral("اخطار برنامه..."), .icon = Icon::Error};
}

Request Confirmation(const QString& text)
{
    return {.text = text, .title = QStringLiteral("تاييد عمليات..."), .buttons = Buttons::YesNo, .icon = Icon::Question};
}

Request Success(const QString& text)
{
    return {.text = text, .title = QStringLiteral("موفقيت عمليات..."), .icon = Icon::Information};
}

Answer Show(const Request& request)
{
    if (responder())
        return responder()(request);
    const auto box = Build(request);
    const int pressed = box->exec();
    // The role of the clicked button is checked before the exec result, because an added button's
    // result code is not a standard button.
    if (box->clickedButton() && box->buttonRole(box->clickedButton()) == QMessageBox::ActionRole)
        return Answer::Action;
    switch (pressed) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any other result, such as a closed window, counts as No on a Yes/No box and as Ok otherwise.
    default: return request.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

bool Ask(const Request& request)
{
    return Show(request) == Answer::Yes;
}

void SetResponder(Responder r)
{
    responder() = std::move(r);
}

} // namespace MsgBox
