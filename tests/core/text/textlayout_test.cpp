#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/filepath.h"
#include "core/runtime/platform.h"
#include "core/text/textblock.h"
#include "tests/core/text/layoutfonts.h"

namespace {

const TRgbaColor kBase(0, 0, 0, 1);

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPlatform::ResetForTests();
    ResetFileSystemForTests();
    InstallTestFonts();
  }
  void TearDown() override {
    DestroyFontCache();
    ResetFileSystemForTests();
    TPlatform::ResetForTests();
  }

  static std::unique_ptr<TTextBlock> Lay(const std::string& text, int32_t width, int32_t flags = 0,
                                         int32_t height = 100) {
    return CreateTextBlock(text.c_str(), width, height, flags, "test.mvec", 25, kBase);
  }
  // The bytes of the runs of each line, runs joined by '|'.
  static std::vector<std::string> Lines(const TTextBlock& block) {
    std::vector<std::string> out;
    const std::string text = block.GetText().CStr();
    for (const auto& line : block.GetLines()) {
      std::string s;
      for (size_t i = 0; i < line->runs.size(); ++i) {
        const TTextRun& run = line->runs[i];
        if (i) s += '|';
        if (run.lastByte >= run.firstByte) s += text.substr(run.firstByte, run.lastByte - run.firstByte + 1);
      }
      out.push_back(s);
    }
    return out;
  }
  // Only the text, without run boundaries.
  static std::vector<std::string> Texts(const TTextBlock& block) {
    std::vector<std::string> out = Lines(block);
    for (std::string& s : out) s.erase(std::remove(s.begin(), s.end(), '|'), s.end());
    return out;
  }
  static std::vector<int32_t> Heights(const TTextBlock& block) {
    std::vector<int32_t> out;
    for (const auto& line : block.GetLines()) out.push_back(line->height);
    return out;
  }
};

using Strings = std::vector<std::string>;

