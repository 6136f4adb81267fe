#pragma once

#include "errors/vbwErrHandler.h"

#include <QList>
#include <QString>

#include <functional>

// One showing of the error dialog: the text it showed, read back into its
// parts, and whether it was the report call's thank-you form.
struct ReportedFailure
{
    QString ErrorText;
    bool ReportSent = false;
    qint32 Number = 0;
    QString Description;
    QString Module;
    QString Procedure;
    qint32 Line = 0;
};

// Stands in for the error dialog while it lives: answers each showing with
// the next of Answers, then with Afterwards, and keeps what each showing saw.
// Starts from a dispatcher with nothing ignored.
class ScriptedErrorDialog : public vbwErrHandler::ErrorDialog
{
public:
    // No button gives it; a guard leaves its procedure on any such code.
    static constexpr int Leave = 1;

    explicit ScriptedErrorDialog(QList<int> answers = {}, int afterwards = Leave);
    ~ScriptedErrorDialog() override;
    ScriptedErrorDialog(const ScriptedErrorDialog&) = delete;
    ScriptedErrorDialog& operator=(const ScriptedErrorDialog&) = delete;

    int Show() override;

    // What the first showing reported, as "<procedure> <description>"; empty
    // when the dialog never showed. A test's cleanup checks it, since no test
    // may leave a failure it did not expect.
    QString Unexpected() const;

    QList<int> Answers;
    int Afterwards;
    QList<ReportedFailure> Reports;
    // Runs behind the open dialog, as a window's event would (not again
    // behind a second dialog it raises).
    std::function<void()> WhileOpen;

private:
    bool open_ = false;
};
