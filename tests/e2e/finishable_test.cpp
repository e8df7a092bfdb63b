// The real program played as a person plays the demo, leaving and coming
// back wherever a player can: the tool locations left through the location
// menu and through a restart at each stage of their tools and then finished
// by clicks alone; every skip point of the comics and of the library's
// cut-scene; two players who switch back and forth; a termination request in
// the middle of a location. Every place clicked is read from the demo's data
// and every step waits for what the program shows or logs.
//
// A player's first arrival in the attic or the harbour comes through a main
// loop that opens the location at once (as a level chooser would), so that
// these tests need not play the locations before it; every later arrival
// comes through the main menu's "Play".
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// A generous ceiling for a hung program, never the way a step passes.
constexpr int kScreenMs = kScreenWaitMs;
// The ceiling of a wait for what a settled screen shows at once (a tool
// button in its place): a minute of a busy machine.
constexpr int kShowsMs = 60000;

std::string WaitLog(const std::string& text) { return "waitlog " + std::to_string(kScreenMs) + " " + text + ";"; }

// A main loop that opens the location at once, then serves the screens that
// follow as the demo's own main loop does. inStory puts the player where the
// story has the location (the locations before it passed), so that leaving
// it goes on as in the story.
std::string IntoLocation(const std::string& location, bool inStory = false) {
  return "return function()\n  Pause(10)\n" +
         (inStory ? "  AddLocInfoPassBefore(\"" + location + "\")\n" : std::string()) + "  SetNextLocName(\"" +
         location + "\")\n  DoModal(\"scripts/maingame.lua\")\n  while true do WaitForMessage() end\nend\n";
}

