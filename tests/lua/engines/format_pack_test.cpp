/*
 * Tests the string formatter, the binary packer and unpacker, and the lexer's escape decoder, all
 * without a running state. ListArgs adapts a plain list of variants to both the FormatArgs and
 * PackArgs interfaces. Script argument numbers start at 2 because argument 1 is the format. Wrong
 * types throw ArgError, so tests can tell them apart from FormatError and PackError. Formatting is
 * checked against the C library's snprintf, packing against exact byte strings, and unpacking by
 * round trips.
 */
#include "lua/lualex.h"
#include "lua/strformat.h"
#include "lua/strpack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace qxlua {
namespace {

// Script arguments as a plain list; argument 1 is the format.
using Value = std::variant<std::monostate, double, bool, std::string, std::u16string>;

// Thrown by ListArgs when an argument is missing or has the wrong type. It stands in for the
// script's argument errors.
struct ArgError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ListArgs : public FormatArgs, public PackArgs {
 public:
  explicit ListArgs(std::vector<Value> v) : values_(std::move(v)) {}
  // Maps argument 2 to values_[0]. Past the end of the list, or for argument 1 (where arg - 2
  // wraps to the largest size_t), it returns a static monostate, which reads as nil.
  const Value& At(int arg) {
    static const Value none;
    const size_t i = static_cast<size_t>(arg - 2);
    return i < values_.size() ? values_[i] : none;
  }
  double Number(int arg) override {
    if (auto* d = std::get_if<double>(&At(arg))) return *d;
    throw ArgError("number expected");
  }
  // Truncates toward zero, so 42.9 gives 42 and -1.5 gives -1.
  int64_t Integer(int arg) override { return static_cast<int64_t>(std::trunc(Number(arg))); }
  std::string_view String(int arg) override {
    if (auto* s = std::get_if<std::string>(&At(arg))) return *s;
    throw ArgError("string expected");
  }
  bool Boolean(int arg) override {
    // A nil or missing argument counts as false. A number throws, as the %B test below requires.
    if (std::holds_alternative<std::monostate>(At(arg))) return false;
    if (auto* b = std::get_if<bool>(&At(arg))) return *b;
    throw ArgError("boolean expected");
  }
  // Only reports the type and never throws, unlike the getters.
  bool IsWide(int arg) override { return std::holds_alternative<std::u16string>(At(arg)); }
  std::u16string_view Wide(int arg) override {
    if (auto* s = std::get_if<std::u16string>(&At(arg))) return *s;
    throw ArgError("wstring expected");
  }

