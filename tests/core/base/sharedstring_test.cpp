/*
 * Tests a copy-on-write string whose copies share one record until one of them changes, and whose
 * null state reads as the empty string. The checks cover how each making operation sizes the
 * buffer, clamping of out-of-range positions, search and replace flags, printf formatting, and
 * ordering. Ordering is bytewise unless a collation source is set; that source is process-wide, so
 * the fixture clears it around every test. A randomized test checks the edits against std::string.
 */
#include "core/base/sharedstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

class SharedStringTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCollationSource(nullptr); }
  void TearDown() override { SetCollationSource(nullptr); }
};

TEST_F(SharedStringTest, NullIsTheEmptyString) {
  TSharedString s;
  EXPECT_EQ(s.Length(), 0);
  ASSERT_NE(s.CStr(), nullptr);
  EXPECT_STREQ(s.CStr(), "");
  // Null equals an empty text, and every query on it gives zero rather than reading a buffer.
  EXPECT_TRUE(s == TSharedString(""));
  EXPECT_EQ(s.CharAt(0), 0);
  EXPECT_EQ(s.ToInt(), 0);
  EXPECT_EQ(s.SkipCharsInSet(" ", 0), 0);
}

TEST_F(SharedStringTest, CopiesShareUntilOneChanges) {
  TSharedString a("hello");
  TSharedString b = a;
  EXPECT_EQ(a.ShareCount(), 2);
  EXPECT_EQ(a.CStr(), b.CStr());
  // Changing b gives it its own record, leaving a alone with a share count back at 1.
  b += '!';
  EXPECT_STREQ(a.CStr(), "hello");
  EXPECT_STREQ(b.CStr(), "hello!");
  EXPECT_EQ(a.ShareCount(), 1);

  TSharedString c = a;
  c.ToLowerInPlace();
  c.Erase(0, 1);
  EXPECT_STREQ(a.CStr(), "hello");
  a = a;  // self-assignment keeps the record
  EXPECT_STREQ(a.CStr(), "hello");
}

TEST_F(SharedStringTest, CapacityFollowsTheMakingOperation) {
  // A C string gets exactly its length plus one; an explicit length, a concatenation or an append
  // gets at least 16. For example, "0123456789abcdefgh" plus 'x' is 19 characters, so 20 bytes.
  EXPECT_EQ(TSharedString("abc").Capacity(), 4);
  EXPECT_EQ(TSharedString(nullptr).Capacity(), 16);
  EXPECT_EQ(TSharedString("abc", 3).Capacity(), 16);
  EXPECT_EQ(TSharedString("0123456789abcdef", 15).Capacity(), 16);
  EXPECT_EQ(TSharedString("0123456789abcdef", 16).Capacity(), 17);
  EXPECT_EQ((TSharedString("ab") + TSharedString("cd")).Capacity(), 16);
  EXPECT_EQ((TSharedString("0123456789") + TSharedString("abcde")).Capacity(), 16);
  EXPECT_EQ((TSharedString("0123456789abcd") + 'x').Capacity(), 16);
  EXPECT_EQ((TSharedString("0123456789abcdefgh") + 'x').Capacity(), 20);
  TSharedString r("abc");
  r.Reserve(4);
  EXPECT_EQ(r.Capacity(), 16);
  EXPECT_STREQ(r.CStr(), "abc");
}

TEST_F(SharedStringTest, FindAndFindChar) {
  struct Case {
    const char* text;
    const char* needle;
    int flags, start, expected;
  } cases[] = {
      {"abc", "c", 0, 0, 2},
      {"abc", "c", TSharedString::kBackwards, 0, 2},
      {"abc", "c", TSharedString::kBackwards, 1, -1},
      {"abc", "", 0, 3, -1},
      {"abc", "", 0, 0, 0},
      {"abc", "", 0, -1, -1},
      {"abc", "abcd", 0, 0, -1},
      {"abcabc", "bc", 0, 2, 4},
      {"abcabc", "bc", TSharedString::kBackwards, 0, 4},
      {"abcabc", "BC", TSharedString::kCaseInsensitive, 0, 1},
      {"abcabc", "BC", 0, 0, -1},
      {"", "", 0, 0, -1},
  };
  // A start at or past the end, a negative start and any search in an empty text give -1, and an
  // empty needle otherwise matches at the start. With kBackwards a start of 0 finds the last
  // match, while a start of 1 already misses the 'c' at index 2.
  for (const Case& c : cases) {
    TSharedString s(c.text);
    EXPECT_EQ(s.Find(c.needle, c.flags, c.start), c.expected) << c.text << " / " << c.needle;
    if (std::strlen(c.needle) == 1) {
      EXPECT_EQ(s.FindChar(c.needle[0], c.flags, c.start), c.expected) << c.text << " / " << c.needle;
    }
  }
  EXPECT_EQ(TSharedString().Find("a"), -1);
  EXPECT_EQ(TSharedString().FindChar('a'), -1);
}

