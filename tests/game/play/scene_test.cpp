// The scene of a location: screen-wide settings, loading a level file on a
// first and a later visit, levels with missing parts, and the save when the
// scene goes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>

#include "core/files/prefs.h"
#include "core/sound/sound.h"
#include "game/data/progressstore.h"
#include "game/play/gametutor.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/ui/button.h"
#include "tests/game/play/scenetesting.h"

namespace {

TEST_F(SceneTest, ScreenWideSettingsAndTheirDefaults) {
  struct Case {
    const char* root;
    float typing, itemPause, fly;
    TRgbaColor obliterate;
  };
  const TRgbaColor kDefault(0.55f, 0.55f, 0.55f, 1.0f);
  const Case cases[] = {
      {R"(<r autotyping_interval="250" ShowItemTextPauseTime="400" speedFlyHintEff="640" obliterateColor="255,0,0,255"/>)",
       0.25f, 0.4f, 640.0f, TRgbaColor(1, 0, 0, 1)},
      {R"(<r/>)", 0.1f, 0.0f, 500.0f, kDefault},
      {R"(<r autotyping_interval="x" obliterateColor="bad"/>)", 0.1f, 0.0f, 500.0f, kDefault},
  };
  for (const Case& c : cases) {
    TiXmlDocument doc;
    doc.Parse(c.root);
    MainGameRes_t scene;
    scene.ReadSettings(*doc.RootElement());
    scene.ReadColours(*doc.RootElement());
    EXPECT_FLOAT_EQ(scene.items.typingInterval, c.typing) << c.root;
    EXPECT_FLOAT_EQ(scene.items.textPause, c.itemPause) << c.root;
    EXPECT_FLOAT_EQ(scene.hints.flySpeed, c.fly) << c.root;
    EXPECT_FLOAT_EQ(scene.items.obliterateColor.r, c.obliterate.r) << c.root;
    EXPECT_FLOAT_EQ(scene.items.obliterateColor.g, c.obliterate.g) << c.root;
    EXPECT_FLOAT_EQ(scene.hints.testQuestTime, 20.0f);
    EXPECT_FLOAT_EQ(scene.hints.infoQuestTime, 3.0f);
    EXPECT_EQ(scene.win.script, "DoModal('scripts/infogamewin.lua')");
  }
  // A pause time read once is not kept by a later file without it.
  TiXmlDocument with, without;
  with.Parse(R"(<r ShowItemTextPauseTime="400"/>)");
  without.Parse("<r/>");
  MainGameRes_t scene;
  scene.ReadSettings(*with.RootElement());
  scene.ReadSettings(*without.RootElement());
  EXPECT_FLOAT_EQ(scene.items.textPause, 0.0f);
  EXPECT_NE(Log().find("'artListColor' missing"), std::string::npos);
}

TEST_F(SceneTest, TheInfoScheduleComesFromTheSettings) {
  TiXmlDocument with, without;
  with.Parse(R"(<r infos=" info_key , info_flashlight"/>)");
  without.Parse("<r/>");
  MainGameRes_t scene;
  scene.ReadSettings(*with.RootElement());
  ASSERT_NE(scene.infoSchedule, nullptr);
  EXPECT_EQ(scene.infoSchedule->names, (std::vector<TSharedString>{"info_key", "info_flashlight"}));
  // Read again without "infos": the old schedule goes, nothing leaks.
  scene.ReadSettings(*without.RootElement());
  EXPECT_EQ(scene.infoSchedule, nullptr);
}

TEST_F(SceneTest, SoundTable) {
  std::map<std::string, std::string> files;
  for (const SceneSoundName_t& s : kSceneSounds) files[s.name] = s.file;
  EXPECT_EQ(files.size(), 13u);
  EXPECT_EQ(files["item_wrong_pair"], "audio/sfx/wrong.ogg");
  EXPECT_EQ(files["tool_add"], "audio/sfx/tools.ogg");
  EXPECT_EQ(files["item_finding"], "audio/sfx/item_finding.ogg");
  auto scene = Load();
  ASSERT_EQ(scene->sounds.named.size(), 13u);
  EXPECT_NE(scene->sounds.Get("level_complete"), nullptr);
  EXPECT_EQ(scene->sounds.Get("Level_complete"), nullptr);
  EXPECT_EQ(sounds.created["audio/sfx/wrong.ogg"], 1);
}

TEST_F(SceneTest, FirstVisit) {
  GetGameProgress().isTimedGame = 1;
  auto scene = Load();
  EXPECT_EQ(GetGameProgress().isTimedGame, 0);
  EXPECT_EQ(scene->win.finalMessageId, "finmsg_pond");
  EXPECT_EQ(scene->win.openDiaryPage, 3);
  EXPECT_EQ(scene->win.diarySheetAfterDone, "sheet2");
  EXPECT_FALSE(scene->win.showFinalMessageBox);
  EXPECT_EQ(scene->win.script, "Win()");
  EXPECT_FLOAT_EQ(scene->items.typingInterval, 0.25f);
  EXPECT_EQ(scene->genderLettersX, 12);
  EXPECT_EQ(scene->genderLettersY, 34);
  EXPECT_EQ(scene->sceneX, 5);
  EXPECT_EQ(scene->sceneY, 6);
  ASSERT_NE(scene->pictures.mix, nullptr);
  EXPECT_EQ(scene->pictures.mix->Count(), 9);
  ASSERT_EQ(scene->items.lists.size(), 2u);
  EXPECT_EQ(scene->items.current, 0u);
  EXPECT_EQ(scene->items.lists[0]->items.size(), 2u);
  EXPECT_EQ(scene->items.lists[1]->items[0]->index + scene->items.lists[1]->items[1]->index, 2 + 3);
  // The last picture plays the entry effect on the first visit.
  EXPECT_EQ(scene->locationEntryFlag, 1);
  EXPECT_TRUE(scene->pictures.mix->FindPict("sign")->visible);
  ASSERT_NE(scene->tutorial.tutor, nullptr);
  EXPECT_FALSE(scene->tutorial.tutor->IsStepShown());  // the first list is "first", the step waits for "second"
  ASSERT_NE(scene->hints.button, nullptr);
  EXPECT_TRUE(scene->hints.button->IsFull());
  ASSERT_NE(scene->buttons.menu, nullptr);
  EXPECT_EQ(scene->buttons.all.size(), 1u);
  EXPECT_NE(scene->tools.pane, nullptr);
  EXPECT_EQ(scene->tools.secretPane, nullptr);
  EXPECT_NE(Log().find("scene: location 'pond' loaded: 9 picture(s), 0 of 4 item(s) found"), std::string::npos);
}

TEST_F(SceneTest, LaterVisitResumesFromTheRecord) {
  LocInfo_t& record = GetGameProgress().GetLocInfo("pond");
  record.firstEntry = 0;
  record.hintCharge = 0.5f;
  record.removedPictures = {7};  // the boat, by its index in the set
  record.listEntries.resize(4);
  for (int i = 0; i < 4; ++i) record.listEntries[size_t(i)].entryIndex = i;
  record.listEntries[0].foundInstances = {0};
  record.listEntries[1].foundInstances = {0};
  auto scene = Load();
  PictMix_t& set = *scene->pictures.mix;
  for (const char* name : {"duck", "duck_", "duck_reflect", "duck_glow", "frog", "boat", "sign"})
    EXPECT_FALSE(set.FindPict(name)->visible) << name;
  EXPECT_TRUE(set.FindPict("lily")->visible);
  EXPECT_TRUE(set.FindPict("back")->visible);
  EXPECT_EQ(scene->locationEntryFlag, 0);
  // The first list is done: the second is current, and the tutorial heard of it.
  EXPECT_EQ(scene->items.current, 1u);
  ASSERT_NE(scene->tutorial.tutor, nullptr);
  EXPECT_EQ(scene->tutorial.tutor->GetCurrentStep(), 0);
  ASSERT_NE(scene->hints.button, nullptr);
  EXPECT_FALSE(scene->hints.button->IsFull());
  EXPECT_FLOAT_EQ(scene->hints.button->GetCharge(), 0.5f);
  EXPECT_TRUE(scene->hints.button->GetButton()->IsDisabled());
  // The log tells what the player comes back to.
  EXPECT_NE(Log().find("scene: location 'pond' loaded: 9 picture(s), 2 of 4 item(s) found"), std::string::npos)
      << Log();
}

// A later visit hides every found picture that its find took away, the
// quest entries' (to find first, among the others or last) as well as the
// ordinary ones'; a picture its entry leaves visible stays, as does one not
// found yet.
TEST_F(SceneTest, ALaterVisitHidesWhatEachKindOfFindTookAway) {
  WriteFile("levels/study.xml", R"xml(<Level><Common music=""/>
  <Pict name="study" pos="0,0">
    <Item name="back" pos="0,0" CanSelect="0"/>
    <Item name="pen" pos="10,10"/><Item name="map" pos="60,10"/><Item name="globe" pos="110,10"/>
    <Item name="drawer" pos="160,10"/><Item name="clock" pos="210,10"/><Item name="lamp" pos="260,10"/>
  </Pict>
  <List name="things" lineHeight="20" lineShiftY="26" lineShiftX="180" fontname="f" color="0,0,0,255" rect="0,600,100,20" numRows="3">
    <Item name="pen"/><Item name="map" QuestType="QUEST_BEFORE_ALL"/><Item name="globe" QuestType="QUEST"/>
    <Item name="drawer" QuestType="QUEST_AFTER_ALL"/><Item name="clock" LeaveVisiblePict="1"/><Item name="lamp"/>
  </List>
</Level>)xml");
  for (const char* name : {"pen", "map", "globe", "drawer", "clock", "lamp"}) shelf.Add(name, 40, 30);
  LocInfo_t& record = GetGameProgress().GetLocInfo("study");
  record.firstEntry = 0;
  record.listEntries.resize(6);
  for (int i = 0; i < 6; ++i) {
    record.listEntries[size_t(i)].entryIndex = i;
    record.listEntries[size_t(i)].instanceCount = 1;
    if (i < 5) record.listEntries[size_t(i)].foundInstances = {0};
  }
  auto scene = Load("study");
  const PictMix_t& set = *scene->pictures.mix;
  for (const char* name : {"pen", "map", "globe", "drawer"}) EXPECT_FALSE(set.FindPict(name)->visible) << name;
  for (const char* name : {"clock", "lamp", "back"}) EXPECT_TRUE(set.FindPict(name)->visible) << name;
  EXPECT_NE(Log().find("scene: location 'study' loaded: 7 picture(s), 5 of 6 item(s) found"), std::string::npos)
      << Log();
}

// Everything found, the location left before its way out was taken: the
// last list stays current, as it does in play, so its portals still answer.
TEST_F(SceneTest, ALaterVisitWithEveryListDoneKeepsTheLastListCurrent) {
  LocInfo_t& record = GetGameProgress().GetLocInfo("pond");
  record.firstEntry = 0;
  record.listEntries.resize(4);
  for (int i = 0; i < 4; ++i) {
    record.listEntries[size_t(i)].entryIndex = i;
    record.listEntries[size_t(i)].foundInstances = {0};
  }
  auto scene = Load();
  ASSERT_EQ(scene->items.lists.size(), 2u);
  EXPECT_EQ(scene->items.current, 1u);
  EXPECT_EQ(scene->items.Current(), scene->items.lists[1]);
  EXPECT_TRUE(scene->IsLastListDone());
  EXPECT_NE(Log().find("4 of 4 item(s) found"), std::string::npos) << Log();
}

// A kill after the last find was saved and before the win was: the next
// visit finds every list done and the location not won, and the win comes
// then, as it would have after the find. A won location stays as it is.
TEST_F(SceneTest, ALaterVisitWithEveryListDoneButNoWinWins) {
  for (const int state : {1, 0}) {
    SCOPED_TRACE(state);
    LocInfo_t& record = GetGameProgress().GetLocInfo("pond");
    record.firstEntry = 0;
    record.state = state;
    record.listEntries.resize(4);
    for (int i = 0; i < 4; ++i) {
      record.listEntries[size_t(i)].entryIndex = i;
      record.listEntries[size_t(i)].foundInstances = {0};
    }
    auto scene = Load();
    EXPECT_EQ(scene->win.completionPending, state == 0);
    EXPECT_EQ(Log().find("every list was done before this visit") != std::string::npos, state == 0) << Log();
  }
}

// The quay: a can and a hook lie about and give their tools; the can makes
// the dry plant flower, the hook fishes the letter out.
const char* const kQuayLevel = R"xml(<Level><Common music=""/>
  <Pict name="quay" pos="0,0">
    <Item name="back" pos="0,0" CanSelect="0"/>
    <Item name="plant" pos="10,10" ForTool="WateringCan"/>
    <Item name="flower" pos="10,10" vis="0" DependOn="plant" visibleTypeDepend="-1"/>
    <Item name="can" pos="100,10" Tool="WateringCan"/>
    <Item name="hook" pos="200,10" Tool="HookReachObject"/>
    <Item name="letter" pos="300,10" ForTool="HookReachObject"/>
  </Pict>
  <List name="things" lineHeight="20" lineShiftY="26" lineShiftX="180" fontname="f" color="0,0,0,255" rect="0,600,100,20" numRows="3">
    <Item name="can"/><Item name="hook"/><Item name="flower"/><Item name="letter"/>
  </List>
  <Tools>
    <Tool id="WateringCan" useForScreen="1" button="WateringCan;0,0,64,64;b/n;b/p;b/h"/>
    <Tool id="HookReachObject" useForScreen="1" button="HookReachObject;0,0,64,64;b/n;b/p;b/h"/>
  </Tools>
</Level>)xml";

