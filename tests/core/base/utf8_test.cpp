/*
 * Tests the UTF-8 helpers: the sequence length given by a lead byte, encoding and decoding single
 * code points, and scanning a text for lead bytes.
 */
#include "core/base/utf8.h"

#include <gtest/gtest.h>

#include "core/base/sharedstring.h"

namespace {

TEST(Utf8, SequenceLengthByLeadByte) {
  const struct {
    unsigned char lead;
    int length;
  } cases[] = {{0x00, 0}, {0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2},
               {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 4}, {0xFC, 4}, {0xFF, 4}};
  // Lead byte 0 gives 0, continuation bytes 0x80–0xBF count as 1, and everything from 0xF0 up
  // counts as 4, even bytes that start no valid sequence.
  for (const auto& c : cases) EXPECT_EQ(Utf8SequenceLength(c.lead), c.length) << int(c.lead);
}

TEST(Utf8, EncodeDecodeRoundTripAndRefusals) {
  const struct {
    uint32_t cp;
    const char* bytes;
  } cases[] = {{0x41, "A"},
               {0x7F, "\x7F"},
               {0x80, "\xC2\x80"},
               {0x7FF, "\xDF\xBF"},
               {0x800, "\xE0\xA0\x80"},
               {0x20AC, "\xE2\x82\xAC"},
               {0xD800, "\xED\xA0\x80"},  // surrogates are encoded like any other value
               {0x10000, "\xF0\x90\x80\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& c : cases) {
    char out[4];
    int n = Utf8EncodeChar(c.cp, out);
    EXPECT_EQ(std::string(out, n), c.bytes) << std::hex << c.cp;
    EXPECT_EQ(Utf8DecodeChar(c.bytes), c.cp) << std::hex << c.cp;
    EXPECT_STREQ(TSharedString::FromCodePoint(c.cp).CStr(), c.bytes);
  }
  // These values are refused: encoding returns 0 and leaves the output untouched, and
  // FromCodePoint gives an empty string.
  for (uint32_t refused : {0xFEFFu, 0xFFFEu, 0xFFFFu, 0x110000u, 0xFFFFFFFFu}) {
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Utf8EncodeChar(refused, out), 0);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(TSharedString::FromCodePoint(refused).Length(), 0);
  }
}

TEST(Utf8, DecodeRejectsBrokenSequencesWithoutReadingPastTheEnd) {
  EXPECT_EQ(Utf8DecodeChar("\x80"), 0u);
  EXPECT_EQ(Utf8DecodeChar(""), 0u);
  EXPECT_EQ(Utf8DecodeChar("\xE2\x82"), 0u);  // the NUL ends it
  // A lead byte followed by a byte that is not a continuation byte decodes to 0.
  EXPECT_EQ(Utf8DecodeChar("\xC3" "A"), 0u);
  EXPECT_EQ(Utf8DecodeChar("\xC1\x81"), 0x41u);  // overlong forms are accepted
}

TEST(Utf8, LeadByteScan) {
  // 0x80 is a continuation byte, not a lead byte, so this text counts as having none.
  EXPECT_TRUE(HasNoUtf8LeadBytes("plain \x80 text"));
  EXPECT_FALSE(HasNoUtf8LeadBytes("caf\xC3\xA9"));
  EXPECT_TRUE(HasNoUtf8LeadBytes(TSharedString()));
}

}  // namespace