 private:
  std::vector<Value> values_;
};

std::string Fmt(const std::string& f, std::vector<Value> v) {
  ListArgs args(std::move(v));
  return std::string(FormatString(f, args));
}

TEST(Format, StandardOptions) {
  // Worked cases: %x of 255 gives ff, %o of 8 gives 10, %c of 65 gives A, and %5.2f pads 3.14 to
  // five columns.
  EXPECT_EQ(Fmt("%d|%5.2f|%-4s|%x|%X|%o|%c", {42.9, 3.14159, std::string("ab"), 255.0, 255.0, 8.0, 65.0}),
            "42| 3.14|ab  |ff|FF|10|A");
  // %q escapes the quote and the backslash, keeps a newline as backslash-newline, writes CR as \r
  // and a NUL as \000.
  EXPECT_EQ(Fmt("%q", {std::string("a\"b\\c\nd\re", 9) + std::string(1, '\0')}), "\"a\\\"b\\\\c\\\nd\\re\\000\"");
  EXPECT_EQ(Fmt("100%%", {}), "100%");
  EXPECT_EQ(Fmt("%g %e", {1e20, 1.5}), "1e+20 1.500000e+00");
  EXPECT_EQ(Fmt("%d", {-1.0}), "-1");
  // -1 is taken as a 32-bit integer, so hex shows all 32 bits set.
  EXPECT_EQ(Fmt("%x", {-1.0}), "ffffffff");
  // Short strings are formatted as C strings, long ones go in whole.
  EXPECT_EQ(Fmt("%s", {std::string("a\0b", 3)}), "a");
  // This string is 111 bytes with a NUL at offset 50. The short string above stops at its NUL;
  // this one must not.
  const std::string long_text = std::string(50, 'x') + std::string(1, '\0') + std::string(60, 'y');
  EXPECT_EQ(Fmt("%s", {long_text}), long_text);
  EXPECT_EQ(Fmt("%.3s", {long_text}), "xxx");
}

// Numbers are formatted as the C library's printf formats them, whichever
// way the engine takes for the plain specs.
TEST(Format, NumbersMatchPrintf) {
  // The values cover several edge cases: signed zero, halfway ties for rounding, the 1e15 to 1e17
  // range where %g switches notation, the smallest subnormal, the largest double, the 32-bit
  // integer limits, NaN and both infinities.
  const double values[] = {0.0,     -0.0,         1.0,      -1.0,   0.5,    2.5,     -2.5,      0.125,
                           0.1,     1.0 / 3,      123.456,  1e15,   1e16,   1e17,    123456789, 999999.5,
                           9999995, 0.000012345,  1e-5,     1e-300, 4.9e-324, 1.7976931348623157e308,
                           2147483647.0, -2147483648.0, 1e100, 0.0001, 100000, 1000000, 3.14159265358979,
                           NAN,     INFINITY,     -INFINITY};
  // The specs mix flags, widths and precisions. "%-6d|" ends in a bar so that the left-justified
  // padding shows, and its conversion letter is read from the character before the bar.
  const char* specs[] = {"%d", "%5d", "%i", "%12i", "%f", "%.2f", "%5.2f", "%.0f", "%10.3f", "%g", "%.3g",
                         "%.0g", "%12g", "%.14g", "%e", "%+d", "%-6d|", "%05.1f", "% g", "%#g", "%s"};
  for (const char* spec : specs) {
    for (double v : values) {
      SCOPED_TRACE(std::string(spec) + " of " + std::to_string(v));
      char expected[512];
      const char conv = spec[std::strlen(spec) - 1] == '|' ? spec[std::strlen(spec) - 2] : spec[std::strlen(spec) - 1];
      if (conv == 'd' || conv == 'i') {
        // snprintf gets an int, so only finite values inside the int range are compared. For
        // example, 2147483647.0 is checked and 1e15 is skipped.
        if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) continue;
        std::snprintf(expected, sizeof expected, spec, static_cast<int>(v));
      } else if (conv == 's') {
        // %s takes a string argument, so the same "ab" check simply repeats for every value.
        std::snprintf(expected, sizeof expected, "%s", "ab");
        EXPECT_EQ(Fmt(spec, {std::string("ab")}), expected);
        continue;
      } else {
        std::snprintf(expected, sizeof expected, spec, v);
      }
      EXPECT_EQ(Fmt(spec, {v}), expected);
    }
  }
}

TEST(Format, DialectOptions) {
  // %B treats nil as false, like the missing argument above.
  EXPECT_EQ(Fmt("%B %B %B", {true, false, std::monostate{}}), "true false false");
  // %Q escapes tab and quote, and writes other non-printing bytes as two lowercase hex digits
  // after \x.
  EXPECT_EQ(Fmt("%Q", {std::string("a\tb\"c\x01\xff")}), "\"a\\tb\\\"c\\x01\\xff\"");
  // A wide string gets an L prefix, and the code unit 0x263A is written as \x263a.
  EXPECT_EQ(Fmt("%Q", {std::u16string(u"x\u263A\n")}), "L\"x\\x263a\\n\"");
  // %b writes raw little-endian bytes. With w, 258 becomes 02 01. With b only the low byte is
  // kept, so 300 gives 300-256 = 44 = 0x2C. With d, -2 fills four bytes in two's complement. F and
  // f write a double and a float.
  EXPECT_EQ(Fmt("%bw", {258.0}), std::string("\x02\x01", 2));
  EXPECT_EQ(Fmt("%bb", {300.0}), "\x2C");
  EXPECT_EQ(Fmt("%bd", {-2.0}), "\xFE\xFF\xFF\xFF");
  EXPECT_EQ(Fmt("%bF", {1.0}), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
  EXPECT_EQ(Fmt("%bf", {1.0}), std::string("\0\0\x80\x3F", 4));
  // An unknown letter writes nothing but still takes the argument.
  EXPECT_EQ(Fmt("%bz%d", {1.0, 7.0}), "7");
  EXPECT_THROW(Fmt("%B", {1.0}), ArgError);
}

// Besides the script error texts, the last check sizes the largest accepted spec: 1e308 under
// %99.99f has 309 integer digits, a point and 99 decimals, 409 characters in all.
TEST(Format, Errors) {
  // Six dashes are refused as repeated flags. A width or precision of three digits is too long.
  const std::pair<const char*, const char*> cases[] = {
      {"%y", "invalid option to `format'"},
      {"%", "invalid option to `format'"},
      {"%------d", "invalid format (repeated flags)"},
      {"%123d", "invalid format (width or precision too long)"},
      {"%1.123f", "invalid format (width or precision too long)"},
  };
  for (const auto& [f, msg] : cases) {
    SCOPED_TRACE(f);
    try {
      Fmt(f, {1.0});
      FAIL();
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), msg);
    }
  }
  // With no value, ListArgs throws ArgError before any FormatError can arise.
  EXPECT_THROW(Fmt("%d", {}), ArgError);
  // The widest C conversion still fits.
  EXPECT_EQ(Fmt("%99.99f", {1e308}).size(), 409u);
}

