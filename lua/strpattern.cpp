/*
 * Matches Lua-style patterns against byte strings by backtracking. PatternBegin fixes the subject
 * and pattern bounds in a PatternMatch. PatternMatchAt then walks the pattern, looping over plain
 * items and recursing for quantifiers, captures and balances, and undoes capture state whenever a
 * branch fails. The match state also carries a recursion depth guard and a step counter, which is
 * reported in batches through onSteps. PatternGetCapture reads results after a successful match.
 * PatternIsPlain and PatternFindPlain let callers skip the matcher when the pattern has no special
 * characters.
 */
#include "lua/strpattern.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace qxlua {

namespace {

// Deep enough for any sensible pattern, shallow enough for the native stack.
constexpr int kMaxDepth = 200;
constexpr char kEscape = '%';

// Raises depth when a PatternMatchAt frame starts and lowers it when the frame returns or unwinds.
// A throwing constructor leaves depth raised; PatternBegin resets it for the next match.
struct DepthGuard {
  explicit DepthGuard(PatternMatch& ms) : ms_(ms) {
    if (++ms_.depth > kMaxDepth) throw PatternError("pattern too complex");
  }
  ~DepthGuard() { --ms_.depth; }
  PatternMatch& ms_;
};

// Byte classes in the C locale, independent of the process locale: one bit
// per class letter, looked up by byte.
enum : uint16_t {
  kAlpha = 1 << 0, kCntrl = 1 << 1, kDigit = 1 << 2, kLower = 1 << 3, kPunct = 1 << 4,
  kSpace = 1 << 5, kUpper = 1 << 6, kAlnum = 1 << 7, kXdigit = 1 << 8, kZero = 1 << 9,
};

// Built at compile time. of_letter maps both cases of a class letter to the same bit, and
// ClassMatches complements the test for the upper-case form.
struct ClassTables {
  uint16_t of_byte[256] = {};   // the classes each byte belongs to
  uint16_t of_letter[256] = {};  // the class a letter after '%' names (either case), or 0
  constexpr ClassTables() {
    for (int c = 0; c < 256; c++) {
      const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
      uint16_t b = 0;
      if (lower || upper) b |= kAlpha;
      if (c < 32 || c == 127) b |= kCntrl;
      if (digit) b |= kDigit;
      if (lower) b |= kLower;
      // These four ranges are the printable ASCII characters that are neither letters, digits nor
      // space.
      if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) b |= kPunct;
      if (c == ' ' || (c >= 9 && c <= 13)) b |= kSpace;
      if (upper) b |= kUpper;
      if (lower || upper || digit) b |= kAlnum;
      if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) b |= kXdigit;
      if (c == 0) b |= kZero;
      of_byte[c] = b;
    }
    const char letters[] = "acdlpsuwxz";
    const uint16_t bits[] = {kAlpha, kCntrl, kDigit, kLower, kPunct, kSpace, kUpper, kAlnum, kXdigit, kZero};
    for (int i = 0; i < 10; i++) {
      of_letter[static_cast<unsigned char>(letters[i])] = bits[i];
      of_letter[static_cast<unsigned char>(letters[i] - 32)] = bits[i];
    }
  }
};
constexpr ClassTables kClasses;

// A byte that names no class matches only itself, so "%." matches '.'. An upper-case class letter
// complements the class: "%D" matches any non-digit. Bytes 128 and above belong to no class, so
// "%a" never matches them and "%A" always does.
inline bool ClassMatches(int c, int cl) {
  const uint16_t bit = kClasses.of_letter[cl];
  if (bit == 0) return cl == c;
  const bool res = (kClasses.of_byte[c] & bit) != 0;
  return (cl >= 'A' && cl <= 'Z') ? !res : res;
}

// End of the single-character class starting at p.
const char* ClassEnd(const PatternMatch& ms, const char* p) {
  const char* end = ms.pat_end;
  char c = *p++;
  if (c == kEscape) {
    if (p >= end) throw PatternError("malformed pattern (ends with `%')");
    return p + 1;
  }
  if (c == '[') {
    if (p < end && *p == '^') p++;
    // The first character of a set is always a member, so "[]]" works.
    do {
      if (p >= end) throw PatternError("malformed pattern (missing `]')");
      c = *p++;
      if (c == kEscape) {
        if (p >= end) throw PatternError("malformed pattern (missing `]')");
        p++;
      }
    } while (p >= end || *p != ']');
    return p + 1;
  }
  return p;
}

