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

// Entry hook of a guarded procedure.
void vbwProcIn(const QString& name, const QString& parameters);
// Exit hook of a guarded procedure.
void vbwProcOut(const QString& name);

} // namespace vbwProtector
