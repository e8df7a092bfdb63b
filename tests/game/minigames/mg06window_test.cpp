#include <gtest/gtest.h>

#include <string>

#include "game/minigames/mg06window.h"
#include "game/particles/mpemitter.h"
#include "game/particles/mpmanager.h"
#include "game/particles/particlessystem.h"
#include "game/play/pictmix.h"
#include "game/pictures/pictsmall.h"
#include "game/ui/animhintobj.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

// Table t of the level: a background, a final picture and one place per
// group at x = 100 + 200 g, each alternative an 80 x 80 picture.
struct TableSpec {
  std::vector<std::string> groups;  // per group: the items as "name:flags", flags v valid, s shown
};

std::string TableXml(int t, const TableSpec& spec, bool withFinal = true) {
  const std::string p = "t" + std::to_string(t) + "/";
  std::string pict = "<Pict name='table" + std::to_string(t) + "'><Item name='" + p + "back' x='0' y='0'/>";
  if (withFinal) pict += "<Item name='" + p + "final' x='0' y='0'/>";
  std::string groups;
  for (size_t g = 0; g < spec.groups.size(); ++g) {
    groups += "<gr>";
    std::string items = spec.groups[g];
    size_t start = 0;
    while (start < items.size()) {
      size_t end = items.find(' ', start);
      if (end == std::string::npos) end = items.size();
      const std::string token = items.substr(start, end - start);
      start = end + 1;
      const size_t colon = token.find(':');
      const std::string name = p + token.substr(0, colon);
      const std::string flags = colon == std::string::npos ? "" : token.substr(colon + 1);
      if (name.find("missing") == std::string::npos && name.find("_s") == std::string::npos) {
        pict += "<Item name='" + name + "' x='" + std::to_string(100 + 200 * g) + "' y='100'/>";
      }
      groups += "<Item name='" + name + "'" + (flags.find('v') != std::string::npos ? " valid='1'" : "") +
                (flags.find('s') != std::string::npos ? " vis='1'" : "") + "/>";
    }
    groups += "</gr>";
  }
  return "<Table" + std::string(withFinal ? " finpict='" + p + "final'" : "") + ">" + pict + "</Pict>" + groups +
         "</Table>";
}

std::string MG06LevelXml(const std::string& common, const std::vector<std::string>& tables) {
  std::string xml = "<level>" + common;
  for (const std::string& t : tables) xml += t;
  return xml + "<ShadowExit texture='pics/exit'/></level>";
}

const char* const kMG06Common =
    "<Common mainCursor='cur/field' secondCursor='cur/other' EffTime='0.5' StartEffTime='0.25' win_counter='0'"
    " strPanelText='mg06panel'/>";

class MG06WindowTest : public GameWindowTest<TMG06Window> {
 protected:
  MG06WindowTest() {
    for (int t = 1; t <= 3; ++t) {
      const std::string p = "t" + std::to_string(t) + "/";
      shelf.Add(p + "back", 834, 768);
      shelf.Add(p + "final", 834, 768);
      for (const char* name : {"a1", "a2", "a3", "b1", "b2", "c1"}) shelf.Add(p + name, 80, 80);
    }
    shelf.Add("cur/field", 16, 16);
    shelf.Add("cur/other", 16, 16);
    tutorShown = false;
    MG06EffTime = 0;
    MG06StartEffTime = 0;
  }
  TMG06Window& Open(const std::string& level) {
    return OpenLevel("assets/minigame6_1.xml", level, [](TMG06Window& w) {
      w.SetHitTest([](const PictSmall_t& p, int32_t x, int32_t y) { return p.screenRect.Contains({x, y}); });
    });
  }
  // A click on the shown picture of group g.
  void ClickGroup(size_t g) {
    const TPixelPoint at{int32_t(140 + 200 * g), 140};
    window->OnMouseDown(at);
    window->OnMouseUp(at);
  }
  std::vector<std::string> Shown(size_t g) {
    std::vector<std::string> names;
    for (const MG06Item_t& item : window->GetCurrentTable()->groups[g].items) {
      if (item.shown && item.picture && item.picture->visible) names.push_back(item.name);
    }
    return names;
  }

};