class ProgramFinishablePlay : public ::testing::Test {
 protected:
  ProgramFinishablePlay() : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
    demoMainLoop = demo.Read("scripts/mainloop.lua");
    // These tests click the comics' and the library cut-scene's skip points
    // and press their skip buttons; the game's clock is not their subject.
    for (const fs::path& scene : StoryScenes(data / "assets")) SlowCutScene(scene, 1000);
  }

  // One run of the program in the sandbox: its steps end it (a quit, a
  // termination request, the quit question answered). Every wait came; no
  // script failed.
  ProgramResult Run(const std::string& steps) {
    const ProgramResult result = sandbox.Play(data.string(), "window;" + steps);
    logs += result.log;
    // QX_KEEP_LOG=file keeps the program's log and the harness's output for a look.
    if (const char* keep = std::getenv("QX_KEEP_LOG"))
      std::ofstream(keep, std::ios::app) << steps << "\n" << result.log << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
    EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("lua_resume"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("attempt to yield"), std::string::npos) << result.log;
    return result;
  }

  // The game's main loop for the runs that follow.
  void UseMainLoop(const std::string& text) {
    std::ofstream(data / "assets" / "scripts" / "mainloop.lua", std::ios::trunc) << text;
  }

  ScreenButton MenuButton(const char* name) const { return demo.MenuButton("scripts/mainmenu.lua", name); }
  ScreenButton ChooserButton(const char* name) const { return demo.DialogButton("scripts/chooseplayer.lua", name); }

  std::string MainMenu() const { return Settled("MainMenu"); }

  // The first start's name dialog takes the first player's name.
  std::string FirstPlayer(const std::string& name) const {
    const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
    return Settled("FirstEnterName") + "type " + name + ";" + demo.PressOn("FirstEnterName", ok) +
           WaitLog("players: '" + name + "' plays") + MainMenu();
  }

  // "Players", "Create", the name, OK, and OK again: the new player plays.
  std::string NewPlayer(const std::string& name) const {
    const ScreenButton ok = demo.DialogButton("scripts/addname.lua", "ok");
    return demo.PressOn("MainMenu", MenuButton("profile")) + demo.PressOn("ChoosePlayerWindow", ChooserButton("create")) +
           Settled("EditName") + "type " + name + ";" + demo.PressOn("EditName", ok) +
           WaitLog("players: '" + name + "' plays") + demo.PressOn("ChoosePlayerWindow", ChooserButton("ok")) +
           MainMenu();
  }

  // "Players", the player's row (players in the order they came), OK.
  std::string SwitchTo(const std::string& name, int row) const {
    std::smatch m;
    const std::string script = demo.Read("scripts/chooseplayer.lua");
    int x = 0, y = 0, w = 0, h = 0, step = 0;
    if (std::regex_search(script, m, std::regex("listRect = \"(\\d+),(\\d+),(\\d+),(\\d+)\"[\\s\\S]*?shiftDy = (\\d+)"))) {
      x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]), step = std::stoi(m[5]);
    } else {
      ADD_FAILURE() << "chooseplayer.lua has no list of players";
    }
    const ScreenPoint at{x + w / 2, y + row * step + h / 2};
    return demo.PressOn("MainMenu", MenuButton("profile")) + ClickWhenSettled("ChoosePlayerWindow", at) +
           WaitLog("players: '" + name + "' plays") + demo.PressOn("ChoosePlayerWindow", ChooserButton("ok")) +
           MainMenu();
  }

  std::string Play() const { return demo.PressOn("MainMenu", MenuButton("play")); }

  // The main menu's "Quit" and yes: the program ends.
  std::string QuitFromMenu() const {
    return demo.PressOn("MainMenu", MenuButton("quit")) +
           demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes"));
  }

  // The window's close button and the quit question's yes: the program ends.
  std::string CloseAndLeave() const {
    const ScreenButton yes = demo.DialogButton("scripts/quitverifywin.lua", "yes");
    return SettledAny() + "close;" + ClickWhenSettled("scripts/quitverifywin.lua", yes.Centre());
  }

  // The comics' skip button once `points` clicks took it to its next skip points.
  std::string SkipComics(int points) const {
    std::string steps = WaitLog("shadow: scripts/splashstart.lua shown");
    for (int i = 0; i < points; ++i)
      steps += ClickWhenSettled("ComicsSpl", {512, 300}) + WaitLog("cut-scene: on from its skip point");
    return steps + demo.PressOn("ComicsSpl", demo.Descriptor("scripts/splashstart.lua", "butskip")) +
           WaitLog("comics splash/level");
  }

  // Waits until the location is loaded and shown (after the transition that
  // brings it, unless the main loop opened it) and settled; a first visit's
  // tutorial panel is skipped.
  std::string Arrive(const std::string& location, bool throughTransition = true) const {
    return WaitLog("scene: location '" + location + "' loaded") +
           (throughTransition ? WaitLog("shadow: scripts/maingame.lua shown") : std::string()) + Settled("MainGame") +
           demo.SkipTutorial(location) + Settled("MainGame");
  }

  // The location's menu, "Main menu" and yes: back on the main menu.
  std::string LeaveToMainMenu() const {
    return demo.LeaveToMainMenu() + WaitLog("shadow: scripts/mainmenu.lua shown") + MainMenu();
  }

  // A picture clicked once the scene is settled, and its find logged. A
  // click the scene did not take (a tutorial panel came up over it as the
  // click came) is made again once the scene has settled anew.
  static std::string Find(const LocationPlan& plan, const std::string& picture) {
    const std::string found = "scene: '" + picture + "' found";
    const std::string once = ClickWhenSettled("MainGame", plan.PointOn(picture)) + "trylog 10000 " + found + ";";
    std::string tries;
    for (int i = 0; i < 3; ++i) tries = once + UnlessCame(tries);
    return tries + WaitLog(found);
  }

  // One of the location's free things found: the picture, or the spare in
  // its place when this visit's list leaves the picture out (a list shorter
  // than its pictures leaves a random few out, a new choice for each player).
  static std::string FindListed(const LocationPlan& plan, const std::string& location, const std::string& picture,
                                const std::string& spare) {
    const std::string leftOut = "leaves out '" + picture + "'";
    return UnlessLoggedSince(LoadingLine(location), leftOut, Find(plan, picture)) +
           IfLoggedSince(LoadingLine(location), leftOut, Find(plan, spare));
  }

  // A first visit's praise after the first find (the garden's tutorial)
  // closed by its close button, as a person closes it.
  std::string ClosePraise(const std::string& location) const {
    ScreenButton close = demo.Descriptor("main.xml", "but_tutor_x");
    close.x += 10, close.y += 10;  // the panel's place (main.xml's game panel)
    return "trylog 10000 tutor: " + location + ": step;" + Settled("MainGame") + demo.Shown(close, 2000, true) +
           IfClick(close.Centre()) + Settled("MainGame");
  }

  // The win message's OK, or the keeper's letter's in its place: the next
  // screen comes.
  std::string ConfirmWin(const std::string& location) const {
    ScreenButton letterOk;
    if (demo.LetterOk(location, letterOk)) return demo.ConfirmWin(location);
    // The message is a window of its own, named by its script.
    return demo.PressOn("scripts/infogamewin.lua", demo.WindowButton("scripts/infogamewin.lua", "ok"));
  }

  // A tool taken up from the settled pane and used where `onto` clicks,
  // tried again until the log shows what it did.
  static std::string Use(const LocationPlan& plan, int slot, const std::string& tool, const ScreenPoint& onto,
                         const std::string& outcome) {
    const std::string once = Settled("MainGame") + plan.TakeTool(slot, tool) + SettledAny() +
                             "click " + std::to_string(onto.x) + " " + std::to_string(onto.y) + ";" +
                             "trylog 10000 " + outcome + ";";
    std::string tries;
    for (int i = 0; i < 3; ++i) tries = once + UnlessCame(tries);
    return tries + WaitLog(outcome);
  }

  // A player who has begun the game: named, the first comics skipped, the
  // garden reached; then the program ends from the main menu.
  void BeginTheGame(const std::string& name) {
    Run(FirstPlayer(name) + Play() + SkipComics(0) + Arrive("garden") + LeaveToMainMenu() + QuitFromMenu());
  }

  GameProgress_t PlayerProgress(int player, std::string* name = nullptr) const {
    GameProgress_t progress;
    EXPECT_TRUE(LoadPlayerProgress(sandbox, demo, player, progress, name)) << logs;
    return progress;
  }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
  std::string demoMainLoop;
  std::string logs;  // every run's log
};