std::string PackOf(const std::string& f, std::vector<Value> v) {
  ListArgs args(std::move(v));
  return std::string(Pack(f, args, 1));
}

TEST(Pack, ByteLayouts) {
  // < and > choose little- and big-endian order for the fields that follow.
  EXPECT_EQ(PackOf("<H", {258.0}), std::string("\x02\x01", 2));
  EXPECT_EQ(PackOf(">H", {258.0}), std::string("\x01\x02", 2));
  // @4:32A@ makes a field 4 bytes wide padded with byte 32, so "ab" gets two spaces.
  EXPECT_EQ(PackOf("@4:32A@", {std::string("ab")}), "ab  ");
  // w makes the next string wide, and z ends it with a zero unit. "hi" becomes two two-byte units
  // plus a two-byte terminator.
  EXPECT_EQ(PackOf("wz", {std::u16string(u"hi")}), std::string("h\0i\0\0\0", 6));
  // p gives the length in units (1), and > makes the unit 0x0102 big-endian.
  EXPECT_EQ(PackOf(">wp", {std::u16string(u"\u0102")}), std::string("\x01\x01\x02", 3));
  // p, P and a put 1, 2 and 4 length bytes before the text: 2 + 3 + 5 = 10 bytes.
  EXPECT_EQ(PackOf("pPa", {std::string("x"), std::string("y"), std::string("z")}),
            std::string("\x01x\x01\0y\x01\0\0\0z", 10));
  // A count repeats the code, taking one argument per repeat. A count of 0 still writes one value.
  EXPECT_EQ(PackOf("b3", {1.0, 2.0, 3.0}), "\x01\x02\x03");
  EXPECT_EQ(PackOf("b0", {9.0}), "\x09");
  // The space is skipped. c writes -1 as one byte, and i writes -2 in four bytes.
  EXPECT_EQ(PackOf("c i", {-1.0, -2.0}), "\xFF\xFE\xFF\xFF\xFF");
  EXPECT_EQ(PackOf("I", {4294967295.0}), "\xFF\xFF\xFF\xFF");
  // A comma separates codes. B writes one byte, 1 for true and 0 for false.
  EXPECT_EQ(PackOf("B,B", {true, false}), std::string("\x01\x00", 2));
  EXPECT_EQ(PackOf(">d", {1.0}), std::string("\x3F\xF0\0\0\0\0\0\0", 8));
  EXPECT_EQ(PackOf("f", {1.0}), std::string("\0\0\x80\x3F", 4));
  // A field longer than its width stays as it is; a third @ opens a new field.
  EXPECT_EQ(PackOf("@1A@@3:46A@", {std::string("abc"), std::string("d")}), "abcd..");
}

TEST(Pack, Errors) {
  try {
    // A bad code is charged to argument 1, the format. In the next case p took argument 3 after b
    // took argument 2, so the error names 3.
    PackOf("bq", {1.0, 2.0});
    FAIL();
  } catch (const PackError& e) {
    EXPECT_STREQ(e.what(), "bad code `q'");
    EXPECT_EQ(e.arg, 1);
  }
  try {
    PackOf("bp", {1.0, std::string(256, 'x')});
    FAIL();
  } catch (const PackError& e) {
    EXPECT_STREQ(e.what(), "string too long for length prefix");
    EXPECT_EQ(e.arg, 3);
  }
  // 255 is the largest length a one-byte prefix holds.
  EXPECT_NO_THROW(PackOf("p", {std::string(255, 'x')}));
  EXPECT_THROW(PackOf("B", {1.0}), ArgError);
}

// start is a 0-based offset. next receives the offset just past the last value read completely, or
// start if none was read.
std::vector<UnpackValue> UnpackOf(const std::string& data, const std::string& f, size_t& next, size_t start = 0) {
  std::vector<UnpackValue> v;
  next = Unpack(data, f, start, 2, v);
  return v;
}

