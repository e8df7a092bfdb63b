// Descriptor splitting, trimming, tokens and the temporary format buffers.

#include "game/util/stringutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The vector starts with a "stale" entry, so any case whose output lacks it shows that SplitString
// replaces the contents instead of appending.
std::vector<std::string> Split(const char* s, char delimiter, int32_t* count = nullptr) {
  std::vector<TSharedString> pieces{"stale"};
  const int32_t n = SplitString(s, delimiter, pieces);
  if (count) *count = n;
  std::vector<std::string> out;
  for (const TSharedString& p : pieces) out.emplace_back(p.CStr());
  return out;
}

using Pieces = std::vector<std::string>;

TEST(SplitString, Cases) {
  struct Case {
    const char* text;
    Pieces pieces;
  } cases[] = {
      {"a;b;c", {"a", "b", "c"}},
      {"a;b;", {"a", "b"}},                     // no last empty piece
      {";", {}},                                // only the delimiter
      {";;;", {}},
      {"  two words ; x ", {"two words", "x"}},  // inner blanks kept, ends trimmed
      {"a;  ;b", {"a", "b"}},                   // a blank piece is dropped and shifts the rest
      {"\ta\t;b", {"\ta\t", "b"}},              // tabs are not blanks
      {"", {}},
      {"single", {"single"}},
  };
  for (const Case& c : cases) {
    // Seeding -1 makes a call that never reports a count fail the comparison.
    int32_t n = -1;
    EXPECT_EQ(Split(c.text, ';', &n), c.pieces) << c.text;
    EXPECT_EQ(n, static_cast<int32_t>(c.pieces.size())) << c.text;
  }
  EXPECT_EQ(Split(nullptr, ';'), Pieces{});
  EXPECT_EQ(Split("1,2,3", ','), (Pieces{"1", "2", "3"}));
  EXPECT_EQ(Split("a;b", '\0'), Pieces{"a;b"});  // a NUL delimiter cannot cut
}

// Only ' ' counts as a blank, so " \t " trims to "\t"; a string of spaces gives "".
TEST(TrimSpaces, OnlySpacesAreBlanks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"  a b  ", "a b"}, {"\ta\t", "\ta\t"}, {"   ", ""}, {"", ""}, {" \t ", "\t"}};
  for (const Case& c : cases) {
    // TrimSpaces takes a char*, so each case gets its own writable copy of the literal.
    std::string buffer = c.in;
    EXPECT_STREQ(TrimSpaces(buffer.data()), c.out) << '"' << c.in << '"';
  }
  EXPECT_EQ(TrimSpaces(nullptr), nullptr);
}

// Each call returns the text after the delimiter. On the last piece it returns the pointer to that
// piece's terminator, and a call made there returns null.
TEST(NextToken, CutsAtTheDelimiter) {
  char text[] = "ab;cd";
  char* token = nullptr;
  char* rest = NextToken(text, &token, ';');
  EXPECT_STREQ(token, "ab");
  EXPECT_STREQ(rest, "cd");
  char* last = NextToken(rest, &token, ';');
  EXPECT_STREQ(token, "cd");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(*last, '\0');  // the terminator of the last piece
  EXPECT_EQ(NextToken(last, &token, ';'), nullptr);
  EXPECT_EQ(NextToken(nullptr, &token, ';'), nullptr);
  // A null input also clears the token.
  EXPECT_EQ(token, nullptr);
}

// The copy must live in new memory, and a null source gives null.
TEST(StrDup, CopiesIntoNewMemory) {
  const char* original = "text";
  auto copy = StrDup(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy.get(), "text");
  EXPECT_NE(copy.get(), original);
  EXPECT_EQ(StrDup(nullptr), nullptr);
}

// FormatTemp rotates through three buffers, so a result stays valid for two more calls and the
// fourth call reuses the first buffer. Longer output is cut to 1023 characters, so 3000 'x's come
// back as 1023.
TEST(FormatTemp, ThreeBuffersInTurn) {
  const char* first = FormatTemp("%d", 1);
  const char* second = FormatTemp("%d", 2);
  const char* third = FormatTemp("%d", 3);
  EXPECT_STREQ(first, "1");  // still valid for the next two calls
  EXPECT_STREQ(second, "2");
  const char* fourth = FormatTemp("%s", "four");
  EXPECT_EQ(first, fourth);
  EXPECT_NE(second, third);
  EXPECT_STREQ(first, "four");
  const std::string longText(3000, 'x');
  EXPECT_EQ(std::strlen(FormatTemp("%s", longText.c_str())), 1023u);
}

}  // namespace
