#pragma once

#include "ui/common/MsgBox.h"

#include <QList>
#include <QStringList>

// Answers the program's message boxes while it lives: OK boxes with OK,
// Yes/No boxes with the scripted answers in turn (No once they run out), and
// keeps every box asked for.
class ScriptedMsgBox
{
public:
    explicit ScriptedMsgBox(QList<MsgBox::Answer> answers = {})
        : answers_(std::move(answers))
    {
        MsgBox::SetResponder([this](const MsgBox::Request& request) {
            Asked.append(request);
            if (request.buttons == MsgBox::Buttons::Ok)
                return MsgBox::Answer::Ok;
            return answers_.isEmpty() ? MsgBox::Answer::No : answers_.takeFirst();
        });
    }
    ~ScriptedMsgBox() { MsgBox::SetResponder({}); }
    ScriptedMsgBox(const ScriptedMsgBox&) = delete;
    ScriptedMsgBox& operator=(const ScriptedMsgBox&) = delete;

    QStringList Texts() const
    {
        QStringList texts;
        for (const MsgBox::Request& request : Asked)
            texts << request.text;
        return texts;
    }

    QList<MsgBox::Request> Asked;

private:
    QList<MsgBox::Answer> answers_;
};
