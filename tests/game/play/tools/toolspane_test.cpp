// The tool pane: which tools a load creates, their buttons, picking up and
// putting back, the two layouts, saving and restoring through the location
// record and the carried-tools check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/button.h"
#include "tests/game/play/tools/tooltesting.h"

namespace {

// Buttons 40 x 40 in a pane 100 x 400 at (900, 0), cells 50 x 50, flow.
constexpr const char* kTools = R"(<Tools>
  <Tool id='Can' autocreate='true' useForScreen='1' button='Can;0,0,40,40;;;'/>
  <Tool id='Hook' useForScreen='1' button='Hook;0,0,40,40;;;'/>
  <Tool id='Net' useForScreen='1' insteadOfId='Hook' button='Net;0,0,40,40;;;'/>
  <Tool id='Lamp' IgnoreSetVisibleForToolsCommand='true' useForScreen='1' button='Lamp;0,0,40,40;;;'/>
  <Tool id='DoorKey' useForScreen='1' button='DoorKey;0,0,40,40;;;'/>
  <Tool id='Pin' useForScreen='1' TestPresence='true' autocreate='true' button='Pin;0,0,40,40;;;'/>
</Tools>)";

// Clears the carried-tools list of the shared game progress before and after each test, so one
// test's carried tools never reach the next. element holds the kTools definitions parsed in SetUp.
class ToolsPaneTest : public ToolPictTest {
 protected:
  void SetUp() override {
    ToolPictTest::SetUp();
    GetGameProgress().carriedTools.clear();
    element = Element(kTools);
  }
  void TearDown() override {
    GetGameProgress().carriedTools.clear();
    ToolPictTest::TearDown();
  }
  // Loads the pane into 900,0,100,400 with the given cell places, tool definitions and location
  // record, and makes it visible. A hidden pane ignores presses, as
  // PressingButtonsPicksUpSwapsAndPutsBack checks.
  std::unique_ptr<ToolsPane_t> Pane(const char* places = "50,50", LocInfo_t* record = nullptr,
                                    const TiXmlElement* tools = nullptr) {
    auto pane = std::make_unique<ToolsPane_t>(nullptr, nullptr);
    EXPECT_TRUE(pane->Load("-;900,0,100,400;0.5", places, tools, record, picts));
    pane->SetVisible(true);
    return pane;
  }
  // Ids in the pane's tool order, duplicates included.
  static std::vector<std::string> Ids(const ToolsPane_t& pane) {
    std::vector<std::string> ids;
    for (const Tool_t* tool : pane.GetTools()) ids.push_back(tool->id);
    return ids;
  }
  static bool Press(ToolsPane_t& pane, int32_t x, int32_t y) {
    return pane.OnMouseDown(TVec2(static_cast<float>(x), static_cast<float>(y)));
  }
  // Gives an empty rect when the tool or its button is missing, so a layout check fails rather
  // than dereferencing null.
  static TPixelRect RectOf(const ToolsPane_t& pane, const std::string& id) {
    const Tool_t* tool = pane.FindTool(id);
    return tool && tool->button ? tool->button->GetRect() : TPixelRect();
  }

  TiXmlElement element{"none"};
};

// A load without an id creates only the autocreate tools, in definition order. LoadTools with an
// id appends that tool even if an instance already exists (a second Can). An unknown id, or null
// definitions, returns false and adds nothing.
TEST_F(ToolsPaneTest, LoadingWithoutAnIdCreatesTheAutocreateToolsAndWithAnIdOnlyThatOne) {
  auto pane = Pane("50,50", nullptr, &element);
  EXPECT_EQ(Ids(*pane), (std::vector<std::string>{"Can", "Pin"}));
  EXPECT_TRUE(pane->LoadTools("Can", &element, nullptr, picts));  // an autocreate tool again
  EXPECT_TRUE(pane->LoadTools("Hook", &element, nullptr, picts));
  EXPECT_FALSE(pane->LoadTools("Nothing", &element, nullptr, picts));
  EXPECT_FALSE(pane->LoadTools("Hook", nullptr, nullptr, picts));
  EXPECT_EQ(Ids(*pane), (std::vector<std::string>{"Can", "Pin", "Can", "Hook"}));
  const Tool_t* hook = pane->FindTool("Hook");
  ASSERT_NE(hook->button, nullptr);
  EXPECT_EQ(std::string(hook->button->GetName().CStr()), "Hook");
  EXPECT_FALSE(hook->button->IsDisabled());
}