const TableSpec kThreeGroups{{"a1:s a_s a2 a3:v", "b1:sv b2", "c1:sv"}};
const TableSpec kOneGroup{{"a1:s a2:v"}};

TEST_F(MG06WindowTest, ClicksCycleAPlaceUntilItsRightPictureShowsThenItLocks) {
  TMG06Window& w = Open(MG06LevelXml(kMG06Common, {TableXml(1, kThreeGroups), TableXml(2, kOneGroup)}));
  ASSERT_EQ(w.GetTables().size(), 2u);
  EXPECT_EQ(w.GetCurrentTable()->state, MG06Table_t::kPlaying);  // the first table shows at once
  EXPECT_EQ(w.GetCurrentTable()->groups[0].Size(), 3u);           // "_s" left out
  EXPECT_EQ(w.GetPanelArguments(), (std::array<std::string, 3>{"1", "2", "2/3"}));
  EXPECT_FALSE(w.GetCurrentTable()->finalPicture->visible);

  struct Step {
    size_t group;
    const char* shownAfter;
    const char* panel;
  };
  const Step steps[] = {
      {1, "t1/b1", "2/3"},  // complete from the start: no reaction
      {2, "t1/c1", "2/3"},  // a single item never reacts
      {0, "t1/a2", "2/3"},  {0, "t1/a3", "3/3"},
      {0, "t1/a3", "3/3"},  // right: locked
  };
  for (const Step& s : steps) {
    ClickGroup(s.group);
    EXPECT_EQ(Shown(s.group), std::vector<std::string>{s.shownAfter}) << s.group;
    EXPECT_EQ(w.GetPanelArguments()[2], s.panel);
  }
  // Every place right: the final picture shows, fading in.
  EXPECT_EQ(w.GetCurrentTable()->state, MG06Table_t::kCompleting);
  EXPECT_TRUE(w.GetCurrentTable()->finalPicture->visible);
  EXPECT_EQ(w.GetCurrentTable()->finalPicture->alpha, 0.0f);
}

TEST_F(MG06WindowTest, TablesFadeOverEachOtherAndTheLastOneWins) {
  TMG06Window& w = Open(MG06LevelXml(kMG06Common, {TableXml(1, kOneGroup), TableXml(2, kOneGroup)}));
  ClickGroup(0);
  ASSERT_EQ(w.GetCurrentTable()->state, MG06Table_t::kCompleting);
  // The final picture fades in over EffTime (0.5 s in 0.016 s steps).
  int updates = Pump([&] { return w.GetCurrentTable()->state != MG06Table_t::kCompleting; });
  EXPECT_EQ(updates, 32);
  EXPECT_EQ(w.GetTables()[0]->finalPicture->alpha, 1.0f);
  // The same update starts the next table, transparent, over the old one.
  EXPECT_EQ(w.GetCurrentIndex(), 1);
  EXPECT_EQ(w.GetTables()[0]->state, MG06Table_t::kReplaced);
  EXPECT_EQ(w.GetCurrentTable()->state, MG06Table_t::kAppearing);
  EXPECT_EQ(w.GetPanelArguments()[0], "2");
  EXPECT_FALSE(w.ShowHint());  // not while fading in
  window->Update();
  EXPECT_NEAR(w.GetCurrentTable()->scene->FindPict("t2/a1")->alpha, 0.016f / 0.25f, 1e-4);
  Pump([&] { return w.GetCurrentTable()->state == MG06Table_t::kPlaying; });
  EXPECT_EQ(w.GetTables()[0], nullptr);  // freed once the new table is in
  EXPECT_EQ(w.GetCurrentTable()->scene->FindPict("t2/a1")->alpha, 1.0f);

  // The last table: win_counter 0 asks for the message on the update after completion.
  ClickGroup(0);
  Pump([&] { return w.IsDone(); });
  EXPECT_FALSE(Has("win minigameWinMsg6_1"));
  window->Update();
  EXPECT_TRUE(Has("win minigameWinMsg6_1"));
  EXPECT_TRUE(w.IsClosingGame());
  window->Update();
  EXPECT_EQ(events.back(), "location MG06Window [pics/exit]");
}

