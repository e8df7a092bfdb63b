// The level, location-name and tool tables read from the fixture main.xml,
// the level-file pre-scan and the "Common" readers.

#include <gtest/gtest.h>

#include "core/runtime/endrequest.h"
#include "game/data/gamedata.h"
#include "game/data/xmldocs.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/game/support/gamedatafixture.h"

namespace {

using GameData = GameDataTest;

// Builds depth levels of nested <a> elements; depth 300 is the "too deep" case, which must log
// "nests deeper".
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

TEST_F(GameData, LevelsChaptersAndLocationsInFileOrder) {
  const auto& levels = GetLevels();
  ASSERT_EQ(levels.size(), 4u);
  const LevelDesc_t& one = levels[0];
  EXPECT_EQ(one.id, 1);
  EXPECT_EQ(Str(one.name), "The Garden Level");
  EXPECT_EQ(Str(one.mgame), "mg01");
  EXPECT_EQ(Str(one.mgIntro), "mg01intro");
  EXPECT_EQ(Str(one.intro), "comics1");
  EXPECT_EQ(Str(one.introPict), "comics1.jpg");
  EXPECT_EQ(Str(one.exit), "exit1");
  EXPECT_EQ(one.firstChapter, 1);
  EXPECT_EQ(one.lastChapter, 2);
  ASSERT_EQ(one.chapters.size(), 2u);
  ASSERT_EQ(one.chapters[0].locations.size(), 2u);
  const LocDesc_t& garden = one.chapters[0].locations[0];
  EXPECT_EQ(Str(garden.filename), "garden");
  EXPECT_EQ(Str(garden.buttid), "b_garden");
  EXPECT_EQ(garden.textItemsId, 10);
  EXPECT_EQ(Str(garden.itemsText), "Garden");
  EXPECT_EQ(Str(garden.intro), "garden_intro");
  EXPECT_EQ(Str(one.chapters[0].locations[1].intro), "");  // a Loc without intro
  EXPECT_EQ(Str(one.chapters[1].locations[0].filename), "attic");

  // A Level without mgame or intro has them empty; a missing label reads as the table's "#####".
  EXPECT_EQ(Str(levels[1].mgame), "");
  EXPECT_EQ(Str(levels[1].intro), "");
  EXPECT_EQ(Str(levels[2].name), "#####");
}

// The first and last chapters are the first and last in file order, not the lowest and highest
// ids: here 3 and then 1.
TEST_F(GameData, ChaptersOutOfOrderGiveFirstAndLastInFileOrder) {
  const LevelDesc_t* two = FindLevel(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->firstChapter, 3);
  EXPECT_EQ(two->lastChapter, 1);
}

TEST_F(GameData, LevelWithoutChaptersHasAnEmptyChapterRange) {
  const LevelDesc_t& noChapters = GetLevels()[3];
  // A level without chapters gets -1 as its first chapter and a last chapter below that, so loops
  // over the range run zero times.
  EXPECT_EQ(noChapters.firstChapter, -1);
  EXPECT_LT(noChapters.lastChapter, noChapters.firstChapter);
}

TEST_F(GameData, MalformedRequiredIdKeepsItsStartValueAndIsLogged) {
  // A required id that does not parse stays 0, and a log line names it.
  EXPECT_EQ(GetLevels()[3].id, 0);
  EXPECT_NE(Log().find("has no valid id"), std::string::npos) << Log();
}

TEST_F(GameData, LookupsTakeTheFirstMatch) {
  EXPECT_EQ(FindLevel(1), &GetLevels()[0]);
  EXPECT_EQ(FindLevel(9), nullptr);
  ASSERT_NE(FindChapter(2, 1), nullptr);
  // FindChapter matches on both level id and chapter id, so chapter 1 of level 2 is the tower and
  // not level 1's garden chapter.
  EXPECT_EQ(Str(FindChapter(2, 1)->locations[0].filename), "tower");
  EXPECT_EQ(FindChapter(1, 3), nullptr);
  EXPECT_EQ(FindChapter(9, 1), nullptr);
  EXPECT_EQ(Str(FindLocationText(11)), "Hall");
  // An id missing from the location-name table gives the empty text.
  EXPECT_EQ(Str(FindLocationText(12)), "");
}

TEST_F(GameData, LocationNamesStayWhenNotReread) {
  // Reading main.xml again without re-reading the names keeps the table loaded by the fixture.
  LoadMainXml(false);
  EXPECT_EQ(GetLocationNames().size(), 2u);
  EXPECT_EQ(Str(FindLevel(1)->chapters[0].locations[0].itemsText), "Garden");
}

TEST_F(GameData, ToolIds) {
  ASSERT_EQ(GetToolIds().size(), 3u);
  EXPECT_TRUE(IsToolId("key"));
  EXPECT_TRUE(IsToolId("lamp"));
  EXPECT_TRUE(IsToolId(""));  // a Tool without id lists the empty text
  EXPECT_FALSE(IsToolId("Key"));
}

// Only the first Pict and its first List are counted; coin attributes that begin with a number
// count, others do not.
TEST_F(GameData, PreScanCountsCoinItemsOfTheFirstPict) {
  struct Case {
    const char* level;
    bool found;
    int32_t coins, total;
  } cases[] = {
      // coin="1", coin="0" and coin=" 7 gold" count; coin="x" and no coin do not; the second Pict
      // and second List are not read.
      {"garden", true, 3, 7},
      {"hall", false, -5, -5},    // no Pict: nothing changes
      {"attic", true, 1, -5},     // no List: the total stays
      {"cellar", false, -5, -5},  // not well-formed
      {"tower", false, -5, -5},   // no file
  };
  for (const Case& c : cases) {
    // Starting at -5 shows which outputs each case writes.
    int32_t coins = -5, total = -5;
    EXPECT_EQ(CountLevelItems(c.level, coins, total), c.found) << c.level;
    EXPECT_EQ(coins, c.coins) << c.level;
    EXPECT_EQ(total, c.total) << c.level;
  }
  const LevelDesc_t* one = FindLevel(1);
  // The fixture's load runs the same pre-scan for each location: the garden gets 3 and 7, and the
  // hall, with no Pict, keeps 0 and 0.
  EXPECT_EQ(one->chapters[0].locations[0].coinCount, 3);
  EXPECT_EQ(one->chapters[0].locations[0].itemTotal, 7);
  EXPECT_EQ(one->chapters[0].locations[1].coinCount, 0);
  EXPECT_EQ(one->chapters[0].locations[1].itemTotal, 0);
}

TEST_F(GameData, TestLocNameOpensTheLevelFile) {
  EXPECT_TRUE(TestLocName("garden"));
  EXPECT_TRUE(TestLocName("cellar"));
  // The cellar file is not well-formed XML but still opens, so only opening is tested here.
  EXPECT_FALSE(TestLocName("tower"));
  EXPECT_FALSE(TestLocName(""));
  // A file named only ".xml" shows how the empty name maps to a path.
  dir.Write("assets/levels/.xml", "<x/>");
  RegisterFolderFiles(dir / "assets", "");
  EXPECT_TRUE(TestLocName(""));  // the empty name tests "levels/.xml"
}

TEST_F(GameData, CommonReadersAndDefaults) {
  const TiXmlDocument& main = GetMainXml();
  int32_t i = 0;
  float f = 0;
  // The return value is 1 only when the attribute is found and parses; otherwise it is 0 and the
  // default is written, as with 16 for the missing section.
  EXPECT_EQ(GetChildIntAttr(main, "Common", "animrate", i, 16), 1);
  EXPECT_EQ(i, 20);
  EXPECT_EQ(GetChildIntAttr(main, "Common", "MGDirectAccess", i, 0), 0);  // absent
  EXPECT_EQ(i, 0);
  EXPECT_EQ(GetChildIntAttr(main, "Common", "Cheet", i, 0), 0);  // not a number
  EXPECT_EQ(i, 0);
  EXPECT_EQ(GetChildIntAttr(main, "Missing", "animrate", i, 16), 0);  // section missing
  EXPECT_EQ(i, 16);
  EXPECT_EQ(GetChildFloatAttr(main, "Common", "shadowTime", f, 1.0f), 1);
  EXPECT_FLOAT_EQ(f, 0.5f);
  // The fixture has no waitInfosTime, so the default 1.0 is written.
  EXPECT_EQ(GetChildFloatAttr(main, "Common", "waitInfosTime", f, 1.0f), 0);
  EXPECT_FLOAT_EQ(f, 1.0f);
  EXPECT_EQ(IsNeedStartComics(), 1);
}

TEST_F(GameData, NextLocationAndMapFlag) {
  SetNextLocName("attic");
  EXPECT_EQ(Str(GetNextLocName()), "attic");
  SetNeedGoFromGame2Map(true);
  EXPECT_TRUE(GetNeedGoFromGame2Map());
  SetNeedGoFromGame2Map(false);
  EXPECT_FALSE(GetNeedGoFromGame2Map());
}

TEST_F(GameData, InfosDocumentStaysLoaded) {
  const TiXmlElement* root = GetInfosXml().RootElement();
  ASSERT_NE(root, nullptr);
  const TiXmlElement* info = root->FirstChildElement("Info");
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->Attribute("id"), "info_key");
}