int FoundCount(const LocInfo_t& record) {
  int found = 0;
  for (const ListEntryState_t& entry : record.listEntries) found += int(entry.foundInstances.size());
  return found;
}

// ------------------------------------------------------------------ revisits

// The attic left before its flash light is found (through the location
// menu), once it is in the pane (through a restart), once it lit the corner
// and the key is in the pane (menu), and once the key opened the chest
// (restart); every return finds the tools and the open chest where they were
// left (the flash light, used up on the emptied corner, stays gone), and the
// attic is finished by clicks alone.
TEST_F(ProgramFinishablePlay, RevisitAttic) {
  BeginTheGame("Ann");
  const LocationPlan attic(demo, "attic");
  const std::vector<std::string> things = attic.FreeItems();  // the flash light last
  ASSERT_EQ(things.size(), 5u);
  ASSERT_EQ(attic.ToolOf(things.back()), "FlashLight");
  const std::string keyOnly = sandbox.folder() / "keyonly.ppm", emptyPane = sandbox.folder() / "emptypane.ppm";

  UseMainLoop(IntoLocation("attic"));
  std::string first = Arrive("attic", false) + Find(attic, things[0]) + Find(attic, things[1]) + LeaveToMainMenu() +
                      Play() + Arrive("attic");
  for (size_t i = 2; i < things.size(); ++i) first += Find(attic, things[i]);
  Run(first + Settled("MainGame") + CloseAndLeave());

  UseMainLoop(demoMainLoop);
  // The flash light lights the dark corner's close-up: the key and the charm
  // found by its light; the emptied close-up closes itself.
  Run(MainMenu() + Play() + Arrive("attic") + attic.TakeTool(0, "FlashLight") +
      ClickWhenSettled("MainGame", attic.PointOn("scenes/attic/corner")) + attic.MoveOn("items/key") +
      Find(attic, "items/key") + attic.MoveOn("items/moon") + Find(attic, "items/moon") + Settled("MainGame") +
      LeaveToMainMenu() + Play() + Arrive("attic") +
      // The pane holds what it held on leaving: the key alone, at the top.
      attic.ToolShownIn(0, "Key") + "shot " + keyOnly + ";" +
      Use(attic, 0, "Key", attic.ToolPlace("Key"), "scene: tool 'Key' used") + Settled("MainGame") +
      CloseAndLeave());

  // The chest stayed open: its close-up holds the last two treasures.
  const ProgramResult last =
      Run(MainMenu() + Play() + Arrive("attic") + "shot " + emptyPane + ";" +
          ClickWhenSettled("MainGame", attic.PointOn("scenes/attic/chest_open")) +
          Find(attic, "items/gem") + Find(attic, "items/ring") + ConfirmWin("attic") + WaitLog("shadow:") + "quit");
  EXPECT_NE(last.log.find("7 of 9 item(s) found"), std::string::npos) << last.log;
  // The key alone at the top of the pane (the two buttons share their
  // frame, not their picture), and no flash light below it or afterwards.
  EXPECT_GT(attic.ToolShare(keyOnly, 0, "Key"), attic.ToolShare(keyOnly, 0, "FlashLight") + 0.15);
  EXPECT_LT(attic.ToolShare(keyOnly, 1, "FlashLight"), 0.5);
  EXPECT_LT(attic.ToolShare(emptyPane, 0, "FlashLight"), 0.5);
  GameProgress_t progress = PlayerProgress(0);
  EXPECT_EQ(progress.GetLocInfo("attic").state, 1) << logs;
}