TEST_F(MG06WindowTest, SkipOnTheSecondOfThreeTablesEndsAfterItsFinalPicture) {
  TMG06Window& w =
      Open(MG06LevelXml(kMG06Common, {TableXml(1, kOneGroup), TableXml(2, kThreeGroups), TableXml(3, kOneGroup)}));
  ClickGroup(0);
  Pump([&] { return w.GetCurrentIndex() == 1; });
  window->Update();  // table 2 is fading in
  ASSERT_EQ(w.GetCurrentTable()->state, MG06Table_t::kAppearing);
  Press("butskip");
  Answer("YesNo", 1);
  window->Update();
  EXPECT_TRUE(w.IsWon());
  // The fade-in is finished at once and the table under it freed.
  EXPECT_EQ(w.GetTables()[0], nullptr);
  EXPECT_EQ(w.GetCurrentTable()->scene->FindPict("t2/b1")->alpha, 1.0f);
  EXPECT_EQ(Shown(0), std::vector<std::string>{"t2/a3"});
  Pump([&] { return Has("win minigameWinMsg6_1"); });
  EXPECT_TRUE(Has("win minigameWinMsg6_1"));
  EXPECT_EQ(w.GetCurrentIndex(), 1);
  EXPECT_EQ(w.GetTables()[2]->scene, nullptr);  // never shown
}

// A burst of half a second lasts about 32 updates of 0.016 s: the window's
// effects move on once per update, by the base window, not twice.
TEST_F(MG06WindowTest, EffectsAdvanceOncePerUpdate) {
  WriteFile("particles/effects.xml",
            "<effects><emitter name='mg6_2' duration='0.5' loop='0'>"
            "<particles texture='spark.png' framewidth='4' frameheight='4' rate='20' lifemin='0.01'/>"
            "</emitter></effects>");
  const std::string particles =
      "<ParticlesSystem textures='particles/'><Emitter file='particles/effects.xml'/></ParticlesSystem>";
  TMG06Window& w = Open(MG06LevelXml(std::string(kMG06Common) + particles, {TableXml(1, kThreeGroups)}));
  MP_Manager* manager = w.GetParticles() ? w.GetParticles()->GetManager() : nullptr;
  ASSERT_NE(manager, nullptr);
  MP_Emitter* burst = manager->FindEmitter("mg6_2");
  ASSERT_NE(burst, nullptr);
  ClickGroup(0);
  ASSERT_EQ(burst->GetState(), MP_Emitter::kPlaying);
  const int updates = Pump([&] { return burst->GetState() == MP_Emitter::kStopped; }, 200);
  EXPECT_GE(updates, 30);
  EXPECT_LE(updates, 36);
}

TEST_F(MG06WindowTest, MissingDataIsLoggedAndLeavesNoPlaceStuck) {
  LogCapture log;
  const TableSpec withMissing{{"missing1:s a1 a2:v"}};
  Open(MG06LevelXml("<Common EffTime='0.1' StartEffTime='0.1'/>", {TableXml(1, withMissing, false)}));
  EXPECT_TRUE(log.Contains("Common has no win_counter")) << log.Text();
  EXPECT_TRUE(log.Contains("no picture \"t1/missing1\"")) << log.Text();
  // The first picture left takes the place of the missing shown one.
  EXPECT_EQ(Shown(0), std::vector<std::string>{"t1/a1"});
  ClickGroup(0);
  EXPECT_EQ(Shown(0), std::vector<std::string>{"t1/a2"});
  // Without a final picture the table still completes.
  Pump([&] { return Has("win minigameWinMsg6_1"); }, 100);
  EXPECT_TRUE(Has("win minigameWinMsg6_1"));

  LogCapture noTables;
  TMG06Window& empty = Open(MG06LevelXml(kMG06Common, {}));
  EXPECT_TRUE(noTables.Contains("has no \"Table\""));
  empty.SetGameWin();
  Pump([&] { return Has("win minigameWinMsg6_1"); }, 10);
  EXPECT_TRUE(Has("win minigameWinMsg6_1"));
}

