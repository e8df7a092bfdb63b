/*
 * Checks markup parsing: ParseMarkupColour for colour strings, and TMarkupState::ParseTag, which
 * consumes one tag at a position, reports its length and line-level results in a TMarkupTag, and
 * updates the state's flags, alignment and font stacks, link and outline. The fixture resets the
 * state to face "__DEFAULT", size 20 and colour (1, 2, 3, 255), and every change is measured
 * against that base. Pops on empty stacks and pushes beyond the font stack's 31 entries are both
 * exercised.
 */
#include "core/text/markupstate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TRgbaColor Bytes(unsigned r, unsigned g, unsigned b, unsigned a) {
  TRgbaColor c;
  c.SetFromBytes(r, g, b, a);
  return c;
}

TEST(MarkupColour, AcceptsSixOrEightDigitsWithOptionalHash) {
  // Six digits give alpha 255, e.g. "#102030" gives 16, 32, 48, 255. Three or nine digits, a
  // non-hex digit, a lone hash and an empty string all fail.
  const struct {
    const char* text;
    bool ok;
    TRgbaColor colour;
  } cases[] = {
      {"ff000080", true, Bytes(255, 0, 0, 128)}, {"#ff000080", true, Bytes(255, 0, 0, 128)},
      {"00FF7f", true, Bytes(0, 255, 127, 255)}, {"#102030", true, Bytes(16, 32, 48, 255)},
      {"zz0000", false, {}},                     {"fff", false, {}},
      {"#", false, {}},                          {"ff0000800", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // Preset to 9s so the failing cases show that out is left untouched.
    TRgbaColor out(9, 9, 9, 9);
    EXPECT_EQ(ParseMarkupColour(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.colour : TRgbaColor(9, 9, 9, 9)) << c.text;
  }
}

class MarkupTagTest : public ::testing::Test {
 protected:
  MarkupTagTest() { state.Reset("__DEFAULT", 20, Bytes(1, 2, 3, 255)); }
  TMarkupTag Parse(const char* text, int32_t pos = 0) {
    TMarkupTag tag;
    parsed = state.ParseTag(text, pos, tag);
    return tag;
  }
  TMarkupState state;
  bool parsed = false;
};

// Blanks inside the brackets are skipped and case is ignored. "<bogus>" counts as bold while
// "<br>" does not, and "<zzz>" is still consumed but changes nothing.
TEST_F(MarkupTagTest, StyleTagsMatchByPrefixAndCase) {
  const struct {
    const char* tag;
    bool bold, italic, underline;
  } cases[] = {
      {"<b>", true, false, false},     {"<B>", true, false, false},      {"< b >", true, false, false},
      {"<bold>", true, false, false},  {"<bogus>", true, false, false},  {"<i>", false, true, false},
      {"<U>", false, false, true},     {"<br>", false, false, false},    {"<zzz>", false, false, false},
      {"<italic>", false, true, false},
  };
  for (const auto& c : cases) {
    state.Reset();
    TMarkupTag tag = Parse(c.tag);
    EXPECT_TRUE(parsed) << c.tag;
    // length covers the whole tag, brackets and blanks included.
    EXPECT_EQ(tag.length, static_cast<int32_t>(std::string(c.tag).size())) << c.tag;
    EXPECT_EQ(state.bold, c.bold) << c.tag;
    EXPECT_EQ(state.italic, c.italic) << c.tag;
    EXPECT_EQ(state.underline, c.underline) << c.tag;
  }
}

// Two opens and one close leave bold off: the flag is set and cleared, not counted.
TEST_F(MarkupTagTest, FlagsAreNotCounted) {
  Parse("<b>");
  Parse("<b>");
  Parse("</b>");
  EXPECT_FALSE(state.bold);
}

TEST_F(MarkupTagTest, IncompleteTagIsNotATag) {
  for (const char* text : {"<b", "a<b", "x"}) {
    state.Reset();
    Parse(text);
    EXPECT_FALSE(parsed) << text;
    EXPECT_FALSE(state.bold) << text;
  }
  TMarkupTag tag = Parse("a<b>", 1);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(tag.length, 3);
}

// Both quote kinds work for pad, and tag names ignore case. A pad that is not a number gives 0.
// Tab positions come back four times larger, 100 giving 400, and -1 means no tab.
TEST_F(MarkupTagTest, LineEndsAlignmentsCursorAndTab) {
  const struct {
    const char* tag;
    bool lineEnd;
    int32_t pad;
    bool cursor;
    bool alignChanged;
    int32_t tab;
  } cases[] = {
      {"<br>", true, 0, false, false, -1},        {"<br pad='5'>", true, 5, false, false, -1},
      {"<BR PAD=\"7\">", true, 7, false, false, -1}, {"<br pad='x'>", true, 0, false, false, -1},
      {"</p>", true, 0, false, false, -1},        {"<cursor>", false, 0, true, false, -1},
      {"<center>", false, 0, false, true, -1},    {"</right>", false, 0, false, true, -1},
      {"<tab pos='100'>", false, 0, false, false, 400}, {"<tab>", false, 0, false, false, -1},
  };
  for (const auto& c : cases) {
    state.Reset();
    TMarkupTag tag = Parse(c.tag);
    EXPECT_EQ(tag.lineEnd, c.lineEnd) << c.tag;
    EXPECT_EQ(tag.pad, c.pad) << c.tag;
    EXPECT_EQ(tag.cursor, c.cursor) << c.tag;
    EXPECT_EQ(tag.alignChanged, c.alignChanged) << c.tag;
    EXPECT_EQ(tag.tab, c.tab) << c.tag;
  }
}

// Any closing alignment tag pops the top whatever its name, so "</center>" after "<right>" leaves
// centre. Pops on an empty stack keep the block alignment at depth 0.
TEST_F(MarkupTagTest, AlignmentsAreAStackOverTheBlockAlignment) {
  EXPECT_EQ(state.GetAlignment(), TMarkupState::kAlignBlock);
  Parse("<center>");
  Parse("<right>");
  EXPECT_EQ(state.GetAlignment(), TMarkupState::kAlignRight);
  Parse("</center>");
  EXPECT_EQ(state.GetAlignment(), TMarkupState::kAlignCentre);
  Parse("</left>");
  Parse("</left>");
  EXPECT_EQ(state.GetAlignment(), TMarkupState::kAlignBlock);
  EXPECT_EQ(state.GetAlignDepth(), 0);
}

// Each font tag pushes a copy of the top and changes only the attributes it names and can parse.
// There are three pushes here, so the fourth pop meets an empty stack and leaves depth 0 with the
// base size 20.
TEST_F(MarkupTagTest, FontTagPushesACopyWithChangedAttributes) {
  Parse("<font size='30'>");
  EXPECT_EQ(state.GetFontDepth(), 1);
  EXPECT_EQ(state.GetFont().size, 30);
  EXPECT_EQ(state.GetFont().colour, Bytes(1, 2, 3, 255));
  EXPECT_EQ(state.GetFont().face, TSharedString("__DEFAULT"));
  Parse("<font color='#ff000080' face='Fonts/My.mvec'>");
  EXPECT_EQ(state.GetFont().size, 30);
  EXPECT_EQ(state.GetFont().colour, Bytes(255, 0, 0, 128));
  EXPECT_EQ(state.GetFont().face, TSharedString("Fonts/My.mvec"));  // quoted values keep their case
  Parse("<font color='zz' size='big'>");  // values that do not parse change nothing
  EXPECT_EQ(state.GetFont().size, 30);
  EXPECT_EQ(state.GetFont().colour, Bytes(255, 0, 0, 128));
  Parse("</font>");
  Parse("</font>");
  EXPECT_EQ(state.GetFont().size, 30);
  Parse("</font>");
  Parse("</font>");
  EXPECT_EQ(state.GetFontDepth(), 0);
  EXPECT_EQ(state.GetFont().size, 20);
}

TEST_F(MarkupTagTest, ABlankInsideAValueEndsItsCaseExemption) {
  // Case survives up to the blank: "My Font.MVEC" becomes "My font.mvec".
  Parse("<font face='My Font.MVEC'>");
  EXPECT_EQ(state.GetFont().face, TSharedString("My font.mvec"));
}

// Sizes 100 to 139 are pushed. Depth stops at 31 with size 130 on top, the 31st push, and the nine
// that did not fit are only counted.
TEST_F(MarkupTagTest, DeepNestingSaturatesAndPopsMatch) {
  for (int i = 0; i < 40; ++i) Parse(("<font size='" + std::to_string(100 + i) + "'>").c_str());
  EXPECT_EQ(state.GetFontDepth(), 31);
  EXPECT_EQ(state.GetFont().size, 130);
  for (int i = 0; i < 9; ++i) Parse("</font>");
  EXPECT_EQ(state.GetFontDepth(), 31);  // the nine pushes that did not fit are popped first
  Parse("</font>");
  EXPECT_EQ(state.GetFontDepth(), 30);
  EXPECT_EQ(state.GetFont().size, 129);
  for (int i = 0; i < 40; ++i) Parse("</font>");
  EXPECT_EQ(state.GetFontDepth(), 0);

  for (int i = 0; i < 40; ++i) Parse("<right>");
  for (int i = 0; i < 39; ++i) Parse("</right>");
  // Forty alignment pushes need forty pops: after 39 the top is still right.
  EXPECT_EQ(state.GetAlignment(), TMarkupState::kAlignRight);
  Parse("</right>");
  EXPECT_EQ(state.GetAlignment(), TMarkupState::kAlignBlock);
}

// A link takes its colour attribute, or else the current font colour. Closing it clears the id and
// restores the font colour.
TEST_F(MarkupTagTest, LinksTakeTheirColourOrTheFontColour) {
  Parse("<a id='OkButton' color='00ff00'>");
  EXPECT_EQ(state.linkId, TSharedString("OkButton"));
  EXPECT_EQ(state.linkColour, Bytes(0, 255, 0, 255));
  Parse("</a>");
  EXPECT_TRUE(state.linkId.IsEmpty());
  EXPECT_EQ(state.linkColour, Bytes(1, 2, 3, 255));
  Parse("<font color='ff0000'>");
  Parse("<a id='x'>");
  EXPECT_EQ(state.linkColour, Bytes(255, 0, 0, 255));
}

// A colour alone gives the default size 2, and a later outline tag changes just the size. Closing
// resets both size and colour.
TEST_F(MarkupTagTest, OutlineDefaultsToTwoPixels) {
  Parse("<outline color='0000ff'>");
  EXPECT_FLOAT_EQ(state.outlineSize, 2);
  EXPECT_EQ(state.outlineColour, Bytes(0, 0, 255, 255));
  Parse("<outline size='3.5'>");
  EXPECT_FLOAT_EQ(state.outlineSize, 3.5f);
  Parse("</outline>");
  EXPECT_FLOAT_EQ(state.outlineSize, 0);
  EXPECT_EQ(state.outlineColour, TRgbaColor());
}

TEST_F(MarkupTagTest, LongTagsAreCutButStillConsumed) {
  std::string text = "<font face='" + std::string(300, 'x') + "'>after";
  TMarkupTag tag = Parse(text.c_str());
  EXPECT_TRUE(parsed);
  // The 5 is "after": the whole 300-character tag is consumed, even though the stored face is cut
  // to at most 128 characters.
  EXPECT_EQ(tag.length, static_cast<int32_t>(text.size() - 5));
  EXPECT_LE(state.GetFont().face.Length(), 128);
}

}  // namespace
