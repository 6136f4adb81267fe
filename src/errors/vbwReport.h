#pragma once

#include "errors/ReportComponent.h"

#include <QString>

// The error report: the report folder and its files, compressing and
// sending them, and cleaning up. Every step that fails is left out and the
// next one runs, so a report always ends with the second dialog.
namespace vbwErrHandler {

// The report folder, "Error Report Files/" in the program folder, ending in "/".
inline QString ReportFolder;
// The archive the last report made; empty when none was made. The second
// dialog offers to open it.
inline QString ReportArchive;
// What the last report came to. One that could not be made (its files
// could not be written, or not packed into an archive to send) keeps what it
// wrote in ReportFolder, and the second dialog says so instead of thanking.
enum class ReportOutcome { Made, FilesKept, NothingWritten };
inline ReportOutcome LastReport = ReportOutcome::Made;
inline std::unique_ptr<ReportComponent> Component;
inline bool ComponentAvailable = false;

// After the user asked for a report: empties and recreates the report
// folder and creates the component.
void PrepareReport();

// The report call: writes the report files, compresses and sends them (or
// takes the manual road without the component), and deletes the single
// files again; the archive stays. Project names the program in the subject.
// A report that could not be made keeps its files (LastReport).
void SendReport(const QString& Project);

// "Error report for <project> <version>".
QString ReportSubject(const QString& Project);

// Back to the state at process start, with no component or desktop.
void ResetReportForTests();

} // namespace vbwErrHandler

namespace vbwProtector {

// The call stack, innermost procedure first, each entry on its own line
// after one tab per level above it; "{Empty}" when no procedure runs.
QString vbwGetStack();
// True when the length of the file can be read.
bool vbwFileExists(const QString& path);
// The whole file as text; empty when it is missing or cannot be read.
QString vbwReadFile(const QString& path);

} // namespace vbwProtector