TEST(Unpack, ReadsValuesAndStopsQuietlyOnShortData) {
  size_t next;
  auto v = UnpackOf(std::string("\x02\x01", 2), "<H", next);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(v[0].number, 258);
  // The second H finds no bytes, so reading stops quietly after one value and next stays at 2.
  v = UnpackOf(std::string("\x02\x01", 2), "<HH", next);
  EXPECT_EQ(v.size(), 1u);
  EXPECT_EQ(next, 2u);

  // b reads 255 unsigned, c reads the same byte as -1, and i reads -2 from four bytes.
  v = UnpackOf("\xFF\xFF\xFE\xFF\xFF\xFF", "bci", next);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].number, 255);
  EXPECT_EQ(v[1].number, -1);
  EXPECT_EQ(v[2].number, -2);

  // z stops at the NUL and steps past it, A2 takes 2 bytes, and p reads the length 2 and then
  // "xy", ending at offset 8.
  v = UnpackOf(std::string("ab\0cd\x02xy", 8), "zA2p", next);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].str, "ab");
  EXPECT_EQ(v[1].str, "cd");
  EXPECT_EQ(v[2].str, "xy");
  EXPECT_EQ(next, 8u);

  v = UnpackOf(std::string("h\0i\0\0\0", 6), "wz", next);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].kind, UnpackValue::kWide);
  EXPECT_EQ(v[0].wide, u"hi");

  // A length prefix bigger than the data, an unterminated string.
  EXPECT_TRUE(UnpackOf("\xFFxyz", "a", next).empty());
  // The 4-byte prefix asks for more than is left, so nothing is read and next stays at 0.
  EXPECT_EQ(next, 0u);
  EXPECT_TRUE(UnpackOf("abc", "z", next).empty());
  // A start of 7 lies beyond the 3 bytes of data. Nothing is read, and next keeps the start.
  EXPECT_TRUE(UnpackOf("abc", "b", next, 7).empty());
  EXPECT_EQ(next, 7u);

  v = UnpackOf(std::string("\x01\x00", 2), "B2", next);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[0].boolean);
  EXPECT_FALSE(v[1].boolean);
  // Unpack refuses @ field syntax with a PackError.
  EXPECT_THROW(UnpackOf("abc", "@2", next), PackError);
}

TEST(Pack, RoundTrip) {
  // Every code is read back with the value it wrote. 4000000000 fits in the unsigned I, and 0.5 is
  // exact as a float.
  const std::string fmt = ">h H i I f d p P a wa A5";
  const std::string packed =
      PackOf(fmt, {-300.0, 65535.0, -70000.0, 4000000000.0, 0.5, 1e100, std::string("p"), std::string("PP"),
                   std::string("aaa"), std::u16string(u"w\u1234"), std::string("fixed")});
  size_t next;
  auto v = UnpackOf(packed, fmt, next);
  ASSERT_EQ(v.size(), 11u);
  // Every packed byte is consumed.
  EXPECT_EQ(next, packed.size());
  EXPECT_EQ(v[0].number, -300);
  EXPECT_EQ(v[1].number, 65535);
  EXPECT_EQ(v[2].number, -70000);
  EXPECT_EQ(v[3].number, 4000000000.0);
  EXPECT_EQ(v[4].number, 0.5);
  EXPECT_EQ(v[5].number, 1e100);
  EXPECT_EQ(v[6].str, "p");
  EXPECT_EQ(v[7].str, "PP");
  EXPECT_EQ(v[8].str, "aaa");
  EXPECT_EQ(v[9].wide, u"w\u1234");
  EXPECT_EQ(v[10].str, "fixed");
}

TEST(LuaLex, DecodesEscapes) {
  // Decimal escapes take up to three digits: \1234 is 123 ('{') then '4', and \300 wraps to 44. \x
  // takes up to four hex digits in wide mode (\x263A) and fewer in byte mode (\x4). \x with no
  // digit leaves 'x'. An unknown escape drops its backslash, and a lone trailing backslash stays.
  // Wide output stores each unit as two little-endian bytes.
  const std::tuple<std::string, bool, std::string> cases[] = {
      {"a\\tb\\n", false, "a\tb\n"},
      {"\\a\\b\\f\\r\\v", false, "\a\b\f\r\v"},
      {"\\65\\066\\1234", false, "AB{4"},
      {"\\300", false, "\x2C"},
      {"\\x41\\x4", false, "A\x04"},
      {"\\xg", false, "xg"},
      {"\\\"\\\\\\q", false, "\"\\q"},
      {"end\\", false, "end\\"},
      {"A\\x263A", true, std::string("A\0\x3A\x26", 4)},
      {"\\n", true, std::string("\n\0", 2)},
  };
  for (const auto& [in, wide, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(std::string(LuaLexDecode(in, wide)), out);
  }
}

}  // namespace
}  // namespace qxlua
