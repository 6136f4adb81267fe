/*
 * Stands in for the error handler's dialog while the object lives. Each showing reads the
 * handler's error text back into a ReportedFailure, may run WhileOpen, and then answers from the
 * scripted list.
 */
#include "ScriptedErrorDialog.h"

#include <QStringList>

ScriptedErrorDialog::ScriptedErrorDialog(QList<int> answers, int afterwards)
    : Answers(std::move(answers)), Afterwards(afterwards)
{
    vbwErrHandler::ResetDispatcherForTests();
    vbwErrHandler::SetErrorDialog(this);
}

ScriptedErrorDialog::~ScriptedErrorDialog()
{
    // Unregisters this object so that a later error does not reach a destroyed dialog.
    vbwErrHandler::SetErrorDialog(nullptr);
}

int ScriptedErrorDialog::Show()
{
    ReportedFailure report;
    report.ErrorText = vbwErrHandler::ErrorText;
    report.ReportSent = vbwErrHandler::ReportSent;
    // Each CRLF-separated line that starts with a known label fills one field; for example, "Line:
    // 42" sets Line to 42. Unknown lines leave fields alone, and a missing label leaves its field
    // at the default.
    for (const QString& line : report.ErrorText.split(QStringLiteral("\r\n"))) {
        const auto after = [&line](const char* prefix) { return line.mid(qsizetype(qstrlen(prefix))); };
        if (line.startsWith(QLatin1String("Error ")))
            report.Number = after("Error ").toInt();
        else if (line.startsWith(QLatin1String("Description: ")))
            report.Description = after("Description: ");
        else if (line.startsWith(QLatin1String("Module: ")))
            report.Module = after("Module: ");
        else if (line.startsWith(QLatin1String("Procedure: ")))
            report.Procedure = after("Procedure: ");
        else if (line.startsWith(QLatin1String("Line: ")))
            report.Line = after("Line: ").toInt();
    }
    Reports << report;
    if (WhileOpen && !open_) {
        open_ = true;
        WhileOpen();
        open_ = false;
    }
    // Once Answers is used up, every further showing gets Afterwards, which is Leave by default.
    return Answers.isEmpty() ? Afterwards : Answers.takeFirst();
}

QString ScriptedErrorDialog::Unexpected() const
{
    return Reports.isEmpty() ? QString() : Reports.first().Procedure + QLatin1Char(' ') + Reports.first().Description;
}
