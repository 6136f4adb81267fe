#pragma once

#include <QString>
#include <QStringList>

// Settings of the error subsystem, the call stack of guarded procedures and
// the trace log. The settings are set once, by vbwInitializeProtector.
namespace vbwProtector {

inline bool Initialized = false;
inline QString SupportAddress;
inline bool CatchExceptions = false;
inline bool TraceProcedures = false; // call the entry and exit hooks
inline bool TraceParameters = false;
inline bool TraceLog = false;
inline bool StackReport = false;
inline bool SystemReport = false;
inline bool ScreenshotReport = false;
inline int MaxStringLength = 0;
inline QString LogFileName;
inline QString DumpFile;

// Trace names of the procedures entered and not yet left; the first
// StackDepth entries count.
inline QStringList CallStack;
inline int StackDepth = 0;
inline int TraceDepth = 0;

// Sets the settings once; a second call returns at once. Tracing is on when
// the arguments contain "/trace" (case-sensitive) or the per-user setting
// "vbwTrace" of section "Init" is "1". The arguments are those after the
// program's path, joined by spaces; the path itself never switches tracing on.
void vbwInitializeProtector();
void vbwInitializeProtector(const QString& arguments);

// Entry hook of a guarded procedure: keeps the call stack and writes the
// trace line when the log is on.
void vbwProcIn(const QString& name, const QString& parameters);
// Exit hook of a guarded procedure.
void vbwProcOut(const QString& name);

// Writes one line to the trace log, creating the log afresh and writing its
// header first in a run's first call. Failures are passed over: tracing
// never disturbs the program.
void vbwSendLog(const QString& text);

// Writes the text and CR LF at the log's next offset; true when written.
bool WriteToLogFile(const QString& text);

// Back to the state at process start: settings cleared, stack empty, log
// closed and to be created afresh.
void ResetProtectorForTests();

} // namespace vbwProtector
