/*
 * Runs the pattern matcher the way string.find does. Find strips a leading ^ as an anchor and
 * prepares the match state once with PatternBegin. It then tries PatternMatchAt at each start,
 * resetting the capture count before each try, and reads captures with PatternGetCapture after a
 * success. The tests cover match positions and captures, the script error texts for malformed
 * patterns, the recursion limit, and plain substring search.
 */
#include "lua/strpattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qxlua {
namespace {

struct FindResult {
  // end is 1-based and inclusive, so an empty match at position 1 has end 0.
  size_t start = 0;  // 1-based
  size_t end = 0;
  std::vector<std::string> captures;
};

std::string CaptureText(const PatternCapture& c) {
  // Position captures are shown as "@" plus the position, so they compare as strings.
  return c.is_position ? "@" + std::to_string(c.position) : std::string(c.text, c.len);
}

// string.find with the anchor rule of the library.
std::optional<FindResult> Find(const std::string& s, const std::string& p) {
  PatternMatch ms;
  const char* pat = p.data();
  size_t lp = p.size();
  // Only the first character anchors. A ^ anywhere else is literal, as the "^x" case shows.
  const bool anchor = lp > 0 && pat[0] == '^';
  if (anchor) {
    pat++;
    lp--;
  }
  PatternBegin(ms, s.data(), s.size(), pat, lp);
  const char* s1 = s.data();
  do {
    // Each try must start with no open captures, or captures left by a failed try would be
    // counted.
    ms.level = 0;
    if (const char* e = PatternMatchAt(ms, s1, pat)) {
      // e points one past the last matched byte, so its offset is already the 1-based inclusive
      // end.
      FindResult r{static_cast<size_t>(s1 - s.data()) + 1, static_cast<size_t>(e - s.data()), {}};
      for (int i = 0; i < ms.level; i++) r.captures.push_back(CaptureText(PatternGetCapture(ms, i, s1, e)));
      return r;
    }
  } while (s1++ < ms.src_end && !anchor);
  return std::nullopt;
}

TEST(Pattern, MatchesLikeTheReferenceInterpreter) {
  struct Case {
    std::string s;
    const char* p;
    size_t start, end;
    std::vector<std::string> caps;
  };
  // A start of 0 means no match is expected. "l*" matches empty at 1, giving 1,0. "a-b" grows
  // lazily until b. Captures with %1 must repeat the captured text exactly.
  const Case cases[] = {
      {"hello world", "o w", 5, 7, {}},
      {"hello world", "^hello", 1, 5, {}},
      {"hello", "l+", 3, 4, {}},
      {"hello", "l*", 1, 0, {}},
      {"hello", "x*$", 6, 5, {}},
      {"aaab", "a-b", 1, 4, {}},
      {"  key = value", "(%w+)%s*=%s*(%w+)", 3, 13, {"key", "value"}},
      {"f(a(b)c)d", "%b()", 2, 8, {}},
      {"abcabc", "(abc)%1", 1, 6, {"abc"}},
      {"x = 12", "()%d+()", 5, 6, {"@5", "@7"}},
      {"a]b", "[]]", 2, 2, {}},
      {"a-b", "[a%-]+", 1, 2, {}},
      {"A1_", "[^%a%d]", 3, 3, {}},
      {"colour", "colou?r", 1, 6, {}},
      {std::string("x\0y", 3), "%z", 2, 2, {}},
      {"THE (quick) fox", "%((%a+)%)", 5, 11, {"quick"}},
      {"abc", "%f", 0, 0, {}},  // no frontier pattern: "%f" is a plain 'f'
      {"a.b", "%.", 2, 2, {}},
      {"^x", "x", 2, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s + " ~ " + c.p);
    const auto r = Find(c.s, c.p);
    if (c.start == 0) {
      EXPECT_FALSE(r.has_value());
      continue;
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->start, c.start);
    EXPECT_EQ(r->end, c.end);
    EXPECT_EQ(r->captures, c.caps);
  }
}

TEST(Pattern, MalformedPatternsRaiseTheScriptErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc%", "malformed pattern (ends with `%')"},
      {"[abc", "malformed pattern (missing `]')"},
      {"[a%", "malformed pattern (missing `]')"},
      {"(a", "unfinished capture"},
      {"a)", "invalid pattern capture"},
      {"%1", "invalid capture index"},
      {"%b", "unbalanced pattern"},
      {"((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))))", "too many captures"},
  };
  for (const auto& [p, msg] : cases) {
    SCOPED_TRACE(p);
    try {
      // Captures are read only after a successful match, so "(a" matches and then fails while its
      // capture is read.
      Find("abcabc", p);
      // An unfinished capture is only reported when it is read.
      FAIL() << "no error";
    } catch (const PatternError& e) {
      EXPECT_STREQ(e.what(), msg);
    }
  }
}

TEST(Pattern, DeepRecursionIsRefusedInsteadOfOverflowingTheStack) {
  std::string p;
  // 5000 optional items would need recursion far deeper than the matcher allows.
  for (int i = 0; i < 5000; i++) p += "a?";
  EXPECT_THROW(Find(std::string(5000, 'a'), p), PatternError);
}

TEST(Pattern, PlainSearch) {
  // Any special character makes a pattern non-plain; '.' does here.
  EXPECT_TRUE(PatternIsPlain("abc", 3));
  EXPECT_FALSE(PatternIsPlain("a.c", 3));
  const std::string s = "one.two.three";
  EXPECT_EQ(PatternFindPlain(s.data(), s.size(), ".t", 2), s.data() + 3);
  EXPECT_EQ(PatternFindPlain(s.data(), s.size(), "four", 4), nullptr);
  // An empty needle matches at the start of the text.
  EXPECT_EQ(PatternFindPlain(s.data(), s.size(), "", 0), s.data());
  // Only the first 2 bytes are searched, so "one" cannot fit.
  EXPECT_EQ(PatternFindPlain(s.data(), 2, "one", 3), nullptr);
}

}  // namespace
}  // namespace qxlua