// p points at '[', ec at the closing ']'.
inline bool SetMatches(int c, const char* p, const char* ec) {
  bool sig = true;
  p++;
  if (*p == '^') {
    sig = false;
    p++;
  }
  while (p < ec) {
    if (*p == kEscape) {
      p++;
      if (ClassMatches(c, static_cast<unsigned char>(*p))) return sig;
      p++;
    } else if (p + 2 < ec && p[1] == '-') {
      if (static_cast<unsigned char>(p[0]) <= c && c <= static_cast<unsigned char>(p[2])) return sig;
      p += 3;
    } else {
      if (static_cast<unsigned char>(*p) == c) return sig;
      p++;
    }
  }
  return !sig;
}

// Adds n steps to the count; a full batch goes to onSteps, which may throw.
void TakeSteps(PatternMatch& ms, size_t n) {
  if (!ms.onSteps) return;
  ms.steps += n;
  if (ms.steps < kPatternStepBatch) return;
  const size_t batch = ms.steps;
  ms.steps = 0;
  ms.onSteps(ms.stepContext, batch);
}

// ep is the end of the class item, so for a set ep - 1 is its closing ']'.
inline bool SingleMatches(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;
    case kEscape: return ClassMatches(c, static_cast<unsigned char>(p[1]));
    case '[': return SetMatches(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
  }
}

// p points at x in "%bxy". The match succeeds only if the subject starts with x, and it ends after
// the y that brings nesting back to zero. "%b()" on "(a(b))c" returns a pointer at 'c'. Scanned
// bytes are counted as steps even when no closing y is found.
const char* MatchBalance(PatternMatch& ms, const char* s, const char* p) {
  if (p + 1 >= ms.pat_end) throw PatternError("unbalanced pattern");
  if (s >= ms.src_end || *s != *p) return nullptr;
  const char open = p[0];
  const char close = p[1];
  const char* start = s;
  int cont = 1;
  while (++s < ms.src_end) {
    if (*s == close) {
      if (--cont == 0) break;
    } else if (*s == open) {
      cont++;
    }
  }
  TakeSteps(ms, static_cast<size_t>(s - start));
  return s < ms.src_end ? s + 1 : nullptr;
}

// Greedy: counts the longest run of matching bytes, then tries the rest of the pattern from that
// length down to zero.
const char* MaxExpand(PatternMatch& ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (s + i < ms.src_end && SingleMatches(static_cast<unsigned char>(s[i]), p, ep)) i++;
  TakeSteps(ms, static_cast<size_t>(i));
  while (i >= 0) {
    const char* res = PatternMatchAt(ms, s + i, ep + 1);
    if (res) return res;
    i--;
  }
  return nullptr;
}

// Lazy: tries the rest of the pattern first and consumes one more matching byte only after that
// fails.
const char* MinExpand(PatternMatch& ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* res = PatternMatchAt(ms, s, ep + 1);
    if (res) return res;
    if (s < ms.src_end && SingleMatches(static_cast<unsigned char>(*s), p, ep)) {
      s++;
    } else {
      return nullptr;
    }
  }
}

// On failure the capture is popped, so a later alternative reuses the slot and level stays equal
// to the number of captures on the current path.
const char* StartCapture(PatternMatch& ms, const char* s, const char* p, ptrdiff_t what) {
  if (ms.level >= kMaxCaptures) throw PatternError("too many captures");
  ms.capture[ms.level].init = s;
  ms.capture[ms.level].len = what;
  ms.level++;
  const char* res = PatternMatchAt(ms, s, p);
  if (!res) ms.level--;
  return res;
}

// Picks the innermost capture still open. A ')' with none open throws.
int CaptureToClose(const PatternMatch& ms) {
  for (int level = ms.level - 1; level >= 0; level--) {
    if (ms.capture[level].len == kCapUnfinished) return level;
  }
  throw PatternError("invalid pattern capture");
}

// If the rest of the pattern fails, the capture is reopened, so backtracking into it sees it
// unfinished again.
const char* EndCapture(PatternMatch& ms, const char* s, const char* p) {
  const int l = CaptureToClose(ms);
  ms.capture[l].len = s - ms.capture[l].init;
  const char* res = PatternMatchAt(ms, s, p);
  if (!res) ms.capture[l].len = kCapUnfinished;
  return res;
}

// The digits '1' to '9' select captures 0 to 8. "%0" yields -1 and throws, as does a reference to
// an unopened or still-open capture.
const char* MatchBackReference(PatternMatch& ms, const char* s, int digit) {
  const int l = digit - '1';
  if (l < 0 || l >= ms.level || ms.capture[l].len == kCapUnfinished) throw PatternError("invalid capture index");
  const size_t len = static_cast<size_t>(ms.capture[l].len);
  if (ms.capture[l].len >= 0) TakeSteps(ms, len);
  if (ms.capture[l].len >= 0 && static_cast<size_t>(ms.src_end - s) >= len &&
      std::memcmp(ms.capture[l].init, s, len) == 0) {
    return s + len;
  }
  return nullptr;  // a position capture has no text and never matches
}

}  // namespace

