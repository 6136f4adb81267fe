// The settings file reader and writer over any file: reading never fails,
// values come back cut to 749 characters, and writing one key gives back that
// value and keeps every other key as it read before.
//
// Input: the value to write, a NUL byte, then the file's bytes.

#include "FuzzCheck.h"

#include "settings/ModrwINI.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstdint>

namespace {

// A value as the file gives it back: the blanks (spaces and tabs) around it
// are not part of it.
QString blanksTrimmed(const QString& value)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype first = 0;
    qsizetype last = value.size();
    while (first < last && blank(value.at(first)))
        ++first;
    while (last > first && blank(value.at(last - 1)))
        --last;
    return value.mid(first, last - first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz-settings-%1.ini").arg(QString::number(::getpid())));
    static bool ready = [] {
        InstallLeavingErrorDialog();
        return true;
    }();
    (void)ready;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QString value = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QByteArray bytes = split < 0 ? QByteArray() : input.mid(split + 1);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("cannot write ") + path);
        file.write(bytes);
    }
    const auto read = [](const char* section, const char* key) {
        return ReadFromINI(QLatin1String(section), QLatin1String(key), path);
    };
    const QString location = read("Data Base", "Location");
    const QString close = read("Options", "ChkClose");
    const QString company = read("Options", "TxtCompanyName");
    FUZZ_CHECK(location.size() <= 749 && close.size() <= 749 && company.size() <= 749, QStringLiteral("over 749"));

    const int showings = ErrorDialogShowings();
    WriteToINI(QStringLiteral("Options"), QStringLiteral("TXTCOMPANYNAME"), value, path);
    const bool refused = value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    FUZZ_CHECK(ErrorDialogShowings() == showings + (refused ? 1 : 0), QStringLiteral("refusal not reported"));
    const QString expected = refused ? company : blanksTrimmed(value).left(749);
    FUZZ_CHECK(read("Options", "TxtCompanyName") == expected,
               QStringLiteral("wrote \"%1\", read \"%2\"").arg(value, read("Options", "TxtCompanyName")));
    FUZZ_CHECK(read("Data Base", "Location") == location, QStringLiteral("Location lost: ") + location);
    FUZZ_CHECK(read("Options", "ChkClose") == close, QStringLiteral("ChkClose lost: ") + close);
    return 0;
}
