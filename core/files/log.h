#pragma once
// The diagnostic log: "logfile.txt" in the folder given to SetLogFolder,
// one timestamped line per call, wrapped near 100 KB keeping the first 50 KB.

#include <cstdarg>
#include <string>

// With a folder: creates it when missing, deletes an old log there and starts
// at offset 0. With null: later lines are dropped. An argument beginning with
// "__MEMORYMAX__" only carries the memory limit and leaves the log unchanged.
// Until the first call, lines go to stderr.
void SetLogFolder(const char* folder);
// Start-up logs before it knows the log's folder, or whether it may write
// there at all: from now until the next SetLogFolder, lines go to stderr and
// are kept (the first 50 KB), and a folder given then starts its log with them.
void KeepLogLinesUntilFolder();
std::string GetLogPath();

void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For failures that lose the player's data (a save that did not happen): the
// line goes to standard error as well, since the log may be what cannot be written.
void LogErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintfV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The framework keeps no memory counters.
int GetMemoryInUse();
int GetMemoryPeak();
// The limit last passed as "__MEMORYMAX__=<n>" (0 when none).
int GetMemoryMax();

class TFailure {
 public:
  virtual ~TFailure() = default;
  virtual void ReportAt(const char* message, int line, const char* file);
  virtual void Report(const char* message);
};

// The process-wide reporter.
TFailure& GetFailure();

// Wrap limits, exposed for tests.
constexpr unsigned kLogWrapAt = 102400;
constexpr unsigned kLogWrapTo = 51200;
