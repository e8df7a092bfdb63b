#include "core/files/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "backend/datafile/datanumber.h"
#include "backend/posix/posixfiles.h"

namespace {

// The longest message a line keeps, in bytes; the rest is cut off.
constexpr size_t kLogLineLimit = 4096;

const char kBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
// Lines logged before the log has its folder are kept for it, up to this many
// bytes: start-up reads the settings, the data's index and the players' file
// first, and a damaged one has a few lines to tell.
constexpr size_t kMostEarlyBytes = kLogWrapTo;

struct LogState {
  std::mutex mutex;
  bool configured = false;  // before SetLogFolder, lines go to stderr
  bool keepEarly = false;   // and, once asked, are kept here for the log file
  std::string early;
  std::string path;
  unsigned long offset = 0;
  int memoryMax = 0;
};

LogState& State() {
  static LogState* s = new LogState;  // never destroyed: logging may happen during exit
  return *s;
}

// A message longer than kLogLineLimit is cut there (at a character's start)
// and says how much was left out: a script can hand over a string of any size.
std::string FormatV(const char* format, va_list args) {
  // One byte beyond the limit is kept to see whether a character crosses it.
  std::string out(kLogLineLimit + 2, '\0');
  const int n = std::vsnprintf(out.data(), out.size(), format, args);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) <= kLogLineLimit) {
    out.resize(static_cast<size_t>(n));
    return out;
  }
  size_t cut = kLogLineLimit;
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  out.resize(cut);
  char note[64];
  std::snprintf(note, sizeof note, " ... (%zu more bytes)", static_cast<size_t>(n) - cut);
  return out + note;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  char buf[64];
  std::tm tmv;
  if (!localtime_r(&now, &tmv) || std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tmv) == 0)
    return "?";
  return buf;
}

// Appends to the log file at its offset, wrapping it when it has grown too
// long; the caller holds the mutex.
void AppendToLogFile(LogState& s, const std::string& line);

}  // namespace

void SetLogFolder(const char* folder) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (folder && std::strncmp(folder, "__MEMORYMAX__", 13) == 0) {
    s.memoryMax = std::strlen(folder) > 14 ? std::atoi(folder + 14) : 0;
    return;
  }
  s.configured = true;
  s.offset = 0;
  std::string early;
  early.swap(s.early);
  s.keepEarly = false;
  // Numbers of data files bounded where they are read are told here.
  datanumber::SetReporter([](const char* line) { LogPrintf("%s", line); });
  if (!folder) {
    s.path.clear();
    return;
  }
  std::string f = folder;
  if (!posixfs::Access(f, 0)) posixfs::MakeFolder(f);
  s.path = f + "/logfile.txt";
  posixfs::DeleteFile(s.path);
  // The start-up lines that came before the folder was known open the log.
  if (!early.empty()) AppendToLogFile(s, early);
}

void KeepLogLinesUntilFolder() {
  {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A log of an earlier start in this process is left as it is.
    s.configured = false;
    s.path.clear();
    s.early.clear();
    s.keepEarly = true;
  }
  datanumber::SetReporter([](const char* line) { LogPrintf("%s", line); });
}

std::string GetLogPath() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.path;
}

namespace {

// Returns whether the line went to stderr already (no log configured yet).
bool WriteLogLine(const std::string& line) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.configured) {
    std::fputs(line.c_str(), stderr);
    if (s.keepEarly && s.early.size() + line.size() <= kMostEarlyBytes) s.early += line;
    return true;
  }
  AppendToLogFile(s, line);
  return false;
}

void AppendToLogFile(LogState& s, const std::string& line) {
  if (s.path.empty()) return;
  // A log path that is no regular file (a pipe someone put there) gets no lines.
  std::string why;
  std::FILE* f = posixfs::OpenRegularFile(s.path, "r+b", &why);
  if (!f && why.empty()) f = posixfs::OpenRegularFile(s.path, "wb");
  if (!f) return;
  if (s.offset <= kLogWrapAt) {
    std::fseek(f, static_cast<long>(s.offset), SEEK_SET);
  } else {
    std::fseek(f, kLogWrapTo, SEEK_SET);
    s.offset = kLogWrapTo;
    std::fwrite(kBanner, 1, sizeof kBanner - 1, f);
  }
  std::fwrite(line.data(), 1, line.size(), f);
  long pos = std::ftell(f);
  if (pos >= 0) s.offset = static_cast<unsigned long>(pos);
  std::fflush(f);
  std::fclose(f);
}

}  // namespace

void LogPrintfV(const char* format, va_list args) {
  WriteLogLine(TimeStamp() + ": " + FormatV(format, args) + "\n");
}

void LogErrorPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  if (!WriteLogLine(TimeStamp() + ": " + text + "\n")) std::fprintf(stderr, "%s\n", text.c_str());
}

void LogPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintfV(format, args);
  va_end(args);
}

int GetMemoryInUse() { return 0; }
int GetMemoryPeak() { return 0; }
int GetMemoryMax() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.memoryMax;
}

void TFailure::ReportAt(const char* message, int line, const char* file) {
  LogPrintf("%s(%d): %s", file ? file : "", line, message ? message : "");
}

void TFailure::Report(const char* message) { LogPrintf("%s", message ? message : ""); }

TFailure& GetFailure() {
  static TFailure failure;
  return failure;
}