TEST_F(ToolsPaneTest, ToolsLoadedWhileHiddenGetHiddenButtonsUnlessTheyIgnoreTheCommand) {
  auto pane = Pane("50,50", nullptr, &element);
  std::vector<Tool_t*> shown;
  // Hiding reports no tools shown and hides the existing buttons.
  pane->SetToolsVisible(false, &shown);
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(pane->FindTool("Can")->button->IsVisible());
  struct Case {
    const char* id;
    bool visible;
  } cases[] = {{"Hook", false}, {"Lamp", true}, {"Can", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(pane->LoadTools(c.id, &element, nullptr, picts));
    EXPECT_EQ(pane->GetTools().back()->button->IsVisible(), c.visible) << c.id;
  }
  pane->SetToolsVisible(true, &shown);
  EXPECT_EQ(shown.size(), 4u);  // every present tool with a button but the lamp
}

TEST_F(ToolsPaneTest, ANewToolTakesThePlaceOfTheOneItReplaces) {
  auto pane = Pane();
  ASSERT_TRUE(pane->LoadTools("Hook", &element, nullptr, picts));
  // Net's insteadOfId names Hook, so loading Net takes Hook out: Hook is no longer present and its
  // button is gone, leaving one button in the pane.
  ASSERT_TRUE(pane->LoadTools("Net", &element, nullptr, picts));
  const Tool_t* hook = pane->FindTool("Hook");
  EXPECT_FALSE(hook->present);
  EXPECT_EQ(hook->button, nullptr);
  EXPECT_EQ(pane->GetButtons().size(), 1u);

  // A tool that cannot be removed comes back instead.
  TiXmlElement sticky = Element(
      "<Tools><Tool id='Hook' CanBeRemovedFromToolsPane='false' button='Hook;0,0,40,40;;;'/>"
      "<Tool id='Net' insteadOfId='Hook' button='Net;0,0,40,40;;;'/></Tools>");
  auto other = Pane();
  // With CanBeRemovedFromToolsPane false, Hook survives the replacement, present and with a
  // visible button.
  ASSERT_TRUE(other->LoadTools("Hook", &sticky, nullptr, picts));
  ASSERT_TRUE(other->LoadTools("Net", &sticky, nullptr, picts));
  EXPECT_TRUE(other->FindTool("Hook")->present);
  EXPECT_TRUE(other->FindTool("Hook")->button->IsVisible());
}

TEST_F(ToolsPaneTest, PressingButtonsPicksUpSwapsAndPutsBack) {
  auto pane = Pane("50,50", nullptr, &element);
  ASSERT_TRUE(pane->LoadTools("Hook", &element, nullptr, picts));
  Tool_t* can = pane->FindTool("Can");
  Tool_t* hook = pane->FindTool("Hook");
  const TPixelRect canRect = can->button->GetRect(), hookRect = hook->button->GetRect();

  // A press inside a button picks its tool up. The held tool's button hides, leaving an empty
  // place in the pane.
  EXPECT_TRUE(Press(*pane, canRect.left + 5, canRect.top + 5));
  EXPECT_EQ(pane->GetSelectedTool(), can);
  EXPECT_FALSE(can->button->IsVisible());

  // Pressing another button while holding a tool swaps them: the held tool's button shows again
  // and the new one hides.
  EXPECT_TRUE(Press(*pane, hookRect.left + 5, hookRect.top + 5));  // swap
  EXPECT_EQ(pane->GetSelectedTool(), hook);
  EXPECT_TRUE(can->button->IsVisible());
  EXPECT_FALSE(hook->button->IsVisible());

  // The held tool's own (hidden) place takes no press: the tool goes back.
  EXPECT_TRUE(Press(*pane, hookRect.left + 5, hookRect.top + 5));
  EXPECT_EQ(pane->GetSelectedTool(), nullptr);
  EXPECT_TRUE(hook->button->IsVisible());

  // (100,100) lies far left of the pane, which starts at x 900.
  EXPECT_FALSE(Press(*pane, 100, 100));  // outside the pane
  // A hidden pane takes no press, even on a button's rect, and selects nothing.
  pane->SetVisible(false);
  EXPECT_FALSE(Press(*pane, canRect.left + 5, canRect.top + 5));
  EXPECT_EQ(pane->GetSelectedTool(), nullptr);

  // Showing the pane's tools leaves the held tool's button hidden.
  pane->SetVisible(true);
  ASSERT_TRUE(Press(*pane, canRect.left + 5, canRect.top + 5));
  // Hiding and then showing the tools must not reveal the held tool's button. Deselect returns
  // true because a tool was held.
  pane->SetToolsVisible(false, nullptr);
  pane->SetToolsVisible(true, nullptr);
  EXPECT_FALSE(can->button->IsVisible());
  EXPECT_TRUE(hook->button->IsVisible());
  ASSERT_TRUE(pane->Deselect(true));

  // A used-up held tool is dropped: its button goes.
  ASSERT_TRUE(Press(*pane, canRect.left + 5, canRect.top + 5));
  // The held tool is marked as no longer present. DropUsedTool then clears the selection and
  // deletes its button, so nothing is left to deselect.
  can->present = false;
  pane->DropUsedTool();
  EXPECT_EQ(pane->GetSelectedTool(), nullptr);
  EXPECT_EQ(can->button, nullptr);
  EXPECT_FALSE(pane->Deselect(true));
}

TEST_F(ToolsPaneTest, FlowAndGridLayouts) {
  TiXmlElement wide = Element(
      "<Tools><Tool id='A' autocreate='true' button='A;0,0,40,40;;;'/>"
      "<Tool id='B' autocreate='true' button='B;0,0,80,40;;;'/>"
      "<Tool id='C' autocreate='true' button='C;0,0,40,40;;;'/>"
      "<Tool id='D' autocreate='true' button='D;0,0,40,40;;;'/></Tools>");
  // A pane at (100,10), 400 tall and of the given width. Layout is read from the rects without
  // making the pane visible.
  auto load = [&](const char* places, int32_t width) {
    auto pane = std::make_unique<ToolsPane_t>(nullptr, nullptr);
    pane->Load("-;100,10," + std::to_string(width) + ",400;0.5", places, &wide, nullptr, picts);
    return pane;
  };
  // Flow, 300 wide: B is 30 px wider than its cell and pushes C and D right by 30.
  auto flow = load("50,50", 300);
  EXPECT_EQ(RectOf(*flow, "A"), TPixelRect(100, 10, 140, 50));
  EXPECT_EQ(RectOf(*flow, "B"), TPixelRect(150, 10, 230, 50));
  EXPECT_EQ(RectOf(*flow, "C"), TPixelRect(230, 10, 270, 50));
  EXPECT_EQ(RectOf(*flow, "D"), TPixelRect(280, 10, 320, 50));
  // 200 wide: the row is full after B, so C opens the next row.
  auto narrow = load("50,50", 200);
  EXPECT_EQ(RectOf(*narrow, "C"), TPixelRect(100, 60, 140, 100));
  // Grid, 100 wide: two columns, each button centred in its cell.
  auto grid = load("50,50;1", 100);
  // Grid cells are 50 x 50 from (100,10). A 40-wide button is centred to 105..145 and 15..55. B,
  // 80 wide, centred in the cell 150..200, overhangs it to 135..215.
  EXPECT_EQ(RectOf(*grid, "A"), TPixelRect(105, 15, 145, 55));
  EXPECT_EQ(RectOf(*grid, "B"), TPixelRect(135, 15, 215, 55));
  // With two columns, C and D open the second row at y 60, so they are centred at y 65.
  EXPECT_EQ(RectOf(*grid, "C"), TPixelRect(105, 65, 145, 105));
  EXPECT_EQ(RectOf(*grid, "D"), TPixelRect(155, 65, 195, 105));
}

TEST_F(ToolsPaneTest, ARevisitRestoresBothTargetsOfAUsedToolWithoutItsButton) {
  PictSmall_t* lockA = Pict("lockA", "ForTool='DoorKey'", 0, 0);
  PictSmall_t* lockB = Pict("lockB", "ForTool='DoorKey'", 100, 0);
  PictSmall_t* open = Pict("open", "DependOn='lockA' visibleTypeDepend='-1' vis='0'", 50, 50);
  PictSmall_t* glint = Pict("glint", "DependOn='lockA' visibleTypeDepend='-1' vis='0' HideAfterEndEffect_IfTakingPartEffectOnly='1'", 60, 60);
  auto played = Pane();
  ASSERT_TRUE(played->LoadTools("DoorKey", &element, nullptr, picts));
  Tool_t* key = played->FindTool("DoorKey");
  key->infoShown = true;
  // lockB, the first target, returns false, and lockA settles the key. infoShown is set so that
  // the record must carry it.
  EXPECT_FALSE(key->ApplyTo(lockB, true));
  EXPECT_TRUE(key->ApplyTo(lockA, true));
  LocInfo_t record;
  // Saving the same used tool twice keeps one usedTools entry, with the tool's first screen, and
  // one toolInfo entry.
  played->SaveState(record, nullptr, true);
  played->SaveState(record, nullptr, true);  // saving twice adds nothing
  ASSERT_EQ(record.usedTools.size(), 1u);
  EXPECT_STREQ(record.usedTools[0].toolId.CStr(), "DoorKey");
  EXPECT_EQ(record.usedTools[0].screenId, 1);
  ASSERT_EQ(record.toolInfo.size(), 1u);

  // The scene as loaded again.
  for (PictSmall_t* p : {lockA, lockB}) {
    p->visible = p->canSelect = true;
    p->forTool = "DoorKey";
  }
  for (PictSmall_t* p : {open, glint}) {
    p->visible = false;
    p->dependOn = "lockA";
  }
  auto again = Pane();
  // Loading the tool with the record replays its use. Both locks are hidden and "open" shows and
  // is detached. "glint", flagged to hide after its effect, stays hidden because no effect runs.
  // The restored tool has no button and keeps its used-up and info-shown state.
  ASSERT_TRUE(again->LoadTools("DoorKey", &element, &record, picts));
  const Tool_t* restored = again->FindTool("DoorKey");
  EXPECT_FALSE(lockA->visible);
  EXPECT_FALSE(lockB->visible);
  EXPECT_TRUE(open->visible);
  EXPECT_TRUE(open->dependOn.empty());
  EXPECT_FALSE(glint->visible);  // settled without its effect
  EXPECT_EQ(restored->button, nullptr);
  EXPECT_TRUE(restored->usedUp);
  EXPECT_TRUE(restored->infoShown);
}

// The pane keeps the order of its buttons in the record's tool info and
// puts them back in it; a record from before that (only the tools whose
// info was shown) keeps the order the tools came in.
TEST_F(ToolsPaneTest, TheOrderOfTheButtonsIsKeptAndRecordsWithoutOneStillLoad) {
  TiXmlElement three = Element(
      "<Tools><Tool id='A' autocreate='true' useForScreen='1' button='A;0,0,40,40;;;'/>"
      "<Tool id='B' autocreate='true' useForScreen='1' button='B;0,0,40,40;;;'/>"
      "<Tool id='C' autocreate='true' useForScreen='1' button='C;0,0,40,40;;;'/></Tools>");
  // Turns the button order into a string of tool ids by finding the tool that owns each button.
  auto order = [](const ToolsPane_t& pane) {
    std::string ids;
    for (const Button_t* button : pane.GetButtons())
      for (const Tool_t* tool : pane.GetTools())
        if (tool->button == button) ids += tool->id;
    return ids;
  };
  struct Case {
    const char* what;
    std::vector<ToolInfo_t> saved;
    const char* order;
    const char* infoShown;  // ids whose info was shown
  } cases[] = {
      {"kept order, A's info shown", {{"C", 2}, {"A", 3}, {"B", 2}}, "CAB", "A"},
      {"kept order naming a tool the pane lacks", {{"X", 2}, {"B", 2}}, "BAC", ""},
      {"an older record: info flags only", {{"C", 1}}, "ABC", "C"},
      {"nothing kept", {}, "ABC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocInfo_t record;
    record.toolInfo = c.saved;
    // Loading with the record restores the info flags, and RestoreOrder then moves the buttons
    // separately.
    auto pane = Pane("50,50", &record, &three);
    pane->RestoreOrder(record);
    EXPECT_EQ(order(*pane), c.order);
    std::string shown;
    for (const Tool_t* tool : pane->GetTools())
      if (tool->infoShown) shown += tool->id;
    EXPECT_EQ(shown, c.infoShown);
    // Saved again, the record holds the order the pane shows.
    LocInfo_t again;
    // SaveState writes the current button order back to a fresh record, so a second load must show
    // the same order.
    pane->SaveState(again, nullptr, true);
    auto reloaded = Pane("50,50", &again, &three);
    reloaded->RestoreOrder(again);
    EXPECT_EQ(order(*reloaded), c.order);
  }
}

TEST_F(ToolsPaneTest, CarriedToolsArePresentHiddenOrGone) {
  struct Case {
    const char* what;
    bool carried;
    int32_t flag;
    bool present, hasButton, visible;
  } cases[] = {
      {"not carried", false, 0, false, false, false},
      {"carried, not active", true, 0, true, true, false},
      {"carried and active", true, 1, true, true, true},
  };
  // Pin has TestPresence. CheckPresence removes it when it is not carried. When carried, it stays,
  // with its button hidden for flag 0 and visible for flag 1.
  for (const Case& c : cases) {
    GetGameProgress().carriedTools.clear();
    if (c.carried) GetGameProgress().UpdateToolList(TSharedString("Pin"), c.flag);
    auto pane = Pane("50,50", nullptr, &element);
    pane->CheckPresence();
    const Tool_t* pin = pane->FindTool("Pin");
    EXPECT_EQ(pin->present, c.present) << c.what;
    EXPECT_EQ(pin->button != nullptr, c.hasButton) << c.what;
    if (pin->button) { EXPECT_EQ(pin->button->IsVisible(), c.visible) << c.what; }
  }
  // Saving records whether the player carries it in hand.
  GetGameProgress().carriedTools.clear();
  GetGameProgress().UpdateToolList(TSharedString("Pin"), 1);
  auto pane = Pane("50,50", nullptr, &element);
  LocInfo_t record;
  // Passing Pin as the held tool records flag 1. With nothing held and its button hidden, the
  // second save records 0.
  pane->SaveState(record, pane->FindTool("Pin"), true);
  int32_t flag = -1;
  ASSERT_TRUE(GetGameProgress().FindToolPair(TSharedString("Pin"), flag));
  EXPECT_EQ(flag, 1);
  pane->FindTool("Pin")->button->SetVisible(false);
  pane->SaveState(record, nullptr, true);
  ASSERT_TRUE(GetGameProgress().FindToolPair(TSharedString("Pin"), flag));
  EXPECT_EQ(flag, 0);
}

TEST_F(ToolsPaneTest, ScreenQueries) {
  auto pane = Pane("50,50", nullptr, &element);
  // Can and Pin use screen 1 and no tool uses screen 2.
  EXPECT_TRUE(pane->HasToolForScreen(1, true));
  EXPECT_FALSE(pane->HasToolForScreen(2, false));
  EXPECT_TRUE(pane->HasShownToolForScreen(1));
  EXPECT_FALSE(pane->HasHeldToolForScreen(1, ""));
  const TPixelRect can = RectOf(*pane, "Can");
  // After Can is picked up, the held-tool query matches only its id. HasTool with true also
  // requires a visible button.
  ASSERT_TRUE(Press(*pane, can.left + 1, can.top + 1));
  EXPECT_TRUE(pane->HasHeldToolForScreen(1, "Can"));
  EXPECT_FALSE(pane->HasHeldToolForScreen(1, "Pin"));
  EXPECT_TRUE(pane->HasTool("Can", false));
  EXPECT_FALSE(pane->HasTool("Can", true));  // in hand, its button hidden
}

TEST_F(ToolsPaneTest, ANewToolFliesToItsButtonWhichShowsWhenTheFlightEnds) {
  // The appearance effect is a single move at speed 4000, and "spark", a 20 x 20 picture, is the
  // image that flies from (100,100).
  SetEffects("<EffAppear><move t1='0' speed='4000'/></EffAppear>");
  Add("spark", 20, 20);
  TiXmlElement flying = Element(
      "<Tools AppearanceEffect='EffAppear'><Tool id='Can' button='Can;0,0,40,40;;;'>"
      "<PictForAppearanceEffect name='spark' pos='100,100'/></Tool></Tools>");
  auto pane = Pane();
  ASSERT_TRUE(pane->LoadTools("Can", &flying, nullptr, picts));
  Tool_t* can = pane->FindTool("Can");
  ASSERT_NE(can->appearancePicture, nullptr);
  // The command named after the tool starts its flight and keeps its button hidden. An id with no
  // tool returns false.
  EXPECT_TRUE(pane->OnCommand("Can"));
  EXPECT_TRUE(pane->IsAnyToolAppearing());
  EXPECT_FALSE(can->button->IsVisible());
  EXPECT_FALSE(pane->OnCommand("Nothing"));
  // At most 100 steps of 0.05 s (5 s), so the test ends even if the flight never does.
  for (int i = 0; i < 100 && pane->IsAnyToolAppearing(); ++i) pane->Update(0.05f);
  EXPECT_FALSE(pane->IsAnyToolAppearing());
  EXPECT_TRUE(can->button->IsVisible());
}

}  // namespace