// A later visit gives back the tools earned with the pictures found before,
// each as it was left: unused in the pane, or used with the scene change it
// made (the flower grown) still made and nothing more (the fished letter,
// found, stays out of sight). What a tool brought out is no free thing: the
// pane keeps showing its tools while the grown flower waits to be picked.
TEST_F(SceneTest, ALaterVisitGivesBackTheToolsEarnedBefore) {
  WriteFile("levels/quay.xml", kQuayLevel);
  for (const char* name : {"plant", "flower", "can", "hook", "letter"}) shelf.Add(name, 40, 30);
  struct Case {
    const char* what;
    std::vector<int32_t> found;  // entries of the list: can, hook, flower, letter
    std::vector<const char*> used;
    bool canInPane, hookInPane;  // held there, ready to be taken up
    bool plantShown, flowerShown, letterShown;
  } cases[] = {
      {"can and hook found", {0, 1}, {}, true, true, true, false, true},
      {"can used, its flower not yet found", {0}, {"WateringCan"}, false, false, false, true, true},
      {"can used and its flower found", {0, 2}, {"WateringCan"}, false, false, false, false, true},
      {"can used, its flower left unpicked, hook found", {0, 1}, {"WateringCan"}, false, true, false, true, true},
      {"hook used on the letter, found", {0, 1, 3}, {"HookReachObject"}, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetGameProgress().Reset();
    LocInfo_t& record = GetGameProgress().GetLocInfo("quay");
    record.firstEntry = 0;
    record.listEntries.resize(4);
    for (int32_t i = 0; i < 4; ++i) {
      record.listEntries[size_t(i)].entryIndex = i;
      record.listEntries[size_t(i)].instanceCount = 1;
    }
    for (int32_t entry : c.found) record.listEntries[size_t(entry)].foundInstances = {0};
    for (const char* tool : c.used) record.usedTools.push_back(ToolUse_t{tool, 1});
    auto scene = Load("quay");
    ASSERT_NE(scene->tools.pane, nullptr);
    const Tool_t* can = scene->tools.pane->FindTool("WateringCan");
    const Tool_t* hook = scene->tools.pane->FindTool("HookReachObject");
    const bool hookFound = std::count(c.found.begin(), c.found.end(), 1) > 0;
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can->present && can->button != nullptr, c.canInPane);
    EXPECT_EQ(hook != nullptr && hook->present && hook->button != nullptr, c.hookInPane);
    // A tool in the pane shows there: nothing free is left to find.
    for (const Tool_t* tool : {can, hook}) {
      if (tool && tool->button) {
        EXPECT_TRUE(tool->button->IsVisible()) << tool->id;
      }
    }
    if (!hookFound) {
      EXPECT_EQ(hook, nullptr);
    }
    EXPECT_EQ(scene->tools.pane->GetTools().size(), hookFound ? 2u : 1u);
    PictMix_t& set = *scene->pictures.mix;
    EXPECT_EQ(set.FindPict("plant")->visible, c.plantShown);
    EXPECT_EQ(set.FindPict("flower")->visible, c.flowerShown);
    EXPECT_EQ(set.FindPict("letter")->visible, c.letterShown);
    EXPECT_FALSE(set.FindPict("can")->visible);
    // Found pictures give nothing a second time.
    EXPECT_TRUE(set.FindPict("can")->tool.empty());
  }
}