TEST_F(GameData, UnreadableMainXmlLeavesEmptyTablesAndIsLogged) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"missing", ""},
      {"not xml", "<Game><Levels><Level id=\"1\">"},
      {"too deep", Nested(300)},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty file system, so only broken/main.xml can be found, and the
    // "missing" case registers nothing.
    ResetFileSystemForTests();
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    if (!c.bytes.empty()) {
      dir.Write("broken/main.xml", c.bytes);
      RegisterFolderFiles(dir / "broken", "");
    }
    LoadMainXml(true);
    EXPECT_TRUE(GetLevels().empty()) << c.name;
    EXPECT_TRUE(GetToolIds().empty()) << c.name;
    EXPECT_EQ(GetMainXml().RootElement(), nullptr) << c.name;
    EXPECT_EQ(IsNeedStartComics(), 0) << c.name;
    // Removing the folder means the next case writes into an empty one.
    std::filesystem::remove_all(dir / "broken");
  }
  const std::string log = Log();
  // One log line is expected for each of the three cases.
  EXPECT_NE(log.find("cannot read XML file main.xml"), std::string::npos) << log;
  EXPECT_NE(log.find("XML file main.xml: "), std::string::npos) << log;
  EXPECT_NE(log.find("nests deeper"), std::string::npos) << log;
}

