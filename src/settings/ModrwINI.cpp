#include "settings/ModrwINI.h"

#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "errors/Guard.h"
#include "settings/Settings.h"
#include "store/engine/ConnectionParts.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include <SimpleIni.h>

namespace {

constexpr qsizetype MaxValueLength = 749;

// A line that opens a section name and never closes it is read as a comment. The
// parser would otherwise read on into the next line for the name's end, and
// a lone "[" would swallow the section header below it with its keys.
QByteArray withoutUnclosedSections(QByteArray text)
{
    qsizetype line = 0;
    while (line < text.size()) {
        qsizetype end = text.indexOf('\n', line);
        if (end < 0)
            end = text.size();
        qsizetype first = line;
        while (first < end && (text.at(first) == ' ' || text.at(first) == '\t'))
            ++first;
        const auto lineEnd = text.cbegin() + end;
        if (first < end && text.at(first) == '[' && std::find(text.cbegin() + first, lineEnd, ']') == lineEnd)
            text[first] = ';'; // kept as a comment
        line = end + 1;
    }
    return text;
}

// Loads the file as it stands now; a missing or unreadable file is empty.
void load(CSimpleIniA& ini, const QString& path)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    QFile file;
    QString reason;
    if (!RegularFile::Open(file, path, reason))
        return;
    const QByteArray text = withoutUnclosedSections(file.readAll());
    ini.LoadData(text.constData(), size_t(text.size()));
}

// The file holds one value per line: a line break would end the value there
// and let the rest pose as keys or sections of its own.
void requireSingleLine(const QString& Section, const QString& Key, const QString& Value)
{
    if (Value.contains(QLatin1Char('\n')) || Value.contains(QLatin1Char('\r')))
        throw Failure(5, QStringLiteral("The value for %1 in [%2] holds a line break; a settings value is one line, "
                                        "so it was not written.")
                             .arg(Key.toUpper(), Section));
}

} // namespace

QString SettingsPath()
{
    return ProgramFolder() + QStringLiteral("/Settings.ini");
}

QString DefaultConnectionText()
{
    return ConnectionTextFor(ProgramFolder() + QStringLiteral("/DataBase/DataB.db"));
}

QString ReadFromINI(const QString& Section, const QString& Key, const QString& FilePath)
{
    CSimpleIniA ini;
    load(ini, FilePath);
    const char* value = ini.GetValue(Section.toUtf8().constData(), Key.toLower().toUtf8().constData(), "");
    return QString::fromUtf8(value).left(MaxValueLength);
}

void WriteToINI(const QString& Section, const QString& Key, const QString& Value, const QString& FilePath)
{
    Guard g(QStringLiteral("ModrwINI"), QStringLiteral("WriteToINI(Sub)"));
    CSimpleIniA ini;
    std::string text;
    g(8, [&] { load(ini, FilePath); });
    g(9, [&] {
        requireSingleLine(Section, Key, Value);
        ini.SetValue(Section.toUtf8().constData(), Key.toUpper().toUtf8().constData(), Value.toUtf8().constData());
    });
    g(10, [&] { ini.Save(text); });
    g(11, [&] {
        // Written straight through, so a full disk shows at the write; a new
        // file not written whole is discarded and the old one stays.
        QSaveFile file(FilePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
            throw Failure(75, QStringLiteral("\"%1\" could not be written (%2), so %3 in [%4] was not saved.")
                                  .arg(FilePath, file.errorString(), Key.toUpper(), Section));
    });
}

void WriteNewINI()
{
    Guard g(QStringLiteral("ModrwINI"), QStringLiteral("WriteNewINI(Sub)"));
    const QString path = g.value(8, [] { return SettingsPath(); });
    for (const Settings::Definition& option : Settings::definitions())
        g(9, [&] { WriteToINI(option.section, option.name, option.defaultValue(), path); });
}
