/*
 * Typed options over ModrwINI: a fixed table gives each Key its section, name, type and default,
 * and every read or write looks the row up and goes straight to the file at the path chosen at
 * that moment. Setters of table options pass through set(), which compares the stored value before
 * and after writing to decide on changed(); TrashDays stands outside the table.
 */
#include "settings/Settings.h"

#include "base/VbConvert.h"
#include "settings/ModrwINI.h"

#include <algorithm>
#include <array>

namespace {

const QString Options = QStringLiteral("Options");
const QString DataBase = QStringLiteral("Data Base");

// Boolean options are stored as "1" or "0", which number() reads back through CInt.
QString onOff(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Names match without regard to case; WriteToINI writes them in capitals, so
// a new file holds CHKSTARTWINDOWS, CHKCLOSE, TXTCOMPANYNAME and LOCATION.
const std::array<Settings::Definition, 4> Table = {{
    {Settings::Key::StartWithSession, Options, QStringLiteral("ChkStartWindows"), Settings::Type::Number,
     [] { return QStringLiteral("0"); }},
    {Settings::Key::ExitOnClose, Options, QStringLiteral("ChkClose"), Settings::Type::Number,
     [] { return QStringLiteral("0"); }},
    {Settings::Key::CompanyName, Options, QStringLiteral("TxtcompanyName"), Settings::Type::Text,
     [] { return QStringLiteral("دفترچه تلفن"); }},
    {Settings::Key::DatabaseLocation, DataBase, QStringLiteral("Location"), Settings::Type::Text,
     &DefaultConnectionText},
}};

} // namespace

std::span<const Settings::Definition> Settings::definitions()
{
    return Table;
}

// Linear search over the four rows; the enum has four values and each has its own row, so a match
// is always found.
const Settings::Definition& Settings::definition(Key key)
{
    return *std::find_if(Table.cbegin(), Table.cend(), [key](const Definition& row) { return row.key == key; });
}

// Created on the first call with the default constructor, so its path follows SettingsPath() at
// every access.
Settings& Settings::program()
{
    static Settings settings;
    return settings;
}

Settings::Settings(QObject* parent)
    : QObject(parent)
{
}

Settings::Settings(QString filePath, QObject* parent)
    : QObject(parent)
    , filePath_(std::move(filePath))
{
}

QString Settings::filePath() const
{
    return filePath_.isEmpty() ? SettingsPath() : filePath_;
}

QString Settings::get(Key key) const
{
    const Definition& option = definition(key);
    return ReadFromINI(option.section, option.name, filePath());
}

// The signal depends on the file's value after the write, not on the value passed: writing "1"
// over "1", or a write that left the file as it was, emits nothing. Both reads are cut to 749
// characters, so a difference beyond that length emits nothing either.
void Settings::set(Key key, const QString& value)
{
    const Definition& option = definition(key);
    const QString path = filePath();
    const QString before = ReadFromINI(option.section, option.name, path);
    WriteToINI(option.section, option.name, value, path);
    if (ReadFromINI(option.section, option.name, path) != before)
        emit changed(key);
}

int Settings::number(Key key) const
{
    Q_ASSERT(definition(key).type == Type::Number);
    return CInt(get(key));
}

// A missing or empty key gives 30; any other text goes through CInt, as the numbered options do.
int Settings::trashDays() const
{
    const QString days = ReadFromINI(Options, QStringLiteral("TrashDays"), filePath());
    return days.isEmpty() ? 30 : CInt(days);
}

// Written directly rather than through set(), so no changed() signal follows.
void Settings::setTrashDays(int days)
{
    WriteToINI(Options, QStringLiteral("TrashDays"), QString::number(days), filePath());
}

// Only exactly 1 counts as on; 2 or -1 read as off, whereas exitOnClose treats any nonzero number
// as on.
bool Settings::startWithSession() const
{
    return number(Key::StartWithSession) == 1;
}

void Settings::setStartWithSession(bool on)
{
    set(Key::StartWithSession, onOff(on));
}

bool Settings::exitOnClose() const
{
    return number(Key::ExitOnClose) != 0;
}

void Settings::setExitOnClose(bool on)
{
    set(Key::ExitOnClose, onOff(on));
}

QString Settings::companyName() const
{
    return get(Key::CompanyName);
}

void Settings::setCompanyName(const QString& name)
{
    set(Key::CompanyName, name);
}

QString Settings::databaseLocation() const
{
    return get(Key::DatabaseLocation);
}

void Settings::setDatabaseLocation(const QString& connectionText)
{
    set(Key::DatabaseLocation, connectionText);
}
