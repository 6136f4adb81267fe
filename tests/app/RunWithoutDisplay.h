#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built program (PHONEBOOK_EXECUTABLE) run with Arguments as an
// administrator or a script runs it: without a display, stdin closed.
struct ProgramOutcome
{
    int status = -1; // -1: it did not end within a minute
    QString out;
    QString err;
};

inline ProgramOutcome RunWithoutDisplay(const QStringList& Arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(display));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PHONEBOOK_EXECUTABLE), Arguments);
    program.closeWriteChannel();
    if (!program.waitForFinished(60000))
        return {};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}
