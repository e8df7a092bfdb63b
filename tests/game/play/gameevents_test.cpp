// Game events: how a tutorial step names what it waits for, and the rule by
// which a step takes an event.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "game/play/gameevents.h"
#include "game/play/gametutor.h"

namespace {

TutorTrigger_t Parse(const std::string& attributes) {
  TiXmlDocument doc;
  doc.Parse(("<item " + attributes + "/>").c_str());
  TutorTrigger_t trigger;
  trigger.Load(*doc.RootElement());
  return trigger;
}

TEST(GameEvents, TriggerParsing) {
  struct Case {
    const char* attributes;
    const char* name;
    const char* value;
    int32_t number;
  };
  const Case cases[] = {
      {R"(nameAfterClickOnPict="apple")", "nameAfterClickOnPict", "apple", -1},
      {R"(OnOpenedHotSpotScreen="3")", "OnOpenedHotSpotScreen", "", 3},
      // The second pass replaces the name; the first pass's value stays.
      {R"(nameAfterClickOnPict="list2" OnChangeItemsList="x")", "OnChangeItemsList", "x", -1},
      {R"(OnAllItemsFound="1" OnItemsFoundCount="4")", "OnItemsFoundCount", "", 4},
      // A number that does not parse counts as absent.
      {R"(OnOpenedHotSpotScreen="many" OnUseTool="key")", "OnUseTool", "key", -1},
      // The first attribute of a pass wins, in the pass's order, not the file's.
      {R"(OnLevelEnd="1" nameAfterClickOnPict="cup")", "nameAfterClickOnPict", "cup", -1},
      // "Screen" only fills a number still unset.
      {R"(nameAfterClickOnPict="cup" Screen="2")", "nameAfterClickOnPict", "cup", 2},
      {R"(OnAllItemsFoundInHotSpot="3" Screen="2")", "OnAllItemsFoundInHotSpot", "", 3},
      {R"(closeAfterClickOnPict="cup")", "", "", -1},
  };
  for (const Case& c : cases) {
    const TutorTrigger_t t = Parse(c.attributes);
    EXPECT_EQ(t.name, c.name) << c.attributes;
    EXPECT_EQ(t.value, c.value) << c.attributes;
    EXPECT_EQ(t.number, c.number) << c.attributes;
  }
}

TEST(GameEvents, MatchingAndToolMode) {
  struct Case {
    const char* attributes;
    GameEvent_t event;
    bool matches;
  };
  const Case cases[] = {
      {R"(OnOpenedHotSpotScreen="3")", {"OnOpenedHotSpotScreen", "", 3}, true},
      {R"(OnOpenedHotSpotScreen="3")", {"OnOpenedHotSpotScreen", "", 4}, false},
      {R"(nameAfterClickOnPict="cup")", {"nameAfterClickOnPict", "cup", -2}, true},
      {R"(nameAfterClickOnPict="cup")", {"nameAfterClickOnPict", "", -1}, true},  // number -1 equals the unset one
      {R"(nameAfterClickOnPict="cup")", {"nameAfterClickOnPict", "Cup", -2}, false},
      {R"(nameAfterClickOnPict="cup")", {"OnUseTool", "cup", -2}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.attributes).Matches(c.event), c.matches) << c.attributes;
  EXPECT_EQ(ToolModeOf(false, false), 0);
  EXPECT_EQ(ToolModeOf(true, false), 1);
  EXPECT_EQ(ToolModeOf(true, true), 2);
  EXPECT_EQ(ToolModeOf(false, true), 2);
}

class TutorTest : public ::testing::Test {
 protected:
  GameTutor_t& Make(const std::string& steps) {
    doc.Parse(("<GameTutor>" + steps + "</GameTutor>").c_str());
    tutor = std::make_unique<GameTutor_t>(nullptr, doc.RootElement(), nullptr, "pond", nullptr);
    return *tutor;
  }
  TiXmlDocument doc;
  std::unique_ptr<GameTutor_t> tutor;
};

TEST_F(TutorTest, DeliveryRule) {
  GameTutor_t& t = Make(R"(<item id="a" nameAfterClickOnPict="cup"><text name="t"/></item>
                           <item id="b" OnOpenedHotSpotScreen="2" NeedHasScreenTool="1"><text name="t"/></item>
                           <item id="c" OnOpenedHotSpotScreen="2" DelIfFoundToolForScreen="1"><text name="t"/></item>
                           <item id="d" OnOpenedHotSpotScreen="2"><text name="t"/></item>
                           <item id="e" OnLevelEnd="1"><text name="t"/></item>)");
  // An event with no value and no number fires nothing but sets the tool mode.
  EXPECT_FALSE(t.OnGameEvent("nameAfterClickOnPict", "", -2, true, false));
  EXPECT_EQ(t.GetToolMode(), 1);
  // Not taken, and more than one step open: false.
  EXPECT_FALSE(t.OnGameEvent("nameAfterClickOnPict", "plate", -2, false, false));
  EXPECT_TRUE(t.OnGameEvent("nameAfterClickOnPict", "cup", -2, false, false));
  EXPECT_EQ(t.GetCurrentStep(), 0);
  // Tool in hand: "b" needs mode 1 and is passed over, "c" is dropped, "d" fires and waits behind "a".
  EXPECT_TRUE(t.OnGameEvent("OnOpenedHotSpotScreen", "", 2, true, true));
  EXPECT_FALSE(t.GetSteps()[1].done);
  EXPECT_TRUE(t.GetSteps()[2].done);
  EXPECT_TRUE(t.GetSteps()[2].trigger.name.empty());
  // "a" leaves the panel; the next update shows "d" after it.
  EXPECT_EQ(t.GetCurrentStep(), -1);
  t.Update(0.1f);
  EXPECT_EQ(t.GetCurrentStep(), 3);
  EXPECT_TRUE(t.GetSteps()[0].done);
  t.FinishCurrentStep();
  // The level end clears its step's trigger at once.
  EXPECT_TRUE(t.OnGameEvent("OnLevelEnd", "", 1, false, false));
  EXPECT_TRUE(t.GetSteps()[4].trigger.name.empty());
  EXPECT_EQ(t.GetSteps()[4].trigger.firedName, "OnLevelEnd");
}

TEST_F(TutorTest, OneStepLeftTakesAnyClickAndNoElementTakesNothing) {
  GameTutor_t& t = Make(R"(<item nameAfterClickOnPict="cup"/><item OnUseTool="key"/>)");
  EXPECT_FALSE(t.OnGameEvent("nameAfterClickOnPict", "plate", -2, false, false));
  t.GetSteps()[1].done = true;
  EXPECT_TRUE(t.OnGameEvent("nameAfterClickOnPict", "plate", -2, false, false));
  EXPECT_FALSE(t.OnGameEvent("OnUseTool", "spoon", -2, false, false));

  GameTutor_t none(nullptr, nullptr, nullptr, "pond");
  EXPECT_FALSE(none.HasStepWindow());
  EXPECT_FALSE(none.OnGameEvent("nameAfterClickOnPict", "cup", -2, false, false));
  EXPECT_FALSE(none.OnAllItemsFound());
}

TEST_F(TutorTest, AllItemsFoundFinishesReminders) {
  GameTutor_t& t = Make(R"(<item OnAllItemsFound="1"/><item lullTimeToShow="5000" nameAfterClickOnPict="x"/>)");
  EXPECT_TRUE(t.OnAllItemsFound());
  EXPECT_TRUE(t.GetSteps()[1].done);
  t.GetSteps()[0].done = true;
  EXPECT_FALSE(t.OnAllItemsFound());
}

}  // namespace
