#pragma once

#include "errors/vbwErrHandler.h"

#include <QList>
#include <QString>

// One failure as the dispatcher showed it.
struct ReportedFailure
{
    qint32 Number = 0;
    QString Description;
    QString Module;
    QString Procedure;
    qint32 Line = 0;
};

// An error dialog that answers every failure with Answer and keeps what each
// one reported. Installed for its lifetime.
class ScriptedErrorDialog : public vbwErrHandler::ErrorDialog
{
public:
    // An answer that no dialog choice gives: the guard leaves the procedure.
    static constexpr int Leave = 1;

    explicit ScriptedErrorDialog(int answer = Leave);
    ~ScriptedErrorDialog() override;
    ScriptedErrorDialog(const ScriptedErrorDialog&) = delete;
    ScriptedErrorDialog& operator=(const ScriptedErrorDialog&) = delete;

    int Show() override;

    int Answer;
    QList<ReportedFailure> Reports;
};
