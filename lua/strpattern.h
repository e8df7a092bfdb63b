// The string library's pattern matcher, independent of the interpreter so
// it can be tested and fuzzed on its own.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qxlua {

// A malformed pattern or a capture misuse; the library turns it into a
// script error with the same text.
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int kMaxCaptures = 32;
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;

// A match takes a step per pattern item it tries and per subject byte one
// item scans on its own (a balance, a repetition, a back reference), so a
// long scan counts as the work it is. Once kPatternStepBatch steps or more
// have gathered it hands their count to onSteps (when set), which may end
// the match by throwing.
constexpr size_t kPatternStepBatch = 256;

struct PatternMatch {
  void (*onSteps)(void* context, size_t steps) = nullptr;
  void* stepContext = nullptr;
  size_t steps = 0;
  const char* src_init = nullptr;  // start of the subject
  const char* src_end = nullptr;   // end of the subject
  const char* pat_end = nullptr;   // end of the pattern
  int level = 0;                   // number of captures opened so far
  int depth = 0;                   // recursion guard
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
};

// Prepares a match of subject [s, s + ls) against pattern [p, p + lp).
void PatternBegin(PatternMatch& ms, const char* s, size_t ls, const char* p, size_t lp);

// Tries to match the pattern starting at [p, ms.pat_end) against the subject
// at position s; returns the end of the match or null. Throws PatternError.
const char* PatternMatchAt(PatternMatch& ms, const char* s, const char* p);

// A capture of a completed match: position captures give a 1-based index.
struct PatternCapture {
  bool is_position = false;
  size_t position = 0;
  const char* text = nullptr;
  size_t len = 0;
};

// Capture i (0-based) of a match of [s, e); with no captures, capture 0 is
// the whole match. Throws PatternError for an invalid index.
PatternCapture PatternGetCapture(const PatternMatch& ms, int i, const char* s, const char* e);

// True when the pattern holds none of the characters that make it special.
bool PatternIsPlain(const char* p, size_t lp);

// Plain substring search; returns null when absent.
const char* PatternFindPlain(const char* s, size_t ls, const char* p, size_t lp);

}  // namespace qxlua
