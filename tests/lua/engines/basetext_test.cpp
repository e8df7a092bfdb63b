/*
 * Checks the engine's text helpers: parsing unsigned 32-bit numbers in a given base, and
 * converting between bytes, 16-bit wide text and UTF-8. The parse cases pin down the edge rules,
 * and the wide cases fix how bytes widen, how units narrow and how lone surrogates are encoded.
 */
#include "lua/basetext.h"

#include <gtest/gtest.h>

namespace qxlua {
namespace {

TEST(BaseText, ParseUnsigned32ActsLikeThe32BitCConversion) {
  struct Case {
    const char* text;
    int base;
    std::optional<uint32_t> value;
  };
  // Worked cases: "zz" in base 36 is 35*36+35 = 1295. "-1" wraps to 4294967295. An overlong hex
  // run clamps to that same maximum instead of failing. Blanks around the digits pass, but other
  // trailing text such as "12 x" rejects the whole string.
  const Case cases[] = {
      {"ff", 16, 255},           {"  0x1F  ", 16, 31},        {"zz", 36, 1295},
      {"101", 2, 5},             {"102", 2, std::nullopt},    {"", 16, std::nullopt},
      {"  ", 8, std::nullopt},   {"-1", 16, 4294967295u},     {"+7", 8, 7},
      {"ffffffffff", 16, 4294967295u},                        {"0x", 16, std::nullopt},
      {"12 x", 10, std::nullopt}, {"FFFFFFFF", 16, 4294967295u}, {"-0", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
    EXPECT_EQ(ParseUnsigned32(c.text, c.base), c.value);
  }
}

TEST(BaseText, WideConversions) {
  EXPECT_EQ(std::u16string_view(WidenBytes("a\xE9")), u"a\u00E9");
  // LowBytes keeps each unit's low byte, so 0x4142 becomes 0x42, 'B'.
  EXPECT_EQ(LowBytes(u"abc\u4142"), "abcB");
  EXPECT_EQ(WideToUtf8(u"a\u00E9\u263A"), "a\xC3\xA9\xE2\x98\xBA");
  EXPECT_EQ(WideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace qxlua
