#pragma once

#include "errors/vbwErrHandler.h"

#include <QList>
#include <QString>

#include <functional>

// Answers the dispatcher's dialog with a list of choices, one per showing
// (Leave once the list is used up), and records what each showing saw.
class ScriptedDialog : public vbwErrHandler::ErrorDialog
{
public:
    struct Showing
    {
        QString errorText;
        bool reportSent;
    };

    // No button gives it; a guard leaves its procedure on any such code.
    static constexpr int Leave = 1;

    explicit ScriptedDialog(QList<int> answers) : answers_(std::move(answers))
    {
        vbwErrHandler::ResetDispatcherForTests();
        vbwErrHandler::SetErrorDialog(this);
    }
    ~ScriptedDialog() override { vbwErrHandler::SetErrorDialog(nullptr); }

    int Show() override
    {
        shown.append({vbwErrHandler::ErrorText, vbwErrHandler::ReportSent});
        if (whileOpen && !open_) {
            open_ = true;
            whileOpen();
            open_ = false;
        }
        return answers_.isEmpty() ? Leave : answers_.takeFirst();
    }

    QList<Showing> shown;
    // Runs behind the open dialog, as a window's event would (not again
    // behind a second dialog it raises).
    std::function<void()> whileOpen;

private:
    QList<int> answers_;
    bool open_ = false;
};