TEST_F(SharedStringTest, Replace) {
  struct Case {
    const char* text;
    const char* find;
    const char* with;
    int flags;
    const char* expected;
  } cases[] = {
      {"banana", "a", "xy", TSharedString::kAll, "bxynxynxy"},
      {"banana", "a", "xy", 0, "bxynana"},
      {"banana", "an", "", TSharedString::kAll, "ba"},
      {"banana", "AN", "o", TSharedString::kAll | TSharedString::kCaseInsensitive, "boo" "a"},
      {"banana", "q", "z", TSharedString::kAll, "banana"},
      {"aaa", "a", "aa", TSharedString::kAll, "aaaaaa"},
      // An empty needle would match after every insertion for ever.
      {"abc", "", "x", TSharedString::kAll, "xabc"},
  };
  // kAll resumes searching after the inserted text, so "aaa" with a→aa stops at six characters
  // instead of growing; keep shows that the copy never changes.
  for (const Case& c : cases) {
    TSharedString s(c.text);
    TSharedString keep = s;
    s.Replace(c.find, c.with, c.flags);
    EXPECT_STREQ(s.CStr(), c.expected) << c.text;
    EXPECT_STREQ(keep.CStr(), c.text);
  }
  TSharedString empty;
  empty.Replace("a", "b");
  // No match in a null string allocates nothing.
  EXPECT_EQ(empty.Capacity(), 0);
  empty.Replace("", "bcd");
  EXPECT_GE(empty.Capacity(), 3);
  EXPECT_STREQ(empty.CStr(), "");
}

TEST_F(SharedStringTest, SubstringAndEraseClampToTheText) {
  TSharedString s("hello");
  // A count of -1 means to the end; a start outside the text or a zero count gives the empty
  // string, and a long count stops at the end.
  EXPECT_STREQ(s.Substring(2, -1).CStr(), "llo");
  EXPECT_STREQ(s.Substring(9).CStr(), "");
  EXPECT_STREQ(s.Substring(1, 2).CStr(), "el");
  EXPECT_STREQ(s.Substring(3, 100).CStr(), "lo");
  EXPECT_STREQ(s.Substring(-1, 2).CStr(), "");
  EXPECT_STREQ(s.Substring(0, 0).CStr(), "");

  TSharedString e("hello world");
  e.Erase(5, 100);
  EXPECT_STREQ(e.CStr(), "hello");
  e.Erase(1, 2);
  EXPECT_STREQ(e.CStr(), "hlo");
  // Erase ignores a start outside the text, and with no count it erases to the end.
  e.Erase(7, 1);
  e.Erase(-2, 1);
  EXPECT_STREQ(e.CStr(), "hlo");
  e.Erase(1);
  EXPECT_STREQ(e.CStr(), "h");
}

TEST_F(SharedStringTest, WriteAtGrowsByDoublingAndZeroFillsGaps) {
  TSharedString s;
  // WriteAt returns the end of what it wrote; a position of -1 means the current end, so "def"
  // lands at 3 and 6 comes back.
  EXPECT_EQ(s.WriteAt(0, "abc", 3, true), 3);
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_EQ(s.WriteAt(-1, "def", 3, true), 6);
  EXPECT_STREQ(s.CStr(), "abcdef");
  // One byte at 40 plus its terminator needs 42 bytes, so the capacity doubles from 16 to 32 to
  // 64.
  EXPECT_EQ(s.WriteAt(40, "z", 1, true), 41);
  EXPECT_EQ(s.Capacity(), 64);
  EXPECT_EQ(s.Length(), 6);  // the zero gap ends the text
  for (int i = 6; i < 40; ++i) EXPECT_EQ(s.CStr()[i], 0) << i;
  EXPECT_EQ(s.CStr()[40], 'z');

  // A terminated write inside the text leaves no stale bytes behind it.
  TSharedString t("hello");
  // The unterminated 'b' overwrites the NUL that this write puts at index 2, so "hab" needs byte
  // 3, once 'l', cleared as well.
  t.WriteAt(1, "a", 1, true);
  t.WriteAt(2, "b", 1, false);
  EXPECT_STREQ(t.CStr(), "hab");
  EXPECT_EQ(t.WriteAt(-5, "x", 1, true), -1);
}