// The harbour left before any tool is found (through the location menu),
// with the can and the hook in the pane beside the plank (through a
// restart), after the can grew the flower and before it is picked (menu),
// after the plank reached the key (restart) and after the letter, the last
// find, before the door (menu, then restart); every return finds the pane as
// it was left and the changes the tools made (the fished letter stays out of
// the water), and the door is played by clicks alone.
TEST_F(ProgramFinishablePlay, RevisitHarbour) {
  BeginTheGame("Ann");
  const LocationPlan harbour(demo, "harbour");
  const std::vector<std::string> things = harbour.FreeItems();  // four things, then the can and the hook
  ASSERT_EQ(things.size(), 6u);
  ASSERT_EQ(harbour.ToolOf(things[4]), "WateringCan");
  ASSERT_EQ(harbour.ToolOf(things[5]), "HookReachObject");
  const std::string beforeHook = sandbox.folder() / "before.ppm", afterRevisit = sandbox.folder() / "revisit.ppm",
                    afterRestart = sandbox.folder() / "restart.ppm";

  // In the story's second level, whose comics shows on the first play from the menu.
  UseMainLoop(IntoLocation("harbour", true));
  std::string first = Arrive("harbour", false) + Find(harbour, things[0]) + Find(harbour, things[1]) + LeaveToMainMenu() +
                      Play() + SkipComics(0) + Arrive("harbour");
  for (size_t i = 2; i < things.size(); ++i) first += Find(harbour, things[i]);
  Run(first + Settled("MainGame") + CloseAndLeave());

  // Back: the pane holds the plank, the hook and the can, as it did on
  // leaving (the can, found while the pane hid its tools, came in after the
  // plank; the hook, found last, before the can). The can makes the dry plant
  // flower, left unpicked (menu): the pane still holds the plank and the
  // hook. The plank over the gap reaches the key (restart).
  UseMainLoop(demoMainLoop);
  Run(MainMenu() + Play() + Arrive("harbour") + harbour.ToolShownIn(0, "PlankPlace") +
      harbour.ToolShownIn(1, "HookReachObject", kShowsMs) + harbour.ToolShownIn(2, "WateringCan", kShowsMs) +
      Use(harbour, 2, "WateringCan", harbour.PointOn("scenes/harbour/plant_dry"), "scene: tool 'WateringCan' used") +
      harbour.Shown("items/harbour/rose", kScreenMs) + Settled("MainGame") + LeaveToMainMenu() + Play() +
      Arrive("harbour") + harbour.Shown("items/harbour/rose", kScreenMs) + harbour.ToolShownIn(0, "PlankPlace") +
      harbour.ToolShownIn(1, "HookReachObject", kShowsMs) + Find(harbour, "items/harbour/rose") +
      Use(harbour, 0, "PlankPlace", harbour.ToolPlace("PlankPlace"), "scene: tool 'PlankPlace' used") +
      harbour.Shown("items/harbour/key", kScreenMs) + Find(harbour, "items/harbour/key") + Settled("MainGame") +
      CloseAndLeave());

  // The hook fishes the letter out, the last of the nine; left before the
  // door (menu, then restart) as a player could.
  const ProgramResult letter =
      Run(MainMenu() + Play() + Arrive("harbour") + "shot " + beforeHook + ";" +
          Use(harbour, 0, "HookReachObject", harbour.PointOn("items/harbour/letter"),
              "scene: 'items/harbour/letter' found") +
          Settled("MainGame") + LeaveToMainMenu() + Play() + Arrive("harbour") + Settled("MainGame") + "shot " +
          afterRevisit + ";" + CloseAndLeave());
  EXPECT_NE(letter.log.find("8 of 9 item(s) found"), std::string::npos) << letter.log;
  EXPECT_NE(letter.log.find("9 of 9 item(s) found"), std::string::npos) << letter.log;

  // Back with everything found: the key opens the door; through it to the lighthouse.
  const ProgramResult last =
      Run(MainMenu() + Play() + Arrive("harbour") + "shot " + afterRestart + ";" +
          Use(harbour, 0, "DoorKey", harbour.PointOn("scenes/harbour/door_locked"), "scene: tool 'DoorKey' used") +
          ClickWhenSettled("MainGame", harbour.PointOn("scenes/harbour/door_open")) +
          WaitLog("scene: location 'lighthouse' loaded") + "quit");
  EXPECT_NE(last.log.find("9 of 9 item(s) found"), std::string::npos) << last.log;
  // The fished letter stays out of the water on every return.
  EXPECT_GT(harbour.ShownShare(beforeHook, "items/harbour/letter"), 0.8);
  for (const std::string& shot : {afterRevisit, afterRestart})
    EXPECT_LT(harbour.ShownShare(shot, "items/harbour/letter"), 0.5) << shot;
  GameProgress_t progress = PlayerProgress(0);
  EXPECT_EQ(progress.GetLocInfo("harbour").state, 1) << logs;
  EXPECT_EQ(progress.GetLocInfo("harbour").usedTools.size(), 4u) << logs;
}

