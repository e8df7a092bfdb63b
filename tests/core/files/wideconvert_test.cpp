/*
 * Checks that UTF-8 and UTF-16 text round-trips, including a surrogate pair. It also checks that
 * bad input becomes U+FFFD, and that empty or null input gives an empty result.
 */
#include "core/files/wideconvert.h"

#include <gtest/gtest.h>

namespace {

TEST(WideConvert, RoundTripsAndReplacements) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  std::u16string wide = Utf8ToWide(TSharedString(text.c_str()));
  EXPECT_EQ(wide, (std::u16string{u'a', u'\u00E9', u'\u20AC', char16_t(0xD83D), char16_t(0xDE00), u'z'}));
  EXPECT_EQ(std::string(WideToUtf8(wide).CStr()), text);
  EXPECT_EQ(std::string(WideToUtf8(wide.c_str()).CStr()), text);

  // Truncated, overlong and stray bytes each become one replacement character.
  EXPECT_EQ(Utf8ToWide("\xE2\x82", 2), u"\uFFFD");
  // In this case each of the two bytes becomes its own replacement, followed by the x.
  EXPECT_EQ(Utf8ToWide("\xC0\x80x", 3), u"\uFFFD\uFFFDx");
  EXPECT_EQ(Utf8ToWide("\xFF", 1), u"\uFFFD");
  // A lone high surrogate is written as the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(std::string(WideToUtf8(std::u16string{char16_t(0xD800), u'x'}).CStr()), "\xEF\xBF\xBDx");
  EXPECT_TRUE(Utf8ToWide(TSharedString()).empty());
  EXPECT_TRUE(WideToUtf8(static_cast<const char16_t*>(nullptr)).IsEmpty());
}

}  // namespace