TEST_F(SharedStringTest, ReserveNeverOverflowsWhenShrinking) {
  TSharedString s("0123456789012345678901234567890123456789");
  TSharedString shared = s;
  // Reserving on a shared string gives this one its own record with the same text.
  s.Reserve(100);
  EXPECT_EQ(s.Capacity(), 100);
  EXPECT_STREQ(s.CStr(), shared.CStr());
  // Shrinking below the length keeps the 16-byte minimum and cuts the text to 15 characters plus
  // the terminator.
  s.Reserve(10);
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_STREQ(s.CStr(), "012345678901234");
}

TEST_F(SharedStringTest, AppendingToItself) {
  TSharedString s("abc");
  // Appending the string, or a piece of its own buffer, must still read the right bytes when the
  // buffer is regrown.
  s += s;
  EXPECT_STREQ(s.CStr(), "abcabc");
  s.Append(s.CStr() + 1, 2);
  EXPECT_STREQ(s.CStr(), "abcabcbc");
  TSharedString n;
  n += TSharedString("x");
  EXPECT_STREQ(n.CStr(), "x");
  EXPECT_EQ(n.Capacity(), 16);
}

TEST_F(SharedStringTest, FormattingAroundTheStackBuffer) {
  EXPECT_STREQ(TSharedString::Printf("%d-%s", 42, "x").CStr(), "42-x");
  // 4095 characters fill 4096 bytes with the terminator; the next text is one byte longer and must
  // come through whole, with its first and last characters in place.
  TSharedString fits = TSharedString::Printf("%s", std::string(4095, 'a').c_str());
  EXPECT_EQ(fits.Length(), 4095);
  EXPECT_EQ(fits.Capacity(), 4096);
  TSharedString measured = TSharedString::Printf("%s%d", std::string(4095, 'b').c_str(), 7);
  ASSERT_EQ(measured.Length(), 4096);
  EXPECT_EQ(measured.CharAt(4095), '7');
  EXPECT_EQ(measured.CharAt(0), 'b');
  TSharedString s("old");
  s.AssignPrintf("%05.1f", 2.25);
  EXPECT_STREQ(s.CStr(), "002.2");
}

TEST_F(SharedStringTest, QueriesAndConversions) {
  TSharedString s("  42abc");
  EXPECT_EQ(s.ToInt(), 42);
  EXPECT_EQ(s.SkipCharsInSet(" ", 0), 2);
  // SkipCharsInSet returns the first index from the start position whose byte is outside the set,
  // or the length once the start is past the end.
  EXPECT_EQ(s.SkipCharsInSet(" 24", 1), 4);
  EXPECT_EQ(s.SkipCharsInSet(" ", 99), 7);
  EXPECT_FLOAT_EQ(TSharedString("1.5").ToFloat(), 1.5f);
  EXPECT_EQ(s.CharAt(2), '4');
  EXPECT_EQ(s.CharAt(7), 0);
  EXPECT_EQ(s.CharAt(-1), 0);
  EXPECT_STREQ(TSharedString("ab\0cd", 5).CStr(), "ab");
}

TEST_F(SharedStringTest, BytewiseOrderWithoutCollation) {
  TSharedString empty(""), null, upperB("B"), lowerA("a"), high("\xC3\xA9");
  // 'B' (0x42) sorts before 'a' (0x61), and null and empty compare equal.
  EXPECT_TRUE(upperB < lowerA);
  EXPECT_TRUE(empty < upperB);
  EXPECT_TRUE(null < upperB);
  EXPECT_FALSE(null < empty);
  EXPECT_FALSE(empty < null);
  EXPECT_TRUE(lowerA < high);  // bytes are unsigned
  EXPECT_EQ(CompareStrings("ab", "abc"), -1);
  EXPECT_EQ(CompareStrings("abc", "ab"), 1);
  EXPECT_EQ(CompareStrings("", ""), 0);
}