// ------------------------------------------------------------------ found things

// A location's first visit as a player makes it: its finds (through a
// cut-scene, a caption card and tools where the location has them), and the
// close-up, by the picture that opens it, that each return looks into.
struct FoundThings {
  const char* location;
  std::string (*finds)(const DemoData& demo, const std::string& location);
  const char* closeUp;
  int closeUpScreen;
};

std::ostream& operator<<(std::ostream& out, const FoundThings& c) { return out << c.location; }

// The first list's entries, then the first pair of the second list: the
// other pair is left to find, so the location is not won.
std::string FirstListAndAPair(const DemoData& demo, const std::string& location) {
  TiXmlDocument level;
  level.Parse(demo.Read("levels/" + location + ".xml").c_str());
  const TiXmlElement* first = level.RootElement() ? level.RootElement()->FirstChildElement("List") : nullptr;
  size_t entries = 0;
  for (const TiXmlElement* item = first ? first->FirstChildElement("Item") : nullptr; item;
       item = item->NextSiblingElement("Item"))
    ++entries;
  ++entries;  // the first pair
  const std::vector<std::string> finds = demo.ItemFinds(location);
  EXPECT_GT(finds.size(), entries) << location << " has no second list with two entries";
  std::string steps;
  for (size_t i = 0; i < entries && i < finds.size(); ++i) steps += finds[i];
  return steps;
}

// The things lying about, the key and the charm by the flash light's light,
// the chest opened with the key and the gem found in it; the ring is left.
std::string AtticAllButTheRing(const DemoData& demo, const std::string& location) {
  const LocationPlan attic(demo, location);
  return AtticIntoTheChest(attic) + attic.Find("items/gem") +
         ClickWhenSettled("MainGame", demo.Descriptor("scripts/maingameres.xml", "but_x").Centre()) +
         Logged("scene: close-up 2 closed");
}

// Every thing, each tool used where it acts; the door is left locked.
std::string HarbourEveryThing(const DemoData& demo, const std::string& location) {
  return HarbourEveryThingFound(LocationPlan(demo, location));
}

class ProgramFoundThingsStayGone : public ProgramFinishablePlay, public ::testing::WithParamInterface<FoundThings> {};