TEST_F(SceneTest, HintChargeAtTheThresholdKeepsTheButtonUsable) {
  GetGameProgress().GetLocInfo("pond").hintCharge = 0.005f;
  auto scene = Load();
  ASSERT_NE(scene->hints.button, nullptr);
  EXPECT_TRUE(scene->hints.button->IsFull());
  EXPECT_FALSE(scene->hints.button->GetButton()->IsDisabled());
}

TEST_F(SceneTest, LevelsWithMissingParts) {
  WriteFile("levels/bare.xml", R"(<Level><Common/><Pict><Item name="back"/></Pict></Level>)");
  WriteFile("levels/broken.xml", R"(<Level><Pict><Item name="back"/></Pict></Level>)");
  auto bare = Load("bare");
  EXPECT_FALSE(bare->IsUnplayable());
  ASSERT_EQ(bare->items.lists.size(), 1u);
  EXPECT_TRUE(bare->items.lists[0]->items.empty());
  EXPECT_NE(bare->tutorial.tutor, nullptr);
  EXPECT_NE(bare->screens.set, nullptr);
  EXPECT_NE(bare->tools.pane, nullptr);
  auto broken = Load("broken");
  EXPECT_NE(Log().find("levels/broken.xml cannot be read or has no Common element"), std::string::npos);
  EXPECT_TRUE(broken->IsUnplayable());
  EXPECT_EQ(broken->pictures.mix, nullptr);
  ASSERT_EQ(broken->items.lists.size(), 1u);
  EXPECT_NE(broken->tutorial.tutor, nullptr);
  EXPECT_NE(broken->screens.set, nullptr);
  EXPECT_NE(broken->tools.pane, nullptr);
  EXPECT_EQ(broken->sounds.named.size(), 13u);
  auto missing = Load("nowhere");
  EXPECT_TRUE(missing->IsUnplayable());
  EXPECT_EQ(missing->items.lists.size(), 1u);
}

TEST_F(SceneTest, DestroyingTheSceneSavesTheProgress) {
  CreatePlayerProfiles(Config());
  GetPlayerProfiles()->CreateNewUser("Ann");
  auto scene = Load();
  GetGameProgress().GetLocInfo("pond").removedPictures = {3, 4};
  scene.reset();
  TPrefs file(false, Config());
  const int size = file.GetData("LocInfoPass", nullptr, 0, 0);
  ASSERT_GT(size, 0);
  std::string bytes(size_t(size), '\0');
  ASSERT_EQ(file.GetData("LocInfoPass", bytes.data(), size, 0), 0);
  GameProgress_t read;
  ASSERT_TRUE(DecodeLocInfoPass(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), read));
  EXPECT_EQ(read.GetLocInfo("pond").removedPictures, (std::vector<int32_t>{3, 4}));
}

}  // namespace