int g_collationCalls = 0;
int g_collationScale = 1;
// Orders bytewise but answers in multiples of the scale.
int ScaledCollation(const char* a, const char* b) {
  ++g_collationCalls;
  int c = std::strcmp(a, b);
  return c == 0 ? 0 : (c > 0 ? g_collationScale : -g_collationScale);
}
int g_sourceCalls = 0;
// Counts how often the strings ask for the collation function, so the test can see that it is
// fetched once and kept.
TCollationCompare ScaledSource() {
  ++g_sourceCalls;
  return &ScaledCollation;
}

TEST_F(SharedStringTest, CollationHandlerIsAskedOnceAndItsFullSignCounts) {
  g_sourceCalls = g_collationCalls = 0;
  SetCollationSource(&ScaledSource);
  TSharedString a("x"), b("y");
  TSharedString copy = a;
  EXPECT_TRUE(copy == a);
  EXPECT_EQ(g_collationCalls, 0);  // same record: no text looked at

  // Results whose low byte is 0, or negative as a signed byte, still order.
  for (int scale : {1, 128, 256, 512, 0x10000}) {
    // With scale 256, a result cut down to a byte would read as equal, and the map would hold only
    // one key.
    g_collationScale = scale;
    EXPECT_TRUE(a != b) << scale;
    EXPECT_TRUE(a < b) << scale;
    EXPECT_FALSE(b < a) << scale;
    std::map<TSharedString, int> keys{{a, 1}, {b, 2}};
    EXPECT_EQ(keys.size(), 2u) << scale;
  }
  EXPECT_EQ(g_sourceCalls, 1);
  EXPECT_GT(g_collationCalls, 0);
}

// Random edits checked against std::string.
TEST_F(SharedStringTest, RandomEditsMatchStdString) {
  // A fixed seed makes each run replay the same 200 rounds of 40 edits.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    TSharedString s;
    std::string ref;
    TSharedString snapshot;
    std::string snapshotRef;
    for (int step = 0; step < 40; ++step) {
      // Each piece is 0 to 4 copies of one of 'a', 'b' or 'c', so matches and overlaps are
      // frequent.
      const std::string piece(rng() % 5, static_cast<char>('a' + rng() % 3));
      const int len = static_cast<int>(ref.size());
      switch (rng() % 6) {
        case 0:
          s += TSharedString(piece.c_str());
          ref += piece;
          break;
        case 1: {
          // Positions reach one past the end and a count of -1 means to the end; the reference
          // only changes when the position is inside the text.
          int pos = len ? static_cast<int>(rng() % (len + 2)) : 0;
          int count = static_cast<int>(rng() % 6) - 1;
          s.Erase(pos, count);
          if (pos < len) ref.erase(pos, count < 0 ? std::string::npos : static_cast<size_t>(count));
          break;
        }
        case 2: {
          int pos = static_cast<int>(rng() % (len + 3));
          int count = static_cast<int>(rng() % 6) - 1;
          std::string expect = (pos >= len || count == 0) ? "" : ref.substr(pos, count < 0 ? std::string::npos : count);
          EXPECT_EQ(std::string(s.Substring(pos, count).CStr()), expect);
          break;
        }
        case 3: {
          if (piece.empty()) break;
          const std::string with(rng() % 4, 'z');
          s.Replace(piece.c_str(), with.c_str(), TSharedString::kAll);
          // The reference search resumes past each inserted text, so it mirrors Replace.
          for (size_t at = ref.find(piece); at != std::string::npos; at = ref.find(piece, at + with.size()))
            ref.replace(at, piece.size(), with);
          break;
        }
        case 4: {
          if (piece.empty() || len == 0) break;
          int start = static_cast<int>(rng() % len);
          size_t at = ref.find(piece, start);
          EXPECT_EQ(s.Find(piece.c_str(), 0, start), at == std::string::npos ? -1 : static_cast<int>(at));
          break;
        }
        case 5:
          // The snapshot shares the record, and the check after every step shows that later edits
          // never reach it.
          snapshot = s;
          snapshotRef = ref;
          break;
      }
      ASSERT_EQ(std::string(s.CStr()), ref);
      ASSERT_EQ(std::string(snapshot.CStr()), snapshotRef);
    }
  }
}

}  // namespace
