/*
 * Maps two registry calls onto the user's autostart folder, and only for the Run value under
 * HKEY_LOCAL_MACHINE. WriteRegistry turns that value's command into a desktop entry's Exec line
 * and saves the entry. DeleteRegistry removes the entry file. ApplyStartWithWindows calls both
 * according to the program's settings.
 */
#include "desktop/ModRegistery.h"

#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

bool isRunValue(RootKey Root, const QString& KeyPath, const QString& ValueName)
{
    // Key path and value name match without regard to case, as registry names do.
    return Root == HKEY_LOCAL_MACHINE && KeyPath.compare(RunKey, Qt::CaseInsensitive) == 0
        && ValueName.compare(RunValueName, Qt::CaseInsensitive) == 0;
}

// A command "<path>" args as the Exec key of a desktop entry: the path stays
// quoted with its reserved characters escaped, then the value is escaped as a
// desktop entry string.
QString execLine(const QString& command)
{
    QString program = command;
    QString arguments;
    const qsizetype close = command.lastIndexOf(QLatin1Char('"'));
    // A command is split only when it begins with a quote and has another one: "\"/opt/pb/pb\"
    // -auto" gives program /opt/pb/pb and arguments " -auto". A lone leading quote (close is 0)
    // leaves the whole command as the program.
    if (command.startsWith(QLatin1Char('"')) && close > 0) {
        program = command.mid(1, close - 1);
        arguments = command.mid(close + 1);
    }
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString exec = QLatin1Char('"') + quoted + QLatin1Char('"') + arguments;
    // This escaping covers the whole line, so a backslash added above doubles again: a path a$b is
    // written "a\\$b" in the file.
    exec.replace(QLatin1Char('%'), QStringLiteral("%%"));
    exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    exec.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return exec;
}

} // namespace

QString AutostartEntryPath(const QString& ValueName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + ValueName + QStringLiteral(".desktop");
}

void WriteRegistry(RootKey Root, const QString& KeyPath, const QString& ValueName, const QString& Data)
{
    if (!isRunValue(Root, KeyPath, ValueName))
        return;
    const QString path = AutostartEntryPath(RunValueName);
    // The autostart folder may not exist yet; mkpath creates it with its parents.
    QDir().mkpath(QFileInfo(path).path());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=")
        + RunValueName + QStringLiteral("\nExec=") + execLine(Data)
        + QStringLiteral("\nTerminal=false\n"
                         "X-GNOME-Autostart-enabled=true\n");
    QSaveFile file(path);
    // Only commit replaces the entry, so a failed open or write leaves the old entry in place.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(entry.toUtf8());
        file.commit();
    }
}

void DeleteRegistry(RootKey Root, const QString& KeyPath, const QString& ValueName)
{
    if (isRunValue(Root, KeyPath, ValueName))
        QFile::remove(AutostartEntryPath(RunValueName));
}

QString StartHiddenCommand()
{
    return QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" -auto");
}

void ApplyStartWithWindows()
{
    const bool start = Settings::program().startWithSession();
    // The entry is written on every call and removed again when the setting is off. It ends absent
    // in that case and otherwise names the running executable.
    WriteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName, StartHiddenCommand());
    if (!start)
        DeleteRegistry(HKEY_LOCAL_MACHINE, RunKey, RunValueName);
}