TEST_F(TextLayoutTest, LineBreaksAndHeights) {
  const struct {
    const char* text;
    Strings lines;
    std::vector<int32_t> heights;
  } cases[] = {
      {"Hello<br>World", {"Hello", "World"}, {25, 25}},
      {"Hello\nWorld", {"Hello", "World"}, {25, 25}},
      {"a</p>b", {"a", "b"}, {25, 25}},
      {"<br><br>", {"", ""}, {25, 25}},
      {"<br pad='5'>x", {"", "x"}, {30, 25}},
      {"<b>", {""}, {0}},
      {"<center>a</center>b", {"", "a", "b"}, {0, 25, 25}},
      {"a\n\nb", {"a", "", "b"}, {25, 25, 25}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    auto block = Lay(c.text, 400);
    EXPECT_EQ(Texts(*block), c.lines) << c.text;
    EXPECT_EQ(Heights(*block), c.heights) << c.text;
    int32_t total = 0;
    for (int32_t h : c.heights) total += h;
    EXPECT_EQ(block->GetTotalHeight(), total) << c.text;
  }
}

TEST_F(TextLayoutTest, RunsAreMeasuredInQuarterPixels) {
  // Size 25: 0.8 quarter pixels per unit, 5 pixels a glyph, 1 pixel of bearing
  // correction before the first one.
  auto block = Lay("ab<b>cd", 400);
  ASSERT_EQ(block->GetLineCount(), 1);
  const TTextLine& line = *block->GetLines()[0];
  ASSERT_EQ(line.runs.size(), 2u);
  EXPECT_FLOAT_EQ(line.runs[0].scale, 0.8f);
  EXPECT_EQ(line.runs[0].startX, 0);
  EXPECT_EQ(line.runs[0].endX, 11);
  EXPECT_FALSE(line.runs[0].bold);
  EXPECT_EQ(line.runs[1].startX, 11);
  EXPECT_EQ(line.runs[1].endX, 21);
  EXPECT_TRUE(line.runs[1].bold);
  // Baseline: (ascent 80 + top margin 18.75) x 0.8 quarter pixels.
  EXPECT_EQ(line.baseline, 79);
  EXPECT_EQ(line.height, 25);
}

TEST_F(TextLayoutTest, Wrapping) {
  const std::string hyphen = "\xC2\xAD";
  const struct {
    std::string text;
    int32_t width;
    bool legacy;
    Strings lines;
  } cases[] = {
      // Break at the last blank; the blank belongs to neither line.
      {"aaa bbb", 30, false, {"aaa", "bbb"}},
      {"aaa bbb ccc", 40, false, {"aaa bbb", "ccc"}},
      // A word longer than the line breaks before the overflowing character.
      {"abcdefgh", 30, false, {"abcde", "fgh"}},
      {"abcdefgh", 30, true, {"abcdef", "gh"}},
      // Every line keeps its first character.
      {"ab", 0, false, {"a", "b"}},
      // A soft hyphen shows only where the line breaks.
      {"abc" + hyphen + "defgh", 30, false, {"abc" + hyphen, "defgh"}},
      {"abc" + hyphen + "defgh", 100, false, {"abcdefgh"}},
      // A blank after the hyphen takes over.
      {"ab" + hyphen + "c dddd", 30, false, {"abc", "dddd"}},
      // A leading blank is no break point.
      {" abcdefgh", 30, false, {" abcd", "efgh"}},
  };
  for (const auto& c : cases) {
    TPlatform::ResetForTests();
    if (c.legacy) TPlatform::SetSetting("legacylinewrap", "1");
    auto block = Lay(c.text, c.width);
    EXPECT_EQ(Texts(*block), c.lines) << c.text << " in " << c.width;
  }
}

TEST_F(TextLayoutTest, BreakingKeepsTheStyleOfTheTextThatMovesDown) {
  // The blank lies in an earlier run than the overflow: "bbb" stays bold
  // on the next line and the nested font is not pushed twice.
  auto block = Lay("<b><font size='25'>aaa bbb</font></b>ccc</font>x", 40);
  ASSERT_EQ(Lines(*block), (Strings{"||aaa", "bbb||ccc|x"}));
  const TTextLine& second = *block->GetLines()[1];
  EXPECT_TRUE(second.runs[0].bold);
  EXPECT_EQ(second.runs[0].fontDepth, 1);
  EXPECT_FALSE(second.runs[2].bold);
  EXPECT_EQ(second.runs[2].fontDepth, 0);
}

TEST_F(TextLayoutTest, Alignment) {
  // "ab": pen 44 quarter pixels, h = -11; x offset adds bearing 4/4 + 0.5.
  const struct {
    int32_t flags;
    int32_t anchor;
    float offset;
    int32_t vAnchor;
    float vOffset;
  } cases[] = {
      {0, 0, 1.5f, 0, 0},   {1, 50, -3.5f, 0, 0},   {2, 99, -9.5f, 0, 0},
      {4, 0, 1.5f, 50, -12}, {8 | 2, 99, -9.5f, 100, -25},
  };
  for (const auto& c : cases) {
    auto block = Lay("ab", 100, c.flags);
    const TTextLine& line = *block->GetLines()[0];
    EXPECT_EQ(line.xAnchor, c.anchor) << c.flags;
    EXPECT_FLOAT_EQ(line.xOffset, c.offset) << c.flags;
    EXPECT_EQ(block->GetVerticalAnchor(), c.vAnchor) << c.flags;
    EXPECT_FLOAT_EQ(block->GetVerticalOffset(), c.vOffset) << c.flags;
  }
}

TEST_F(TextLayoutTest, AlignmentTagsOverrideTheBlockUntilTheyClose) {
  auto block = Lay("<right>a<center>b</center>c</right>d", 100, 0);
  ASSERT_EQ(Texts(*block), (Strings{"", "a", "b", "c", "d"}));
  const int32_t anchors[] = {0, 99, 50, 99, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(block->GetLines()[i]->xAnchor, anchors[i]) << i;
  EXPECT_EQ(block->GetLeft(), 0);
}

TEST_F(TextLayoutTest, FontColoursAndAlpha) {
  for (const char* text : {"x<font color='ff000080'>y</font>z", "x<font color='#ff000080'>y</font>z"}) {
    auto block = Lay(text, 400);
    const TTextLine& line = *block->GetLines()[0];
    ASSERT_EQ(Lines(*block)[0], "x|y|z") << text;
    EXPECT_EQ(line.runs[0].colour, kBase);
    TRgbaColor red;
    red.SetFromBytes(255, 0, 0, 128);
    EXPECT_EQ(line.runs[1].colour, red);
    EXPECT_EQ(line.runs[2].colour, kBase);
  }
  auto block = Lay("</font></font>x", 400);
  EXPECT_EQ(block->GetLines()[0]->runs.back().fontDepth, 0);
}

TEST_F(TextLayoutTest, EscapesAndLoneAngleBrackets) {
  const struct {
    const char* text;
    const char* shown;
    bool bold;
  } cases[] = {
      {"\\<b>x", "\\<b>x", false},
      {"\\\\<b>x", "\\\\|x", true},
      {"a<b", "a<b", false},
  };
  for (const auto& c : cases) {
    auto block = Lay(c.text, 400);
    EXPECT_EQ(Lines(*block)[0], c.shown) << c.text;
    EXPECT_EQ(block->GetLines()[0]->runs.back().bold, c.bold) << c.text;
  }
  // Drawn glyphs: an escaped '<' and three more characters.
  auto block = Lay("\\<b>x", 400);
  EXPECT_EQ(block->GetLines()[0]->runs[0].endX, 21);
}

TEST_F(TextLayoutTest, TabMovesThePen) {
  auto block = Lay("<tab pos='100'>x", 400);
  const TTextLine& line = *block->GetLines()[0];
  ASSERT_EQ(line.runs.size(), 2u);
  EXPECT_EQ(line.runs[0].tab, 400);
  EXPECT_EQ(line.runs[1].startX, 100);
}

TEST_F(TextLayoutTest, MissingCharactersUseTheFallbackFontOrAreSkipped) {
  auto block = Lay("a\xC3\xA9" "b", 400);
  const TTextLine& line = *block->GetLines()[0];
  ASSERT_EQ(Lines(*block)[0], "a|\xC3\xA9|b");
  EXPECT_EQ(line.runs[1].faceFont, line.runs[0].font);
  EXPECT_NE(line.runs[1].font, line.runs[0].font);
  EXPECT_EQ(line.runs[2].font, line.runs[0].font);
  EXPECT_EQ(line.runs[2].faceFont, nullptr);
  // The fallback glyph is 50 units at the fallback's own scale (also 0.8).
  EXPECT_EQ(line.runs[1].endX - line.runs[1].startX, 10);

  auto skipped = Lay("a\xCE\xA9" "b", 400);
  ASSERT_EQ(skipped->GetLines()[0]->runs.size(), 1u);
  EXPECT_EQ(skipped->GetLines()[0]->runs[0].endX, 11);
}

TEST_F(TextLayoutTest, BadBytesAndDeepNestingAreSafe) {
  LogCapture log;
  const struct {
    std::string text;
    const char* logged;  // null: no line
  } cases[] = {
      {"ab\xE2\x82", nullptr},  // truncated at the end
      {"a\xF0\x41" "b", nullptr},
      {"a\xC3", nullptr},
      {"<font color='zz'>x", "ERROR: Text mark-up: bad value in <fontcolor='zz'> in '<font color='zz'>x'"},
      {"<p>x", "ERROR: Text mark-up: unknown tag <p> in '<p>x'"},
  };
  for (const auto& c : cases) {
    auto block = Lay(c.text, 400);
    EXPECT_EQ(block->GetLineCount(), 1) << c.text;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
  }
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "<font size='" + std::to_string(10 + i) + "'><center>";
  deep += "x";
  for (int i = 0; i < 40; ++i) deep += "</font></center>";
  deep += "y";
  auto block = Lay(deep, 400);
  const TTextLine& last = *block->GetLines().back();
  EXPECT_EQ(last.runs.back().size, 25);
  EXPECT_EQ(last.xAnchor, 0);
  EXPECT_NE(log.Text().find("too deeply nested"), std::string::npos);
}

// Texts of 200,000 nested tags or a million lone '<': each would take many
// minutes if a tag cost time in proportion to the text's length (as it did),
// and lays out in moments when the layout is linear.
TEST_F(TextLayoutTest, HostileMarkupIsLaidOutInLinearTime) {
  constexpr int kCount = 1000000;
  std::string nested;
  for (int i = 0; i < kCount / 5; ++i) nested += "<font color='ff0000'>";
  nested += "x";
  std::string lone(kCount, '<');
  lone += "x";
  std::string spaced;
  for (int i = 0; i < kCount / 2; ++i) spaced += "< ";
  const struct {
    const char* name;
    const std::string& text;
    int32_t width;
    const char* logged;  // null: no line
  } cases[] = {
      {"nested font tags", nested, 400, "too deeply nested"},
      // Shown as text and wrapped into many lines, each taken back at no blank.
      {"lone '<'", lone, 400, nullptr},
      {"lone '<' with blanks", spaced, 60, nullptr},
  };
  for (const auto& c : cases) {
    LogCapture log;
    auto block = Lay(c.text, c.width, 0, 100);
    ASSERT_GE(block->GetLineCount(), 1) << c.name;
    if (c.logged) {
      EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.name;
      EXPECT_NE(block->GetMarkupProblem().Find(c.logged), -1) << c.name;
    }
  }
  // The nested tags are one line ending in a red x; the deepest entry holds.
  auto block = Lay(nested, 400);
  ASSERT_EQ(block->GetLineCount(), 1);
  EXPECT_EQ(block->GetLines()[0]->runs.back().colour, TRgbaColor(1, 0, 0, 1));
}

TEST_F(TextLayoutTest, SettersLayOutOnlyOnRealChanges) {
  auto block = Lay("aaa bbb", 30);
  EXPECT_EQ(block->GetLineCount(), 2);
  block->SetText("aaa bbb");
  block->SetSize(25);
  EXPECT_EQ(block->GetLineCount(), 2);
  block->SetSize(12);
  EXPECT_EQ(block->GetLineCount(), 1);
  block->SetFont("");
  EXPECT_EQ(block->GetFontName(), TSharedString("__DEFAULT"));
  block->SetRotation(360, 5, 6);
  EXPECT_EQ(block->GetCosine(), 1.0f);
  EXPECT_EQ(block->GetSine(), 0.0f);
  block->SetRotation(90, 0, 0);
  EXPECT_EQ(block->GetSine(), 1.0f);
  EXPECT_NEAR(block->GetCosine(), 0.0f, 1e-6);
}

TEST_F(TextLayoutTest, BoundsLinksAndScrollLimit) {
  auto block = Lay("<a id='L1'>ab</a> cd<br>e<br>f", 400, 0, 60);
  ASSERT_EQ(block->GetLineCount(), 3);
  // Line 0 runs: "ab" 0..11 (link), " cd" 11..26; x offset 1.5.
  const struct {
    int32_t x, y, gap;
    const char* link;
  } cases[] = {
      {2, 0, 0, "L1"},  {12, 24, 0, "L1"}, {13, 24, 0, ""}, {1, 10, 0, ""},
      {5, 25, 0, ""},   {5, 26, 1, ""},    {5, -1, 0, ""},  {5, -1, 1, "L1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(block->GetLinkAt({c.x, c.y}, c.gap), TSharedString(c.link)) << c.x << "," << c.y << " gap " << c.gap;
  }
  TPixelPoint on{5, 5}, off{20, 5};
  EXPECT_TRUE(block->SetActiveLink(&on, 0));
  EXPECT_FALSE(block->SetActiveLink(&on, 0));
  EXPECT_EQ(block->GetActiveLink(), TSharedString("L1"));
  EXPECT_TRUE(block->SetActiveLink(&off, 0));
  EXPECT_TRUE(block->GetActiveLink().IsEmpty());

  EXPECT_EQ(block->GetScrollLimit(1, 0), 1);
  EXPECT_EQ(block->GetScrollLimit(1, 10), 2);
  EXPECT_EQ(block->GetScrollLimit(0.5f, 0), 0);

  const TPixelRect bounds = block->GetBounds(1);
  EXPECT_EQ(bounds.left, 1);
  EXPECT_EQ(bounds.right, 27);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.bottom, 75);
  block->SetScroll(1.5f);
  EXPECT_EQ(block->GetBounds(2).right, 17);  // 'f' overhangs its advance by 5 units
}

}  // namespace