// A thing found is gone from the scene for good: after the finds of a first
// visit the location is left for the main menu and played again, then the
// program is quit and started again and the location played once more. On
// each return every found picture is missing from the frame and every other
// listed picture is drawn where it was on arrival (those in the close-up
// the visit opened, inside it). A close-up emptied by its finds (the
// attic's dark corner) never opens again: what lay in it is not looked for.
TEST_P(ProgramFoundThingsStayGone, AfterALeaveAndAfterARestart) {
  const FoundThings& c = GetParam();
  const LocationPlan plan(demo, c.location);
  const auto shot = [this](const std::string& name) { return (fs::path(sandbox.folder().path()) / name).string(); };
  const auto look = [&](const std::string& when) {
    std::string steps = Settled("MainGame") + "shot " + shot(when + ".ppm") + ";";
    if (c.closeUp)
      steps += ClickWhenSettled("MainGame", plan.PointOn(c.closeUp)) +
               WaitLog("scene: close-up " + std::to_string(c.closeUpScreen) + " opened") + Settled("MainGame") +
               "shot " + shot(when + "-closeup.ppm") + ";";
    return steps;
  };
  // Play may show the location's level's comics first.
  const std::string playAgain = Play() + demo.SkipComics() + Arrive(c.location);

  BeginTheGame("Ann");
  UseMainLoop(IntoLocation(c.location));
  const ProgramResult first = Run(Arrive(c.location, false) + Settled("MainGame") + "shot " + shot("arrival.ppm") +
                                  ";" + c.finds(demo, c.location) + Settled("MainGame") + LeaveToMainMenu() +
                                  playAgain + look("again") + CloseAndLeave());
  UseMainLoop(demoMainLoop);
  const ProgramResult restart = Run(MainMenu() + playAgain + look("restart") + "quit");

  // QX_KEEP_SHOTS=folder keeps the frames for a look.
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    for (const auto& frame : fs::directory_iterator(sandbox.folder().path()))
      if (frame.path().extension() == ".ppm")
        fs::copy_file(frame.path(), fs::path(keep) / (std::string(c.location) + "-" + frame.path().filename().string()),
                      fs::copy_options::overwrite_existing);
  std::set<std::string> found;
  const std::regex findLine("scene: '([^']+)' found");
  for (std::sregex_iterator m(first.log.begin(), first.log.end(), findLine), end; m != end; ++m) found.insert((*m)[1]);
  ASSERT_FALSE(found.empty()) << first.log;
  // Among the finds: each thing with a cut-scene or a caption card, and each that gives a tool.
  TiXmlDocument level;
  level.Parse(demo.Read("levels/" + std::string(c.location) + ".xml").c_str());
  for (const TiXmlElement* list = level.RootElement()->FirstChildElement("List"); list;
       list = list->NextSiblingElement("List")) {
    for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
      if (item->Attribute("ShowScriptVideo") || item->Attribute("showinfo")) {
        EXPECT_TRUE(found.count(item->Attribute("name"))) << item->Attribute("name") << " was not found";
      }
    }
  }
  for (const std::string& picture : plan.ListedPictures()) {
    if (!plan.ToolOf(picture).empty()) {
      EXPECT_TRUE(found.count(picture)) << picture << " was not found";
    }
  }
  // Both returns load the finds made.
  const std::regex loaded("scene: location '" + std::string(c.location) + "' loaded: \\d+ picture\\(s\\), " +
                          std::to_string(found.size()) + " of");
  EXPECT_TRUE(std::regex_search(first.log, loaded)) << first.log;
  EXPECT_TRUE(std::regex_search(restart.log, loaded)) << restart.log;

  // A found picture's place shows what lay under it, which may share up to
  // half its colours (the attic's hammer on the floorboards); a drawn one
  // shows nearly all of them.
  constexpr double kGone = 0.7, kDrawn = 0.85;
  for (const std::string& picture : plan.ListedPictures()) {
    const int screen = plan.ScreenOf(picture);
    if (screen != 1 && !(c.closeUp && screen == c.closeUpScreen)) continue;
    const std::string where = screen == 1 ? "" : "-closeup";
    // The measure sees each picture that the scene shows on arrival.
    if (screen == 1 && !plan.StartsHidden(picture)) {
      EXPECT_GT(plan.ShownShare(shot("arrival.ppm"), picture), kDrawn) << picture << " is not drawn on arrival";
    }
    for (const std::string when : {"again", "restart"}) {
      const double share = plan.ShownShare(shot(when + where + ".ppm"), picture);
      if (found.count(picture)) {
        EXPECT_LT(share, kGone) << picture << " was found, yet is drawn on the return (" << when << ")";
      } else if (!plan.StartsHidden(picture)) {
        EXPECT_GT(share, kDrawn) << picture << " is not found, yet is not drawn on the return (" << when << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locations, ProgramFoundThingsStayGone,
                         ::testing::Values(FoundThings{"garden", FirstListAndAPair, nullptr, 0},
                                           FoundThings{"library", FirstListAndAPair, nullptr, 0},
                                           FoundThings{"attic", AtticAllButTheRing, "scenes/attic/chest_open", 2},
                                           FoundThings{"harbour", HarbourEveryThing, nullptr, 0},
                                           FoundThings{"lighthouse", FirstListAndAPair, nullptr, 0}),
                         [](const ::testing::TestParamInfo<FoundThings>& info) {
                           return std::string(info.param.location);
                         });

// ------------------------------------------------------------------ skips

// A new player sees the first level's comics once and skips it at once,
// after its first skip point or after its second; plays the garden to its
// win and on through the diary into the library, whose cut-scene is skipped
// the same way, and the library to its win and on through the diary into
// the attic. Each number of skip points is a run of its own.
class ProgramComicsSkip : public ProgramFinishablePlay, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramComicsSkip, ComicsAndCutSceneSkipFromEachSkipPoint) {
  const int points = GetParam();
  // The library's cut-scene plays over the scene once the drawer is found;
  // its skip button ends it.
  const ScreenButton skipVideo = demo.Descriptor("scripts/maingameres.xml", "butSkipVideo");
  const std::string skipVideoPress = ClickWhenSettled("MainGame", skipVideo.Centre());
  std::string steps = FirstPlayer("Ann") + Play() + SkipComics(points) + Arrive("garden") +
                      demo.FindAllItems("garden") + ConfirmWin("garden") +
                      demo.PressOn("DiaryWin", demo.DialogButton("scripts/diarywin.lua", "butclose")) +
                      Arrive("library");
  std::string library = demo.FindAllItems("library");
  std::string toPoints;
  for (int i = 0; i < points; ++i)
    toPoints += ClickWhenSettled("MainGame", {skipVideo.x - 150, skipVideo.y - 150}) +
                WaitLog("cut-scene: on from its skip point");
  // The skip points are taken once the cut-scene shows its skip button,
  // before the finds press it.
  const size_t at = library.find(skipVideoPress);
  ASSERT_NE(at, std::string::npos) << "the library's finds press no cut-scene skip";
  library.insert(at, toPoints);
  // The book shows the library's page again and turns to the attic's; Close
  // is taken once the turn has ended.
  steps += library + ConfirmWin("library") + LoggedInAnyOrder("diary: page 'attic' turned to") +
           demo.PressOn("DiaryWin", demo.DialogButton("scripts/diarywin.lua", "butclose")) + Arrive("attic");
  const ProgramResult run = Run(steps + "quit");
  size_t skips = 0;
  for (size_t found = run.log.find("cut-scene: on from its skip point"); found != std::string::npos;
       found = run.log.find("cut-scene: on from its skip point", found + 1))
    ++skips;
  // As many skip points in the comics as in the library's cut-scene.
  EXPECT_EQ(skips, size_t(2 * points)) << run.log;
}

INSTANTIATE_TEST_SUITE_P(SkipPoints, ProgramComicsSkip, ::testing::Values(0, 1, 2));

// The second level's comics, opened by a main loop of the test for a player
// of its own, is skipped before and after its skip point, and the harbour
// after it played to its open door and on.
TEST_F(ProgramFinishablePlay, SecondLevelComicsSkip) {
  for (int points = 0; points < 2; ++points) {
    SCOPED_TRACE(points);
    ProgramSandbox own;
    const fs::path ownData = own.LinkDemoData(
        "return function()\n  Pause(10)\n"
        "  SetSplashInfo('splash/level2.xml', 'comics/level2.jpg', 'scripts/maingame.lua')\n"
        "  AddLocInfoPassBefore('harbour')\n  SetNextLocName('harbour')\n"
        "  CSWithSh('', 'scripts/splashstart.lua', false, '')\n"
        "  DoModal('scripts/shadow.lua')\n  while true do WaitForMessage() end\nend\n");
    for (const fs::path& scene : StoryScenes(fs::path(ownData) / "assets")) SlowCutScene(scene, 1000);
    // The door leads to the diary, which loads the lighthouse and turns to its page.
    const std::string steps = "window;" + SkipComics(points) + Arrive("harbour") +
                              HarbourToTheOpenDoor(LocationPlan(demo, "harbour")) +
                              WaitLog("scene: location 'lighthouse' loaded") +
                              WaitLog("diary: page 'lighthouse' turned to") + "quit";
    const ProgramResult result = own.Play(ownData.string(), steps);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
    EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("lua_resume"), std::string::npos) << result.log;
  }
}

