#include "errors/vbwProtector.h"

#include "base/AppInfo.h"
#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "errors/Guard.h"
#include "errors/SecretMask.h"
#include "errors/vbwExceptionFilter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vbwProtector {

namespace {

// The open trace log. Lines are written with pwrite at an offset kept here,
// so each lands at its own place in the order written.
struct TraceLogFile
{
    bool opened = false;
    bool headerWritten = false;
    int handle = -1;
    qint64 offset = 0;
};

TraceLogFile& logFile()
{
    static TraceLogFile file;
    return file;
}

// "vbw" + the executable's file name, in the program folder.
QString protectorFileName(const QString& suffix)
{
    return ProgramFolder() + QStringLiteral("/vbw") + QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        + suffix;
}

bool traceSwitch(const QString& arguments)
{
    if (arguments.contains(QStringLiteral("/trace"), Qt::CaseSensitive))
        return true;
    const QSettings settings(AppInfo::Title, AppInfo::Title);
    return settings.value(QStringLiteral("Init/vbwTrace")).toString() == QStringLiteral("1");
}

int openForWriting(const QByteArray& path)
{
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
}

// Opens the log under this name and empties what an earlier run left in it;
// true when open. The log stays locked while it is open, so a copy started
// later finds it held and takes another name, instead of deleting the log
// this copy writes (a file open in a process can be deleted here). A link
// standing at the name is removed as a link, never followed.
bool createLog(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    int handle = openForWriting(path);
    if (handle < 0 && errno == ELOOP && ::unlink(path.constData()) == 0)
        handle = openForWriting(path);
    if (handle < 0)
        return false;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(handle, 0) != 0) {
        ::close(handle);
        return false;
    }
    logFile().handle = handle;
    return true;
}

// The base name, then the names numbered 1 to 1000; when none opens (or
// other copies hold them all), every later write fails and is passed over.
void openLog()
{
    for (int i = 0; !createLog(LogFileName) && i < 1000;)
        LogFileName = protectorFileName(QString::number(++i) + QStringLiteral(".log"));
}

// The general date-and-time form of the user's locale: short date, long time.
QString sessionTime()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat);
}

} // namespace

void vbwInitializeProtector()
{
    // The program's own path is no switch: a copy kept in a folder named
    // "trace" (or "/home/tracey") would trace on every start.
    vbwInitializeProtector(QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
}

void vbwInitializeProtector(const QString& arguments)
{
    Guard g(Guard::Protector{}, QStringLiteral("vbwInitializeProtector"));
    if (Initialized)
        return;
    g(1, [] {
        SupportAddress = AppInfo::SupportMail;
        CatchExceptions = true;
    });
    g(2, [&] {
        const bool trace = traceSwitch(arguments);
        TraceProcedures = trace;
        TraceParameters = trace;
        TraceLog = trace;
    });
    g(3, [] {
        StackReport = true;
        SystemReport = true;
        ScreenshotReport = true;
        // The call stack is always kept; parameters and the log follow the switch.
        TraceProcedures = true;
    });
    g(4, [] {
        LogFileName = protectorFileName(QStringLiteral(".log"));
        DumpFile = protectorFileName(QStringLiteral(".dmp"));
    });
    if (g.test(5, [] { return CatchExceptions; }))
        g(6, [] { vbwHandleException(); });
    g(7, [] {
        MaxStringLength = 128;
        Initialized = true;
    });
}

void vbwProcIn(const QString& name, const QString& parameters)
{
    Guard g(Guard::Protector{}, QStringLiteral("vbwProcIn"));
    g(8, [] {
        ++TraceDepth;
        ++StackDepth;
    });
    g(9, [&] {
        CallStack.resize(StackDepth);
        CallStack[StackDepth - 1] = name;
    });
    if (g.test(10, [] { return TraceLog; }))
        g(11, [&] { vbwSendLog(QString(qMax(TraceDepth - 1, 0), QLatin1Char('\t')) + name + parameters); });
}

void vbwProcOut(const QString&)
{
    Guard g(Guard::Protector{}, QStringLiteral("vbwProcOut"));
    g(12, [] {
        if (TraceDepth > 0)
            --TraceDepth;
        if (StackDepth > 0)
            --StackDepth;
    });
}

void vbwSendLog(const QString& text)
{
    // A failure being handled by a caller is a value of its guard, not shared
    // state, so nothing written here can disturb it.
    Guard g(Guard::Protector{}, QStringLiteral("vbwSendLog"));
    g.SkipErrors();
    TraceLogFile& log = logFile();
    if (g.test(13, [&] { return !log.opened; })) {
        g(14, [&] { log.opened = true; });
        g(15, [] { openLog(); });
    }
    if (g.test(16, [&] { return !log.headerWritten; })) {
        g(17, [&] { log.headerWritten = true; });
        g(18, [] { WriteToLogFile(QStringLiteral("Tracing ") + AppInfo::Title); });
        g(19, [] { WriteToLogFile(QStringLiteral("Session started ") + sessionTime()); });
        g(20, [] { WriteToLogFile(QString()); });
    }
    g(21, [&] { WriteToLogFile(text); });
}

bool WriteToLogFile(const QString& text)
{
    Guard g(Guard::Protector{}, QStringLiteral("WriteToLogFile"));
    bool written = false;
    g(22, [&] {
        const QByteArray line = (MaskSecrets(text) + QStringLiteral("\r\n")).toUtf8();
        TraceLogFile& log = logFile();
        const ssize_t n = ::pwrite(log.handle, line.constData(), size_t(line.size()), log.offset);
        log.offset += line.size();
        written = n == line.size();
    });
    return written;
}

void ResetProtectorForTests()
{
    TraceLogFile& log = logFile();
    if (log.handle >= 0)
        ::close(log.handle);
    log = TraceLogFile();
    Initialized = false;
    SupportAddress.clear();
    CatchExceptions = false;
    TraceProcedures = false;
    TraceParameters = false;
    TraceLog = false;
    StackReport = false;
    SystemReport = false;
    ScreenshotReport = false;
    MaxStringLength = 0;
    LogFileName.clear();
    DumpFile.clear();
    CallStack.clear();
    StackDepth = 0;
    TraceDepth = 0;
}

} // namespace vbwProtector