TEST_F(MG06WindowTest, TheHintFliesToTheNextPlaceOrShowsAtOnceAndAReloadDropsFlights) {
  struct Case {
    const char* speed;
    size_t flights;
  };
  const Case cases[] = {{"", 1}, {" speedFlyHintEff='0'", 0}, {" speedFlyHintEff='-3'", 0}};
  for (const Case& c : cases) {
    const std::string common = std::string("<Common EffTime='0.5' StartEffTime='0.25' win_counter='1'") + c.speed + "/>";
    TMG06Window& w = Open(MG06LevelXml(common, {TableXml(1, kThreeGroups)}));
    EXPECT_TRUE(w.ShowHint());
    EXPECT_EQ(w.GetFlyingHintCount(), c.flights) << c.speed;
  }
  TMG06Window& w = Open(MG06LevelXml(kMG06Common, {TableXml(1, kThreeGroups)}));
  EXPECT_FLOAT_EQ(w.GetFlySpeed(), 500);
  Press("buthint");
  EXPECT_EQ(w.GetFlyingHintCount(), 1u);
  // From the hint button (about 930, 554) to the place at (140, 140): under two seconds at 500 px/s.
  Pump([&] { return w.GetFlyingHintCount() == 0; }, 200);
  EXPECT_EQ(w.GetFlyingHintCount(), 0u);
  w.ShowHint();
  ASSERT_EQ(qxlua::lua_dostring(L, "RestartGame(true)"), 0);
  EXPECT_EQ(w.GetFlyingHintCount(), 0u);
  EXPECT_EQ(w.GetTables().size(), 1u);
  window->Update();
  // A restart that is not full keeps the tables as they are.
  ClickGroup(0);
  w.RestartGame(false);
  EXPECT_EQ(Shown(0), std::vector<std::string>{"t1/a2"});
  // Every place right: the hint is spent with nothing shown.
  ClickGroup(0);
  w.GetCurrentTable()->state = MG06Table_t::kPlaying;
  EXPECT_TRUE(w.ShowHint());
  EXPECT_EQ(w.GetFlyingHintCount(), 0u);
}

TEST_F(MG06WindowTest, AChargedHintChargeSendsTheHintFromItsButton) {
  shelf.Add("pics/charge", 100, 60);
  WriteSettings("<hintdef descript='1;860,420,100,60;pics/charge' buthint='" + ButtonDescriptor("buthint", 860, 490) +
                "'/>");
  TMG06Window& w = Open(MG06LevelXml(kMG06Common, {TableXml(1, kThreeGroups)}));
  ASSERT_NE(w.GetHintObject(), nullptr);
  auto clickCharge = [&] {
    window->OnMouseDown({900, 440});
    window->OnMouseUp({900, 440});
  };
  clickCharge();  // the charge starts full
  EXPECT_EQ(w.GetFlyingHintCount(), 1u);
  EXPECT_FALSE(w.GetHintObject()->IsFull());
  clickCharge();  // spent: nothing more flies
  EXPECT_EQ(w.GetFlyingHintCount(), 1u);
  Pump([&] { return w.GetHintObject()->IsFull(); }, 200);
  ASSERT_TRUE(w.GetHintObject()->IsFull());
  clickCharge();
  EXPECT_EQ(w.GetFlyingHintCount(), 2u);
  // The window goes with the hint in flight and the charge still holding the particles.
}

}  // namespace