// ------------------------------------------------------------------ players

// Ann plays into the harbour and leaves it; Ben is made, plays from the start
// (his own comics and garden, not her harbour), finds one thing and leaves; Ann and Ben take
// turns twice, each coming back to their own location. After the program
// ends each player's saved progress holds only their own finds.
TEST_F(ProgramFinishablePlay, TwoPlayers) {
  BeginTheGame("Ann");
  const LocationPlan harbour(demo, "harbour");
  const LocationPlan garden(demo, "garden");
  const std::vector<std::string> quay = harbour.FreeItems();
  const std::vector<std::string> lawn = garden.FreeItems();
  ASSERT_GE(quay.size(), 5u);
  ASSERT_GE(lawn.size(), 2u);
  ASSERT_EQ(harbour.ToolOf(quay[4]), "WateringCan");

  UseMainLoop(IntoLocation("harbour"));
  std::string steps = Arrive("harbour", false) + Find(harbour, quay[0]) + Find(harbour, quay[4]) + Settled("MainGame") +
                      LeaveToMainMenu();
  steps += NewPlayer("Ben") + Play() + SkipComics(0) + Arrive("garden") + FindListed(garden, "garden", lawn[0], lawn[1]) +
           LeaveToMainMenu();
  for (int turn = 0; turn < 2; ++turn) {
    steps += SwitchTo("Ann", 0) + Play() + Arrive("harbour") + LeaveToMainMenu();
    steps += SwitchTo("Ben", 1) + Play() + Arrive("garden") + LeaveToMainMenu();
  }
  const ProgramResult run = Run(steps + QuitFromMenu());
  // Each arrival: the first with nothing found, the returns with the finds
  // made (two in the harbour, one in the garden).
  for (const auto& [location, made] : {std::pair<const char*, const char*>{"harbour", "2"}, {"garden", "1"}}) {
    std::vector<std::string> founds;
    const std::regex loaded(std::string("scene: location '") + location + "' loaded: \\d+ picture\\(s\\), (\\d+) of");
    for (std::sregex_iterator it(run.log.begin(), run.log.end(), loaded), end; it != end; ++it)
      founds.push_back((*it)[1]);
    EXPECT_EQ(founds, (std::vector<std::string>{"0", made, made})) << location << "\n" << run.log;
  }

  std::string annName, benName;
  GameProgress_t ann = PlayerProgress(0, &annName), ben = PlayerProgress(1, &benName);
  EXPECT_EQ(annName, "Ann");
  EXPECT_EQ(benName, "Ben");
  EXPECT_EQ(FoundCount(ann.GetLocInfo("harbour")), 2) << logs;
  EXPECT_EQ(ann.lastNotCompletedLocation, TSharedString("harbour"));
  EXPECT_EQ(FoundCount(ben.GetLocInfo("garden")), 1) << logs;
  EXPECT_EQ(FoundCount(ben.GetLocInfo("harbour")), 0) << logs;
  EXPECT_EQ(ben.lastNotCompletedLocation, TSharedString("garden"));
}

// ------------------------------------------------------------------ ends

// Three of the garden's things found, then the system asks the program to
// end: the save holds them, and after a restart the garden comes back with
// the three found.
TEST_F(ProgramFinishablePlay, TermSaves) {
  const LocationPlan garden(demo, "garden");
  const std::vector<std::string> lawn = garden.FreeItems();
  ASSERT_GE(lawn.size(), 4u);
  Run(FirstPlayer("Ann") + Play() + SkipComics(0) + Arrive("garden") +
      FindListed(garden, "garden", lawn[0], lawn[3]) + ClosePraise("garden") +
      FindListed(garden, "garden", lawn[1], lawn[3]) + FindListed(garden, "garden", lawn[2], lawn[3]) + "term");
  GameProgress_t saved = PlayerProgress(0);
  EXPECT_EQ(FoundCount(saved.GetLocInfo("garden")), 3) << logs;
  EXPECT_EQ(saved.lastNotCompletedLocation, TSharedString("garden"));

  const ProgramResult again = Run(MainMenu() + Play() + Arrive("garden") + "quit");
  EXPECT_TRUE(std::regex_search(again.log, std::regex("scene: location 'garden' loaded: \\d+ picture\\(s\\), 3 of")))
      << again.log;
}

}  // namespace