void PatternBegin(PatternMatch& ms, const char* s, size_t ls, const char* p, size_t lp) {
  ms.src_init = s;
  ms.src_end = s + ls;
  ms.pat_end = p + lp;
  ms.level = 0;
  ms.depth = 0;
}

// Plain items advance p and s within this loop. Only captures, quantifiers and '?' recurse, so
// recursion depth grows with those rather than with pattern length.
const char* PatternMatchAt(PatternMatch& ms, const char* s, const char* p) {
  TakeSteps(ms, 1);
  DepthGuard guard(ms);
  for (;;) {
    if (p >= ms.pat_end) return s;
    switch (*p) {
      case '(':
        // "()" records a position capture instead of text.
        if (p + 1 < ms.pat_end && p[1] == ')') return StartCapture(ms, s, p + 2, kCapPosition);
        return StartCapture(ms, s, p + 1, kCapUnfinished);
      case ')':
        return EndCapture(ms, s, p + 1);
      case kEscape:
        if (p + 1 < ms.pat_end) {
          if (p[1] == 'b') {
            s = MatchBalance(ms, s, p + 2);
            if (!s) return nullptr;
            // Skips "%b" plus the two delimiter characters.
            p += 4;
            continue;
          }
          if (std::isdigit(static_cast<unsigned char>(p[1]))) {
            s = MatchBackReference(ms, s, static_cast<unsigned char>(p[1]));
            if (!s) return nullptr;
            p += 2;
            continue;
          }
        }
        break;
      case '$':
        // '$' anchors only when it is the last pattern character; elsewhere it falls through and
        // matches literally.
        if (p + 1 == ms.pat_end) return s == ms.src_end ? s : nullptr;
        break;
      default:
        break;
    }
    const char* ep = ClassEnd(ms, p);
    const bool m = s < ms.src_end && SingleMatches(static_cast<unsigned char>(*s), p, ep);
    // A '\0' stands for "no suffix", so the item is matched exactly once.
    const char suffix = ep < ms.pat_end ? *ep : '\0';
    switch (suffix) {
      case '?': {
        // '?' tries the rest of the pattern with the item consumed, then falls back to skipping
        // the item.
        if (m) {
          const char* res = PatternMatchAt(ms, s + 1, ep + 1);
          if (res) return res;
        }
        p = ep + 1;
        continue;
      }
      case '*':
        return MaxExpand(ms, s, p, ep);
      case '+':
        return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
      case '-':
        return MinExpand(ms, s, p, ep);
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

// With no captures, index 0 yields the whole match [s, e). Position captures are 1-based, so a
// "()" at the start of the subject gives 1.
PatternCapture PatternGetCapture(const PatternMatch& ms, int i, const char* s, const char* e) {
  PatternCapture cap;
  if (i >= ms.level) {
    if (i != 0) throw PatternError("invalid capture index");
    cap.text = s;
    cap.len = static_cast<size_t>(e - s);
    return cap;
  }
  if (i < 0) throw PatternError("invalid capture index");
  const ptrdiff_t l = ms.capture[i].len;
  if (l == kCapUnfinished) throw PatternError("unfinished capture");
  if (l == kCapPosition) {
    cap.is_position = true;
    cap.position = static_cast<size_t>(ms.capture[i].init - ms.src_init) + 1;
    return cap;
  }
  cap.text = ms.capture[i].init;
  cap.len = static_cast<size_t>(l);
  return cap;
}

// NUL bytes are skipped because strchr would find the string's own terminator and wrongly report
// '\0' as special.
bool PatternIsPlain(const char* p, size_t lp) {
  static const char kSpecials[] = "^$*+?.([%-";
  for (size_t i = 0; i < lp; i++) {
    if (p[i] != '\0' && std::strchr(kSpecials, p[i])) return false;
  }
  return true;
}

// Uses memchr to jump to each occurrence of the first byte, then compares the remaining lp - 1
// bytes. An empty needle matches at s. A needle longer than the subject never matches.
const char* PatternFindPlain(const char* s, size_t ls, const char* p, size_t lp) {
  if (lp == 0) return s;
  if (lp > ls) return nullptr;
  const char* last = s + (ls - lp);
  for (const char* q = s; q <= last; q++) {
    q = static_cast<const char*>(std::memchr(q, p[0], static_cast<size_t>(last - q) + 1));
    if (!q) return nullptr;
    if (std::memcmp(q + 1, p + 1, lp - 1) == 0) return q;
  }
  return nullptr;
}

}  // namespace qxlua
