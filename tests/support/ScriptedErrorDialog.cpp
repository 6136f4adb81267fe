#include "ScriptedErrorDialog.h"

#include <QStringList>

ScriptedErrorDialog::ScriptedErrorDialog(int answer) : Answer(answer)
{
    vbwErrHandler::SetErrorDialog(this);
}

ScriptedErrorDialog::~ScriptedErrorDialog()
{
    vbwErrHandler::SetErrorDialog(nullptr);
}

int ScriptedErrorDialog::Show()
{
    ReportedFailure report;
    for (const QString& line : vbwErrHandler::ErrorText.split(QStringLiteral("\r\n"))) {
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
    return Answer;
}
