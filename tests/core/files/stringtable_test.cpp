/*
 * Tests for TStringTable, which reads worksheet rows into a table from labels to text, then
 * expands markers and arguments when a label is looked up. Row and Sheet build the worksheet XML
 * the table reads. Get fills unused arguments with empty strings. The tests cover reading rows and
 * cells, expansion, the "stringtest" setting, picking flash labels, and layering several files,
 * where later files win. A lookup that fails, for any reason shown here, returns "#####".
 */
#include "core/files/stringtable.h"

#include <gtest/gtest.h>

#include "core/files/filesettings.h"
#include "core/files/xmlnode.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

// The first cell holds the label and the second cell holds the text; any further cells are not
// used.
std::string Row(const std::string& label, const std::string& text) {
  return "<Row ss:Height=\"12\"><Cell><Data ss:Type=\"String\">" + label + "</Data></Cell><Cell><Data>" + text +
         "</Data></Cell></Row>\n";
}

std::string Sheet(const std::string& rows) {
  return "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>" + rows + "</Table></Worksheet></Workbook>";
}

TSharedString Get(const TStringTable& t, const char* label, const char* a1 = "", const char* a2 = "") {
  return t.GetString(label, a1, a2);
}

// The rows cover these cases: a row with one cell, a row whose only cell is empty, text with
// markup, text with entities, and a row with three cells.
TEST(StringTable, RowsAndCells) {
  TStringTable t;
  t.AddText(Sheet(Row("Label", "Text") + Row("windowtitle", "A title") +
                  "<Row><Cell><Data>only</Data></Cell></Row>" + "<Row><Cell/></Row>" +
                  Row("marked", "cut <B>here</B>") + Row("ent", "a &amp; b&#10;&lt;c&gt; &#233;") +
                  "<Row><Cell><Data>three</Data></Cell><Cell><Data>2nd</Data></Cell><Cell><Data>3rd</Data></Cell></Row>"));
  EXPECT_EQ(Str(Get(t, "windowtitle")), "A title");
  EXPECT_EQ(Str(Get(t, "Label")), "Text");  // a header row adds its own label
  EXPECT_TRUE(t.Has("only"));
  EXPECT_EQ(Str(Get(t, "only")), "");
  // Text stops at the first inner tag, so "cut <B>here</B>" keeps only "cut ".
  EXPECT_EQ(Str(Get(t, "marked")), "cut ");
  // &#10; becomes a newline, and &#233; becomes the single byte 0xE9 rather than a two-byte UTF-8
  // sequence.
  EXPECT_EQ(Str(Get(t, "ent")), "a & b\n<c> \xE9");
  EXPECT_EQ(Str(Get(t, "three")), "2nd");
  // There are six labels: Label, windowtitle, only, marked, ent and three; the row whose only cell
  // is empty adds none.
  EXPECT_EQ(t.Size(), 6u);
  EXPECT_EQ(Str(Get(t, "WindowTitle")), "#####");  // labels are case-sensitive
}

// Expanding %1% and %2% gives the arguments, %% gives one %, and %name% gives that label's text
// without expanding it again. The same happens for markers that arrive inside an argument. An
// unknown label, an unclosed marker or %6% turns the whole result into "#####", while a lone % at
// the very end is kept.
TEST(StringTable, Expansion) {
  TStringTable t;
  t.Set("level", "Level %1% of %2%");
  t.Set("pct", "100%% sure");
  t.Set("six", "x %6% y");
  t.Set("other", "raw %1% text");
  t.Set("embed", "<%other%>");
  t.Set("arg", "[%1%]");
  t.Set("off", "50% off");
  t.Set("score", "Score: %1");
  t.Set("tail", "end %");
  t.Set("missing", "a %nolabel% b");
  struct Case {
    const char *label, *a1, *a2, *expected;
  };
  const Case cases[] = {
      {"level", "3", "10", "Level 3 of 10"},
      {"level", "3", "", "Level 3 of "},
      {"pct", "", "", "100% sure"},
      {"six", "1", "", "#####"},
      {"embed", "", "", "<raw %1% text>"},
      {"arg", "%other%", "", "[raw %1% text]"},
      {"arg", "%%", "", "[%]"},
      {"arg", "%bad", "", "#####"},
      {"arg", "%nolabel%", "", "#####"},
      {"off", "", "", "#####"},
      {"score", "5", "", "Score: 51"},
      {"tail", "", "", "end %"},
      {"missing", "", "", "#####"},
      {"absent", "", "", "#####"},
  };
  // Streaming the label after the check names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(Str(Get(t, c.label, c.a1, c.a2)), c.expected) << c.label;
}

TEST(StringTable, StringTestSetting) {
  TStringTable t;
  t.Set("hw", "Hello World");
  // While the settings source answers "1" for stringtest, looked-up text comes back masked, so
  // "Hello World" reads as "xxxxx xxxxx".
  SetFileSettingsSource([](const char* name) { return std::string(name) == "stringtest" ? "1" : ""; });
  EXPECT_EQ(Str(Get(t, "hw")), "xxxxx xxxxx");
  // Setting the source back to null stops the setting from reaching later lookups.
  SetFileSettingsSource(nullptr);
  EXPECT_EQ(Str(Get(t, "hw")), "Hello World");
}

TEST(StringTable, FlashLabels) {
  TStringTable t;
  t.Set("flash01_03", "a");
  t.Set("flashy", "b");
  t.Set("other", "c");
  std::vector<TSharedString> list;
  // Of flash01_03, flashy and other, only flash01_03 is listed.
  t.GetFlashLabels(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Str(list[0]), "flash01_03");
  // Once FLASH_INTRO exists, the list holds it alone, and flash01_03 is no longer listed.
  t.Set("FLASH_INTRO", "d");
  list.clear();
  t.GetFlashLabels(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Str(list[0]), "FLASH_INTRO");
}

using StringFileTest = FileSystemTest;

// LoadFile starts from the assets copy, and each AddFile replaces the labels it repeats. So a
// stays "asset", b takes "user", and c takes the compressed common file added last.
TEST_F(StringFileTest, LaterFilesReplaceLabelsAndCompressedFilesRead) {
  dir.Write("assets/strings.xml", Sheet(Row("a", "asset") + Row("b", "asset") + Row("c", "asset")));
  dir.Write("user/strings_extra.xml", Sheet(Row("b", "user") + Row("c", "user")));
  std::string packed;
  ASSERT_TRUE(CompressXml(Sheet(Row("c", "common")), packed));
  dir.Write("common/strings2.xml", packed);
  // The index is built after all three files are written, so the plain name and the "user:" and
  // "common:" prefixes can find them.
  BuildFileIndex(Options());
  TStringTable t;
  EXPECT_TRUE(t.LoadFile("strings.xml"));
  EXPECT_TRUE(t.AddFile("user:strings_extra.xml"));
  EXPECT_TRUE(t.AddFile("common:strings2.xml"));
  EXPECT_EQ(Str(Get(t, "a")), "asset");
  EXPECT_EQ(Str(Get(t, "b")), "user");
  EXPECT_EQ(Str(Get(t, "c")), "common");
  EXPECT_FALSE(t.AddFile("user:none.xml"));
  // A failed LoadFile still empties the table, which is why Size reads 0 afterwards.
  EXPECT_FALSE(t.LoadFile("none.xml"));
  EXPECT_EQ(t.Size(), 0u);
  // A compressed stream missing its last four bytes is refused by AddText.
  std::string damaged = packed.substr(0, packed.size() - 4);
  EXPECT_FALSE(t.AddText(damaged));
}

}  // namespace
