/*
 * Tests for the mini-game map menu, which builds its buttons and their script paths from
 * main.xml's MapMgMenu element. Each case sets the MGDirectAccess attribute, opens the menu in a
 * modal window named "Map", and reads which buttons are enabled or checked. Without direct access
 * a button is enabled only for a mini-game named in the game progress. Choosing a button and
 * calling ProcessOkButt prepares the shadow transition to that button's script.
 */
#include "game/menus/mapmenu.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "game/story/shadow.h"
#include "game/ui/button.h"
#include "game/util/scriptglobals.h"
#include "tests/game/menus/menufixture.h"

namespace {

class MapMenuTest : public PlayerMenuTest {
 protected:
  void SetUp() override {
    // The base setup loads the data fixtures; the menu fixtures are registered next, and main.xml
    // is reloaded so its map element is read with them in place.
    PlayerMenuTest::SetUp();
    RegisterFolderFiles(std::string(QX_TEST_DATA_DIR) + "/game/fixtures/menus", "");
    LoadMainXml(true);
  }
  TMapMGMenu* Open(int directAccess) {
    // Written before the menu is built and initialised, so the new menu sees this setting.
    GetMainXml().RootElement()->FirstChildElement("Common")->SetAttribute("MGDirectAccess", directAccess);
    TModalWindow* modal = PushModal("Map", 800, 600);
    auto* menu = new TMapMGMenu;
    modal->AddChild(menu, true);
    menu->Init(MapStyle{{"w", 800.0}, {"h", 600.0}});
    return menu;
  }
  std::vector<bool> Enabled(const TMapMGMenu* menu) const {
    std::vector<bool> out;
    // Buttons are reported in menu order, which matches the order of GetPaths.
    for (const auto& b : menu->GetButtons()) out.push_back(!b->IsDisabled());
    return out;
  }
  std::vector<bool> Checked(const TMapMGMenu* menu) const {
    std::vector<bool> out;
    for (const auto& b : menu->GetButtons()) out.push_back(b->IsChecked());
    return out;
  }
  void Press(TMapMGMenu* menu, const char* name) {
    TMessage m(kButtonPress, name);
    EXPECT_FALSE(menu->OnMessage(&m));  // the script sees every message too
  }
};

TEST_F(MapMenuTest, OnlyTheReachedMiniGamesAreOffered) {
  // "mg02" enables two buttons because two buttons share that name; "other" matches none. With
  // direct access every button is enabled, even with nothing reached.
  const struct {
    int direct;
    std::vector<const char*> reached;
    std::vector<bool> enabled;
  } cases[] = {
      {0, {}, {false, false, false}},
      {0, {"mg02"}, {false, true, true}},
      {0, {"mg01", "other"}, {true, false, false}},
      {1, {}, {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direct);
    GetGameProgress().Reset();
    for (const char* name : c.reached) GetGameProgress().miniGameNames.push_back(name);
    TMapMGMenu* menu = Open(c.direct);
    EXPECT_EQ(Enabled(menu), c.enabled);
    EXPECT_EQ(menu->GetPaths(), (std::vector<TSharedString>{"scripts/mg01.lua", "scripts/mg02.lua", "scripts/mg02b.lua"}));
    manager.PopModal();
    Settle();
  }
}

TEST_F(MapMenuTest, TheChosenMiniGameStartsThroughTheTransition) {
  TMapMGMenu* menu = Open(1);
  // With no button chosen, ProcessOkButt does nothing and returns 0.
  EXPECT_EQ(menu->ProcessOkButt(), 0);
  // Cleared so that the check after ProcessOkButt shows the call set it.
  SetNeedGoFromGame2Map(false);
  Press(menu, "mg01");
  EXPECT_EQ(Checked(menu), (std::vector<bool>{true, false, false}));
  Press(menu, "ok");  // not one of the menu's buttons: the choice stays
  EXPECT_EQ(Checked(menu), (std::vector<bool>{true, false, false}));
  Press(menu, "mg02");  // two buttons of one name are chosen together; the first one counts
  EXPECT_EQ(Checked(menu), (std::vector<bool>{false, true, true}));
  // The first of the two "mg02" buttons decides the script, and the pop name is the modal window's
  // name "Map".
  EXPECT_EQ(menu->ProcessOkButt(), 1);
  EXPECT_EQ(TShadow::NextScript, "scripts/mg02.lua");
  EXPECT_EQ(TShadow::PopName, "Map");
  EXPECT_TRUE(GetNeedGoFromGame2Map());
  // A second call gives the same result, so the choice is not used up.
  EXPECT_EQ(menu->ProcessOkButt(), 1);
  EXPECT_EQ(TShadow::NextScript, "scripts/mg02.lua");
  // A click on a button checks it through the message it sends.
  Click(10, 10);
  Settle();
  EXPECT_EQ(Checked(menu), (std::vector<bool>{true, false, false}));

  // ProcessOkButt is bound as a script global to this menu while it is open, and unbound once its
  // modal pops.
  EXPECT_TRUE(IsScriptGlobalBoundTo("ProcessOkButt", menu));
  manager.PopModal();
  Settle();
  EXPECT_FALSE(IsScriptGlobalBoundTo("ProcessOkButt", menu));
}

TEST_F(MapMenuTest, WithoutItsElementTheMenuIsEmpty) {
  // With the MapMgMenu element removed, the menu has no buttons and ProcessOkButt returns 0.
  GetMainXml().RootElement()->RemoveChild(GetMainXml().RootElement()->FirstChildElement("MapMgMenu"));
  TMapMGMenu* menu = Open(1);
  EXPECT_TRUE(menu->GetButtons().empty());
  EXPECT_EQ(menu->ProcessOkButt(), 0);
}

}  // namespace
