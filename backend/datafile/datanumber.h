#pragma once
// Numbers read from data files (XML attributes and texts, ini values, effect
// files), bounded where they are read. A file may hold any number at all;
// the code that uses one adds, multiplies and counts with it. So each number
// is brought into a range that its use can carry, the nearest bound taking
// the place of a value outside it, and a line names the file, the value and
// what was used instead.
//
// It lives at the bottom of the layers because the particle-effects library
// reads effect files too; the game's readers reach it through
// game/data/xmldocs.h.

#include <cstdint>

namespace datanumber {

struct IntRange {
  int32_t lo, hi;
};
struct FloatRange {
  float lo, hi;
};

// Wide enough for every coordinate, size, count and time (in milliseconds)
// a data file holds, narrow enough that sums and products of a few of them
// stay far from the ends of 32 bits.
constexpr IntRange kInts{-1000000, 1000000};
constexpr FloatRange kFloats{-1.0e6f, 1.0e6f};
// Narrower ranges for common uses.
constexpr IntRange kFlags{-1000, 1000};
constexpr IntRange kCounts{0, 100000};
constexpr IntRange kBytes{0, 255};

// Where a number comes from, for the line: the file (may be null) and the
// attribute, key or element (may be null).
struct Source {
  const char* file = nullptr;
  const char* name = nullptr;
};

// While one lives, numbers read with no file named are told as this file's:
// a reader that hands pieces of a file's text to helpers (descriptors,
// lists) names the file once. Scopes nest; each thread has its own; one
// without a file (null or empty) leaves the outer one's.
class FileScope {
 public:
  explicit FileScope(const char* file);
  ~FileScope();
  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;

 private:
  const char* previous_;
};

// Reads a decimal integer as "%d" does: leading blanks, an optional sign,
// digits; what follows is left (end points at it). False, value untouched,
// when there is no number.
bool ParseInt(const char* text, int32_t& value, IntRange range, const Source& where, const char** end = nullptr);
// Reads a number as "%f" does; infinities and NaN count as no number.
bool ParseFloat(const char* text, float& value, FloatRange range, const Source& where, const char** end = nullptr);

// A value that is already a number, bounded the same way.
int32_t Bound(int64_t value, IntRange range, const Source& where);
float Bound(double value, FloatRange range, const Source& where);

// "a,b,c" lists as sscanf("%d,%d,%d") reads them: blanks before each number
// and around each comma are skipped; reading stops at the first piece that
// is not a number. Returns how many were read into values[0..count).
int ParseIntList(const char* text, int32_t* values, int count, IntRange range, const Source& where);
int ParseFloatList(const char* text, float* values, int count, FloatRange range, const Source& where);

// Where the lines go: the program's log once it is set up, else stderr. A
// file with many bounded numbers gets a few lines and then one that says so;
// setting a reporter starts the count afresh.
using Reporter = void (*)(const char* line);
void SetReporter(Reporter reporter);

}  // namespace datanumber
