/*
 * Checks ParseMiniGameSettings, which turns a TinyXML document into a MiniGameSettings_t record
 * for one window and one timed mode. Five elements are required and set `complete`, and the others
 * keep defaults when absent. An element named after the window supplies that game's own values.
 * The music helpers pick an attribute and a track from the record and a random value, and
 * ReadMiniGameMainSettings reads the Common element under main.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/minigames/minigamesettings.h"

namespace {

// The five required elements every case starts from; removing any single one must clear
// `complete`.
const char* const kRequired =
    "<buttmenu descript='menu;0,0,40,20'/>"
    "<butskip descript='butskip;0,0,40,20'/>"
    "<butstart descript='butstart;0,0,40,20'/>"
    "<buthint descript='buthint;0,0,40,20'/>"
    "<shadow descript='pics/shadow;0,0,800,600;0.3;0.6'/>";

// Wraps the children in one <root> so the document has a single root, then parses for the given
// window and mode.
MiniGameSettings_t Parse(const std::string& children, const char* window = "MG01Window", bool timed = false) {
  TiXmlDocument document;
  std::string text = "<root>" + children + "</root>";
  document.Parse(text.c_str());
  return ParseMiniGameSettings(document, window, timed);
}

TEST(MiniGameSettings, OptionalPartsMissingKeepTheirDefaults) {
  MiniGameSettings_t s = Parse(kRequired);
  EXPECT_TRUE(s.complete);
  EXPECT_FALSE(s.hasPane);
  EXPECT_EQ(s.panelImageX, 0);
  EXPECT_EQ(s.panelImageY, 0);
  EXPECT_FLOAT_EQ(s.swopTime, 0);
  EXPECT_FALSE(s.hasHintDef);
  EXPECT_FALSE(s.hasMusicCount);
  // With no musicCount there is no track, so the choice is empty for any random value.
  EXPECT_EQ(ChooseMusicTrack(s, 0.5), "");
  EXPECT_TRUE(s.diarySheetAfterDone.IsEmpty());
  EXPECT_FALSE(s.continueMusic);
  EXPECT_EQ(s.shiftButtonX, 0);
  EXPECT_STREQ(s.shadowDescriptor.CStr(), "pics/shadow;0,0,800,600;0.3;0.6");
}

TEST(MiniGameSettings, EachMissingRequiredElementLeavesTheRecordIncomplete) {
  const char* names[] = {"buttmenu", "butskip", "butstart", "buthint", "shadow"};
  for (const char* name : names) {
    std::string children = kRequired;
    std::string tag = std::string("<") + name + " ";
    size_t at = children.find(tag);
    ASSERT_NE(at, std::string::npos);
    // Erases from the tag's '<' through its "/>" (the +2 covers both characters), so exactly one
    // element goes and the other four stay.
    children.erase(at, children.find("/>", at) + 2 - at);
    EXPECT_FALSE(Parse(children).complete) << name;
  }
  TiXmlDocument empty;  // a missing file parses to no root
  EXPECT_FALSE(ParseMiniGameSettings(empty, "MG01Window", false).complete);
}

// The pane's timed attribute is used in timed mode and not_timed otherwise, and
// GenderLettersImgPos "850,120" splits into panelImageX 850 and panelImageY 120.
TEST(MiniGameSettings, PaneFormFollowsTheTimedFlag) {
  std::string children = std::string(kRequired) +
                         "<pane timed='t.png,1,2,tp' not_timed='n.png,3,4,np' GenderLettersImgPos='850,120'/>";
  MiniGameSettings_t timed = Parse(children, "MG01Window", true);
  MiniGameSettings_t untimed = Parse(children, "MG01Window", false);
  EXPECT_TRUE(timed.hasPane);
  EXPECT_STREQ(timed.paneDescriptor.CStr(), "t.png,1,2,tp");
  EXPECT_STREQ(untimed.paneDescriptor.CStr(), "n.png,3,4,np");
  EXPECT_EQ(untimed.panelImageX, 850);
  EXPECT_EQ(untimed.panelImageY, 120);
  // Only one form given: the other mode has no pane.
  MiniGameSettings_t onlyTimed = Parse(std::string(kRequired) + "<pane timed='t.png,1,2'/>", "MG01Window", false);
  EXPECT_FALSE(onlyTimed.hasPane);
}

// A section is matched by its element name against the window name; MG02Window values must not
// reach MG01Window, Sudoku or an empty name.
TEST(MiniGameSettings, AWindowSectionAffectsOnlyItsOwnGame) {
  std::string children = std::string(kRequired) +
                         "<MG02Window DiarySheetNameAfterDone='sheet3' musicDesc='musicX' "
                         "ContinueMusicSoundForCutScene='1' ShiftButtonX='7' ShiftButtonY='-3'/>";
  MiniGameSettings_t own = Parse(children, "MG02Window");
  EXPECT_STREQ(own.diarySheetAfterDone.CStr(), "sheet3");
  EXPECT_STREQ(own.musicDesc.CStr(), "musicX");
  EXPECT_TRUE(own.continueMusic);
  EXPECT_EQ(own.shiftButtonX, 7);
  EXPECT_EQ(own.shiftButtonY, -3);
  for (const char* other : {"MG01Window", "Sudoku", ""}) {
    MiniGameSettings_t s = Parse(children, other);
    EXPECT_TRUE(s.diarySheetAfterDone.IsEmpty()) << other;
    EXPECT_TRUE(s.musicDesc.IsEmpty()) << other;
    EXPECT_FALSE(s.continueMusic) << other;
    EXPECT_EQ(s.shiftButtonX, 0) << other;
  }
}

// Each optional descriptor is kept as its whole attribute text, and swopTime is read as a float.
TEST(MiniGameSettings, OtherValuesAreRead) {
  std::string children = std::string(kRequired) +
                         "<PanelTextParam descript='f;12;1,2,3,4;0,0,0,255'/><SwopButtons swopTime='0.5'/>"
                         "<hintdef descript='10;1,2,3,4;hintpic' buthint='hb;1,2,3,4'/>"
                         "<pausetext descript='f;20;0,0,800,600;255,255,255,255'/>";
  MiniGameSettings_t s = Parse(children);
  EXPECT_STREQ(s.panelTextDescriptor.CStr(), "f;12;1,2,3,4;0,0,0,255");
  EXPECT_FLOAT_EQ(s.swopTime, 0.5f);
  EXPECT_TRUE(s.hasHintDef);
  EXPECT_STREQ(s.hintDescriptor.CStr(), "10;1,2,3,4;hintpic");
  EXPECT_STREQ(s.hintChargeButton.CStr(), "hb;1,2,3,4");
  EXPECT_STREQ(s.pauseTextDescriptor.CStr(), "f;20;0,0,800,600;255,255,255,255");
}

// Each case pairs a sound element and a window section with a random value and the expected
// attribute and track.
TEST(MiniGameSettings, MusicChoice) {
  struct Case {
    const char* sound;
    const char* section;
    double random;
    const char* attribute;
    const char* track;
  };
  // The first three rows fit index floor(random × count) + 1: 0.34 × 3 = 1.02 gives music2, and
  // 0.9999 × 3 = 2.9997 gives music3. A count of 0 always gives music1, and musicDesc names the
  // attribute directly. Without a count nothing is chosen, even when musicDesc is set.
  const Case cases[] = {
      {"musicCount='3' music1='a' music2='b' music3='c'", "", 0.0, "music1", "a"},
      {"musicCount='3' music1='a' music2='b' music3='c'", "", 0.34, "music2", "b"},
      {"musicCount='3' music1='a' music2='b' music3='c'", "", 0.9999, "music3", "c"},
      {"musicCount='0' music1='a'", "", 0.0, "music1", "a"},
      {"musicCount='0' music1='a'", "", 0.99, "music1", "a"},
      {"musicCount='2' music1='a' music2='b' boss='z'", "musicDesc='boss'", 0.0, "boss", "z"},
      {"musicCount='2' music1='a'", "", 0.7, "music2", ""},  // the attribute is missing: no music
      {"music1='a'", "", 0.0, "", ""},                        // no count: no music
      {"music1='a' boss='z'", "musicDesc='boss'", 0.0, "", ""},
  };
  for (const Case& c : cases) {
    std::string children = std::string(kRequired) + "<sound " + c.sound + "/><MG01Window " + c.section + "/>";
    MiniGameSettings_t s = Parse(children);
    EXPECT_EQ(ChooseMusicAttribute(s, c.random), c.attribute) << c.sound << " r=" << c.random;
    EXPECT_EQ(ChooseMusicTrack(s, c.random), c.track) << c.sound << " r=" << c.random;
  }
}

// animrate defaults to 16 and Cheet to 0, both when Common is empty and when it is missing. An
// explicit Cheet='0' also gives 0.
TEST(MiniGameSettings, MainSettingsKeysAndDefaults) {
  struct Case {
    const char* xml;
    int32_t animRate;
    int32_t cheat;
  };
  const Case cases[] = {
      {"<main><Common/></main>", 16, 0},
      {"<main/>", 16, 0},
      {"<main><Common animrate='20' Cheet='1'/></main>", 20, 1},
      {"<main><Common Cheet='0'/></main>", 16, 0},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    document.Parse(c.xml);
    MiniGameMainSettings_t s = ReadMiniGameMainSettings(document);
    EXPECT_EQ(s.animRate, c.animRate) << c.xml;
    EXPECT_EQ(s.cheat, c.cheat) << c.xml;
  }
}

}  // namespace