// Reading a main.xml with 200,000 locations asks now and then whether the
// program is to end; once it is, reading stops there with a line.
TEST_F(GameData, AnEndRequestStopsReadingAHugeMainXml) {
  std::string locations;
  // 200,000 locations make reading long enough for the end-request check to be asked several
  // times.
  for (int i = 0; i < 200000; ++i) locations += "<Loc filename=\"library\" buttid=\"b\" textitemsid=\"1\"/>\n";
  ResetFileSystemForTests();
  SetFileRoots(dir / "user", dir / "common", dir / "desktop");
  dir.Write("huge/main.xml", "<Game><Levels><Level id=\"1\"><Chapt id=\"1\">" + locations +
                                 "</Chapt></Level></Levels></Game>");
  RegisterFolderFiles(dir / "huge", "");
  int asked = 0;
  // The check answers yes on its third call; the expected 768 elements fit a question every 256
  // elements (3 × 256).
  SetEndRequestCheck([&asked] { return ++asked == 3; });
  LoadMainXml(false);
  // Clearing the check keeps later tests from calling a lambda that holds a reference to this
  // test's local counter.
  SetEndRequestCheck(nullptr);
  EXPECT_EQ(asked, 3);  // no further question once the answer was yes
  EXPECT_NE(Log().find("main.xml: reading stopped after 768 elements: the program is ending"), std::string::npos)
      << Log();
}

// Leading spaces and trailing letters are accepted, text without a leading number fails, and
// out-of-range numbers clamp to the kDataInts bounds.
TEST(XmlAttributes, IntAndFloatParsing) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } ints[] = {
      {"12", true, 12},   {"  -3", true, -3},          {"5abc", true, 5},
      {"abc", false, 0},  {"", false, 0},              {"99999999999", true, kDataInts.hi},
      {"-99999999999", true, kDataInts.lo},            {"2147483647", true, kDataInts.hi},
  };
  for (const Case& c : ints) {
    int32_t v = 0;
    EXPECT_EQ(ParseIntText(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  float f = 7;
  // "nan" is rejected, "1e99" clamps to the kDataFloats upper bound, and the trailing "s" in
  // "0.25s" is ignored.
  EXPECT_FALSE(ParseFloatText("nan", f));
  EXPECT_FALSE(ParseFloatText("x", f));
  EXPECT_TRUE(ParseFloatText("1e99", f));
  EXPECT_FLOAT_EQ(f, kDataFloats.hi);
  EXPECT_TRUE(ParseFloatText("0.25s", f));
  EXPECT_FLOAT_EQ(f, 0.25f);
}

}  // namespace
