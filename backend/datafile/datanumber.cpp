/*
 * Brings numbers read from data files into ranges. ParseInt and ParseFloat read text with strtoll
 * and strtod, and Bound replaces an out-of-range value with the nearer end. Each replacement goes
 * to Emit, which names the file from the Source or from the thread's FileScope. Emit counts lines
 * per file name under one mutex and sends them to the reporter or to stderr. ParseList chains the
 * single parsers over comma lists.
 */
#include "backend/datafile/datanumber.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace datanumber {

namespace {

// Lines per file before the reader only counts.
constexpr int kLinesPerFile = 8;

// A single shared state: the reporter, and a count of lines per file name that SetReporter clears.
struct ReportState {
  std::mutex mutex;
  Reporter reporter = nullptr;
  std::map<std::string, int> linesByFile;
};

// Each thread has its own current file, set and restored by FileScope.
thread_local const char* tCurrentFile = nullptr;

ReportState& State() {
  static ReportState state;
  return state;
}

void Emit(const Source& where, const std::string& value, const std::string& used) {
  ReportState& s = State();
  // A file named in the Source wins over the scope's file. With neither, the line says "a data
  // file", and every such number shares that one count.
  const char* named = where.file && *where.file ? where.file : tCurrentFile;
  const std::string file = named && *named ? named : "a data file";
  std::string line;
  Reporter reporter = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    int& lines = s.linesByFile[file];
    // Counts 0 to 7 give a full line, count 8 gives the one summary line, and later numbers are
    // silent, so each file name gets at most nine lines.
    if (lines > kLinesPerFile) return;
    if (lines == kLinesPerFile) {
      line = "Data: " + file + ": further numbers out of range are bounded without a line";
    } else {
      line = "Data: " + file + ": " + (where.name && *where.name ? where.name : "a number") + " = " + value +
             " is out of range; " + used + " is used";
    }
    ++lines;
    reporter = s.reporter;
  }
  // Outside the lock: the reporter takes the log's own.
  if (reporter) {
    reporter(line.c_str());
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

std::string FloatText(double v) {
  char buf[64];
  // %g keeps six significant digits: 1234567 prints as 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  return p;
}

}  // namespace

// The constructor saves the outer file and the destructor restores it, so scopes must end in
// reverse order on the thread that made them.
FileScope::FileScope(const char* file) : previous_(tCurrentFile) {
  if (file && *file) tCurrentFile = file;
}
FileScope::~FileScope() { tCurrentFile = previous_; }

int32_t Bound(int64_t value, IntRange range, const Source& where) {
  // Example with kInts: 2000000 becomes 1000000 and one line is emitted; -5 is returned as it is.
  if (value >= range.lo && value <= range.hi) return static_cast<int32_t>(value);
  const int32_t used = value < range.lo ? range.lo : range.hi;
  Emit(where, std::to_string(value), std::to_string(used));
  return used;
}

float Bound(double value, FloatRange range, const Source& where) {
  // A NaN fails both comparisons and becomes range.hi; ParseFloat never passes one here.
  if (value >= range.lo && value <= range.hi) return static_cast<float>(value);
  const float used = value < range.lo ? range.lo : range.hi;
  Emit(where, FloatText(value), FloatText(used));
  return used;
}

bool ParseInt(const char* text, int32_t& value, IntRange range, const Source& where, const char** end) {
  if (!text) return false;
  errno = 0;
  char* stop = nullptr;
  // strtoll saturates far beyond 32 bits, so a longer number still reads as too big.
  const long long v = std::strtoll(text, &stop, 10);
  // No digits were read: value and end are both left untouched.
  if (stop == text) return false;
  if (end) *end = stop;
  // "12abc" reads 12 and leaves end at "abc".
  value = Bound(static_cast<int64_t>(v), range, where);
  return true;
}

bool ParseFloat(const char* text, float& value, FloatRange range, const Source& where, const char** end) {
  if (!text) return false;
  char* stop = nullptr;
  const double v = std::strtod(text, &stop);
  // strtod reads "inf" and "nan", but they are refused here, so value is left untouched.
  if (stop == text || !std::isfinite(v)) return false;
  if (end) *end = stop;
  value = Bound(v, range, where);
  return true;
}

namespace {

template <class T, class Range, class Parse>
int ParseList(const char* text, T* values, int count, Range range, const Source& where, Parse parse) {
  if (!text || !values) return 0;
  const char* p = text;
  int read = 0;
  while (read < count) {
    const char* next = nullptr;
    if (!parse(p, values[read], range, where, &next)) break;
    ++read;
    p = SkipBlanks(next);
    // No comma is required after the last wanted value; any text after it is ignored.
    if (read == count) break;
    if (*p != ',') break;
    ++p;
  }
  return read;
}

}  // namespace

int ParseIntList(const char* text, int32_t* values, int count, IntRange range, const Source& where) {
  return ParseList(text, values, count, range, where,
                   [](const char* p, int32_t& v, IntRange r, const Source& w, const char** e) {
                     return ParseInt(p, v, r, w, e);
                   });
}

int ParseFloatList(const char* text, float* values, int count, FloatRange range, const Source& where) {
  return ParseList(text, values, count, range, where,
                   [](const char* p, float& v, FloatRange r, const Source& w, const char** e) {
                     return ParseFloat(p, v, r, w, e);
                   });
}

void SetReporter(Reporter reporter) {
  ReportState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.reporter = reporter;
  s.linesByFile.clear();  // a new log hears of every file again
}

}  // namespace datanumber
