#pragma once

#include "base/AppInfo.h"

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;

// Every message box of the program goes through Show, so that one place lays
// it out (Persian boxes read right to left and are right-aligned) and tests
// can answer it.
namespace MsgBox {

enum class Buttons { Ok, YesNo };
enum class Icon { Error, Question, Information, None };
enum class Answer { Ok, Yes, No, Action };
// Where the text stands: at the start of the box's reading order (right in a
// box read right to left, left otherwise), or at the right whatever the order.
enum class TextAlign { ReadingStart, Right };

struct Request
{
    QString text;
    QString title = AppInfo::Title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::Information;
    bool rightToLeft = true;
    bool topmost = false;
    TextAlign textAlign = TextAlign::ReadingStart;
    // The caption of a button beside OK, or beside Yes and No, that does
    // something more (opens a report, for one); Show answers Action when it
    // is pressed.
    QString action{};
};

// The program's kinds of box, each titled by its kind: a refusal (error icon,
// OK), a confirmation (question icon, Yes and No) and a completed deletion
// (information icon, OK).
Request Refusal(const QString& text);
Request Confirmation(const QString& text);
Request Success(const QString& text);

// Shows the box modally and returns the button pressed. Closing a Yes/No box
// without a choice answers No.
Answer Show(const Request& request);

// Shows a Yes/No box; true when the user answered Yes.
bool Ask(const Request& request);

// The box that Show presents for a request.
std::unique_ptr<QMessageBox> Build(const Request& request);

// Answers every box in place of the user while set; an empty function brings
// the real boxes back.
using Responder = std::function<Answer(const Request&)>;
void SetResponder(Responder responder);

} // namespace MsgBox
