// Ini parsing: CR LF lines, sections, keys, comments and merging.

#include "game/data/inifile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/files/tempfolder.h"

namespace {

std::string Value(const IniFile_t& ini, const char* section, const char* key, const char* fallback = "<none>") {
  const IniSection* s = ini.FindSection(section);
  if (!s) return "<no section>";
  TSharedString out;
  s->GetString(key, fallback, out);
  return out.CStr();
}

// Parses with clearing on, so each result holds only the given text.
IniFile_t Parsed(const std::string& text) {
  IniFile_t ini;
  ini.Parse(text.data(), text.size(), true);
  return ini;
}

TEST(IniFile, EdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"plain", "[hint]\r\nrate=5\r\n", "hint", "rate", "5"},
      {"last line needs no end", "[hint]\r\nrate=5", "hint", "rate", "5"},
      {"spaces round =", "[hint]\r\nrate = 5\r\n", "hint", "rate", " 5"},
      {"more = in value", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
      {"; inside a value", "[s]\r\nk=a;b\r\n", "s", "k", "a;b"},
      {"key before any section", "k=1\r\n[s]\r\n", "s", "k", "<none>"},
      {"line without =", "[s]\r\n  lonely  \r\n", "s", "lonely", ""},
      {"value starting ; is a comment", "[s]\r\nk=;note\r\n", "s", "k", "<none>"},
      {"spaces in brackets", "[ a b ]\r\nk=1\r\n", " a b ", "k", "1"},
      {"text after ]", "[s] trailing\r\nk=1\r\n", "s", "k", "1"},
      {"lone LF is part of the line", "[s]\r\nk=1\nj=2\r\n", "s", "k", "1\nj=2"},
      {"LF-only file loses its keys", "[s]\nk=1\nj=2\n", "s", "k", "<none>"},
      {"tabs stay in keys", "[s]\r\n\tk=1\r\n", "s", "\tk", "1"},
      {"case matters", "[S]\r\nK=1\r\n", "s", "K", "<no section>"},
      {"NUL ends the text", std::string("[s]\r\nk=1\0\r\nj=2\r\n", 16), "s", "j", "<none>"},
  };
  // Each case parses its own text; the NUL case is built with an explicit length so the NUL stays
  // in the string.
  for (const Case& c : cases) EXPECT_EQ(Value(Parsed(c.text), c.section, c.key), c.value) << c.name;
}

// A value written as "[b]" is read as a section header, so k is not stored under a, and j lands in
// section b.
TEST(IniFile, ValueInBracketsSwitchesTheSection) {
  IniFile_t ini = Parsed("[a]\r\nk=[b]\r\nj=2\r\n");
  EXPECT_EQ(Value(ini, "a", "k"), "<none>");
  EXPECT_EQ(Value(ini, "a", "j"), "<none>");
  EXPECT_EQ(Value(ini, "b", "j"), "2");
}

// Sections with the same name merge into one, the later k replaces the earlier, and j stays.
TEST(IniFile, RepeatedSectionsMergeAndTheLastValueWins) {
  IniFile_t ini = Parsed("[s]\r\nk=1\r\nj=1\r\n[t]\r\nx=1\r\n[s]\r\nk=2\r\n");
  EXPECT_EQ(ini.SectionCount(), 2u);
  EXPECT_EQ(Value(ini, "s", "k"), "2");
  EXPECT_EQ(Value(ini, "s", "j"), "1");
}

// Parsing without clearing adds new sections and keys, and values for existing keys replace the
// old ones.
TEST(IniFile, ParsingWithoutClearMerges) {
  IniFile_t ini = Parsed("[s]\r\nk=1\r\nj=1\r\n");
  const std::string second = "[s]\r\nk=2\r\n[u]\r\nz=3\r\n";
  ini.Parse(second.data(), second.size(), false);
  EXPECT_EQ(Value(ini, "s", "k"), "2");
  EXPECT_EQ(Value(ini, "s", "j"), "1");
  EXPECT_EQ(Value(ini, "u", "z"), "3");
  ini.Parse(second.data(), 0, true);  // nothing happens for an empty text, not even the clear
  EXPECT_EQ(ini.SectionCount(), 2u);
  // Clearing drops j, which only the first text had.
  ini.Parse(second.data(), second.size(), true);
  EXPECT_EQ(Value(ini, "s", "j"), "<none>");
}

TEST(IniFile, TypedLookups) {
  // Keys lose their surrounding spaces but values keep theirs, so "i = 5" stores " 5", which still
  // reads as 5.
  IniFile_t ini = Parsed("[s]\r\ni = 5\r\nf=2.5x\r\nbad=abc\r\nhuge=99999999999\r\n");
  const IniSection* s = ini.FindSection("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetInt("i", -1), 5);
  EXPECT_FLOAT_EQ(s->GetFloat("f", -1), 2.5f);
  // A present but unreadable value reads as 0, not as the default; only a missing key gives the
  // default.
  EXPECT_EQ(s->GetInt("bad", -1), 0);
  EXPECT_FLOAT_EQ(s->GetFloat("bad", -1), 0.0f);
  EXPECT_EQ(s->GetInt("missing", -1), -1);
  EXPECT_FLOAT_EQ(s->GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(s->GetInt("huge", 0), 1000000);  // bounded as every number of a data file
  EXPECT_EQ(ini.FindSection("none"), nullptr);
}

TEST(IniFile, CommentsAreKeptWithTheirLineEnds) {
  // A comment before a section attaches to that section, and comments before a key attach to that
  // key, with their CR LF line ends kept.
  IniFile_t ini = Parsed(";about s\r\n[s]\r\n;first\r\n;second\r\nk=1\r\nj=2\r\n");
  const IniSection* s = ini.FindSection("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->comment, ";about s\r\n");
  EXPECT_EQ(s->Entries().at("k").comment, ";first\r\n;second\r\n");
  EXPECT_EQ(s->Entries().at("j").comment, "");
}

TEST(IniFile, LoadFile) {
  TempFolder dir;
  dir.Write("hint.ini", "; particles\r\n[hint]\r\ncount=12\r\n");
  IniFile_t ini;
  EXPECT_TRUE(ini.LoadFile((dir / "hint.ini").c_str(), true));
  EXPECT_EQ(Value(ini, "hint", "count"), "12");
  // A missing file leaves what was loaded.
  EXPECT_FALSE(ini.LoadFile((dir / "missing.ini").c_str(), true));
  EXPECT_EQ(Value(ini, "hint", "count"), "12");
  // A null path fails, and what was loaded stays.
  EXPECT_FALSE(ini.LoadFile(nullptr, true));
  dir.Write("empty.ini", "");
  // An empty file loads successfully but changes nothing, even with clearing on, just as parsing
  // empty text does.
  EXPECT_TRUE(ini.LoadFile((dir / "empty.ini").c_str(), true));
  EXPECT_EQ(Value(ini, "hint", "count"), "12");
}

}  // namespace
