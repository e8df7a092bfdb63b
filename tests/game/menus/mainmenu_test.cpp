/*
 * Tests for the title screen's main menu. They cover what Play does for each state of the saved
 * progress, a finished game, the developer's location key, the first start, Quit, and the
 * decorations a style's pictures file adds. PlayerMenuTest supplies a temporary folder with real
 * player profiles, the fixture main.xml and a RecordingRoutes that logs screen hand-overs. Results
 * are read from routes.calls, script.scripts, TShadow's static fields, the game progress and the
 * log file. Most cases open the menu through OpenMenu and end with PopModal and Settle, so the
 * next case opens on a clean stack.
 */
#include "game/menus/mainmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "backend/posix/process.h"
#include "core/files/file.h"
#include "core/files/fileindex.h"
#include "core/files/packfile.h"
#include "game/menus/customtextedit.h"
#include "game/menus/menudecorations.h"
#include "game/menus/playroute.h"
#include "game/story/shadow.h"
#include "game/particles/emittermanager.h"
#include "game/particles/mpemitter.h"
#include "game/particles/mpmanager.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"
#include "tests/game/menus/menufixture.h"

namespace {

class MainMenuTest : public PlayerMenuTest {
 protected:
  TMainMenu* OpenMenu() {
    // Play sits at x 0 and quit at x 100, each 40 wide, so clicks at x 10 and 110 hit them; the
    // shadow entry uses the picture MenuTest puts on the shelf.
    MapStyle style{{"playbutt", Button("play", 0)},
                   {"quitbutt", Button("quit", 100)},
                   {"shadow", std::string("pics/shadow;0,0,800,600;0.5;0.6")}};
    TMainMenu* menu = OpenDialog<TMainMenu>(style, "MainMenu");
    menu->Draw();  // clicks count once a frame was drawn
    return menu;
  }
  size_t CountScript(const std::string& text) const {
    // Counts exact matches only; a call with extra arguments is not counted.
    return size_t(std::count(script.scripts.begin(), script.scripts.end(), text));
  }
  // The scripts run that begin so: a dialog opened with words of its own.
  size_t CountScriptsBeginning(const std::string& start) const {
    // rfind with position 0 only looks for start at the very beginning of s, so this is a prefix
    // test.
    return size_t(std::count_if(script.scripts.begin(), script.scripts.end(),
                                [&start](const std::string& s) { return s.rfind(start, 0) == 0; }));
  }
};

// The location the last play left loaded is let go when the menu opens: the
// next player, a new game or a puzzle of the map never plays on in it.
TEST_F(MainMenuTest, OpeningLetsGoOfTheLocationLeftLoaded) {
  SetNextLocName("hall");
  // A resource object is set by hand, so the test can see that opening the menu releases it and
  // leaves the getter returning null.
  SetMainGameRes(new MainGameRes_t);
  ASSERT_NE(GetMainGameRes(), nullptr);
  OpenMenu();
  EXPECT_EQ(GetMainGameRes(), nullptr);
}

TEST_F(MainMenuTest, PlayLeadsWhereTheProgressSays) {
  // Each case sets the progress, presses Play, and checks the route calls, the script the shadow
  // transition will open, the next location and the progress afterwards. locationsLeft feeds
  // RecordingRoutes::StartLocationGame. With 0 the first start fails, and the finished-game case
  // shows a second start after the progress was reset.
  const struct {
    const char* what;
    std::function<void(GameProgress_t&)> setup;
    int locationsLeft;
    std::vector<std::string> calls;
    const char* shadowTo;  // the script the shadow transition opens, when it is used
    const char* nextLocation;
    std::function<void(GameProgress_t&)> check;
  } cases[] = {
      {"new player", [](GameProgress_t&) {}, 1, {"switch MainMenu scripts/maingame.lua"}, "", "garden",
       [](GameProgress_t& p) { EXPECT_EQ(p.firstRun, 0); }},
      {"unfinished location",
       [](GameProgress_t& p) {
         p.firstRun = 0;
         // An unfinished location is played through maingame.lua, becomes the next location, and
         // is cleared from the progress.
         p.lastNotCompletedLocation = "hall";
       },
       1, {"switch MainMenu scripts/maingame.lua"}, "", "hall",
       [](GameProgress_t& p) { EXPECT_TRUE(p.lastNotCompletedLocation.IsEmpty()); }},
      {"diary due",
       [](GameProgress_t& p) {
         p.firstRun = 0;
         // A due diary comes before the unfinished location: the diary route opens through the
         // shadow, and the unfinished location is kept for later.
         p.lastDiaryLocation = "attic";
         p.lastNotCompletedLocation = "hall";
       },
       1, {"diary attic"}, "scripts/diarywin.lua", "",
       [](GameProgress_t& p) { EXPECT_EQ(p.lastNotCompletedLocation, TSharedString("hall")); }},
      {"a level's mini-game", [](GameProgress_t& p) { p.lastMinigame = "mg01"; }, 1, {}, "scripts/mg01.lua", "",
       [](GameProgress_t& p) { EXPECT_EQ(p.firstRun, 1); }},
      // Window names and script names may differ in letter case.
      {"mini-game by a window name in another case", [](GameProgress_t& p) { p.lastMinigame = "Sudoku"; }, 1, {},
       "scripts/Sudoku.lua", "", [](GameProgress_t& p) { EXPECT_EQ(p.lastMinigame, TSharedString("Sudoku")); }},
      // A saved name without a script (data changed since) must not hold
      // "play" on a dark screen: the game goes on where the progress says.
      {"mini-game without a script", [](GameProgress_t& p) { p.lastMinigame = "Gone"; }, 1,
       {"switch MainMenu scripts/maingame.lua"}, "", "garden",
       [](GameProgress_t& p) { EXPECT_TRUE(p.lastMinigame.IsEmpty()); }},
      // A saved record is outside input: a name that is neither a mini-game
      // window nor a level's mini-game never runs as a script.
      {"a player-folder script", [](GameProgress_t& p) { p.lastMinigame = "user:scripts/mg01.lua"; }, 1,
       {"switch MainMenu scripts/maingame.lua"}, "", "garden",
       [](GameProgress_t& p) { EXPECT_TRUE(p.lastMinigame.IsEmpty()); }},
      {"another data script", [](GameProgress_t& p) { p.lastMinigame = "scripts/mg01.lua"; }, 1,
       {"switch MainMenu scripts/maingame.lua"}, "", "garden",
       [](GameProgress_t& p) { EXPECT_TRUE(p.lastMinigame.IsEmpty()); }},
      // A saved location that main.xml lacks is forgotten: play goes on.
      {"unknown unfinished and diary locations",
       [](GameProgress_t& p) {
         p.firstRun = 0;
         p.lastDiaryLocation = "nowhere";
         p.lastNotCompletedLocation = "::/tmp/gone";
       },
       1, {"start MainMenu"}, "", "",
       [](GameProgress_t& p) {
         EXPECT_TRUE(p.lastDiaryLocation.IsEmpty());
         EXPECT_TRUE(p.lastNotCompletedLocation.IsEmpty());
       }},
      {"next location", [](GameProgress_t& p) { p.firstRun = 0; }, 1, {"start MainMenu"}, "", "",
       [](GameProgress_t& p) { EXPECT_EQ(p.firstRun, 0); }},
      {"finished game: starts over",
       [](GameProgress_t& p) {
         p.firstRun = 0;
         p.levelId = 9;
       },
       0, {"start MainMenu", "start MainMenu"}, "", "",
       [](GameProgress_t& p) {
         EXPECT_EQ(p.firstRun, 1);
         EXPECT_NE(p.levelId, 9);
       }},
  };
  // Only these two scripts exist, so "mg01" and the "Sudoku" window find one, while "Gone" does
  // not; sizeof minus 1 leaves out the terminating null.
  static const char kGameScript[] = "-- a mini-game's screen";
  for (const char* script : {"scripts/mg01.lua", "scripts/sudoku.lua"})
    RegisterMemoryFile(script, kGameScript, sizeof kGameScript - 1);
  // Created once, before the cases; every case plays as this player.
  GetPlayerProfiles()->CreateNewUser("Ann");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameProgress_t& progress = GetGameProgress();
    // Reset comes before setup, so each case starts from the same default progress and changes
    // only its own fields.
    progress.Reset();
    c.setup(progress);
    // A choice given up in the developer's chooser never holds the story.
    progress.levelSelect = true;
    // Emptied so that the location check below sees only what Play set.
    SetNextLocName("");
    routes.calls.clear();
    routes.locationsLeft = c.locationsLeft;
    script.scripts.clear();
    // NextScript is static and outlives the menu, so a value from the previous case would
    // otherwise remain.
    TShadow::NextScript.clear();
    TMainMenu* menu = OpenMenu();
    Click(10, 10);
    EXPECT_EQ(routes.calls, c.calls);
    EXPECT_EQ(TShadow::NextScript, c.shadowTo);
    // shadow.lua must be opened exactly once when a shadow target is expected, and never when the
    // target is empty.
    EXPECT_EQ(CountScript("DoModal('scripts/shadow.lua')"), std::string(c.shadowTo).empty() ? 0u : 1u);
    if (*c.shadowTo) {
      EXPECT_EQ(TShadow::PopName, "MainMenu");
    }
    // Cases that do not go through maingame.lua expect an empty name here.
    EXPECT_EQ(GetNextLocName(), TSharedString(c.nextLocation));
    EXPECT_FALSE(progress.levelSelect);
    c.check(progress);
    // A second press while the first is under way does nothing.
    EXPECT_TRUE(menu->IsBusy());
    Click(10, 10);
    // An unchanged count proves that the second press started no route.
    EXPECT_EQ(routes.calls.size(), c.calls.size());
    EXPECT_EQ(CountScript("DoModal('scripts/shadow.lua')"), std::string(c.shadowTo).empty() ? 0u : 1u);
    // Closes the menu's modal window; Settle deletes it before the next case opens another.
    manager.PopModal();
    Settle();
  }
  // Log() reads the whole log file, so errors from every case are present; some expected lines are
  // only the start of the full message.
  for (const char* line : {"ERROR: play: the saved mini-game 'Gone' is not one of the game's mini-games",
                           "ERROR: play: the saved mini-game 'user:scripts/mg01.lua' is not one",
                           "ERROR: play: the saved diary location 'nowhere' is not a location of main.xml",
                           "ERROR: play: the saved unfinished location '::/tmp/gone' is not a location"})
    EXPECT_NE(Log().find(line), std::string::npos) << line << Log();
}

TEST_F(MainMenuTest, AFinishedGameStartsOverWithTheCredits) {
  // Opening the menu with gameFinished set and no mini-game left clears the flag and puts one
  // entry on the modal stack. With a saved mini-game left, the flag stays set and nothing is
  // pushed.
  GetPlayerProfiles()->CreateNewUser("Ann");
  for (bool miniGameLeft : {false, true}) {
    SCOPED_TRACE(miniGameLeft);
    GameProgress_t& progress = GetGameProgress();
    progress.Reset();
    progress.firstRun = 0;
    progress.gameFinished = 1;
    progress.lastMinigame = miniGameLeft ? "mg01" : "";
    OpenMenu();
    EXPECT_EQ(progress.gameFinished, miniGameLeft ? 1 : 0);
    EXPECT_EQ(GetModalStack()->GetEntries().size(), miniGameLeft ? 0u : 1u);
    while (!GetModalStack()->GetEntries().empty()) GetModalStack()->PopModal(nullptr, 0, false);
    manager.PopModal();
    Settle();
  }
}

// The developer's key opens the location chooser only with main.xml's cheat
// setting on; the location chosen there is played on its own.
TEST_F(MainMenuTest, TheDeveloperKeyOpensTheLocationChooserBehindTheCheatSetting) {
  // Only the "1" setting together with kKeyEnterLevel opens the chooser; "abc" is not read as on.
  // The chooser's opening is also seen in levelSelect and in underscores being allowed in text
  // edits.
  GetPlayerProfiles()->CreateNewUser("Ann");
  struct Case {
    const char* cheat;
    uint8_t key;
    bool opens;
  } cases[] = {{"1", TMainMenu::kKeyEnterLevel, true}, {"0", TMainMenu::kKeyEnterLevel, false},
               {"1", 'K', false}, {"abc", TMainMenu::kKeyEnterLevel, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cheat) + " " + char(c.key));
    GetMainXml().RootElement()->FirstChildElement("Common")->SetAttribute("Cheet", c.cheat);
    GetGameProgress().Reset();
    // Turned off before each case, so the check shows whether the key turned it on.
    TCustomTextEdit::SetAllowUnderscore(false);
    script.scripts.clear();
    TMainMenu* menu = OpenMenu();
    EXPECT_FALSE(menu->OnKeyDown(c.key, 0));  // every key goes on
    EXPECT_EQ(CountScript("DoModal('scripts/enterlevel.lua')"), c.opens ? 1u : 0u);
    EXPECT_EQ(GetGameProgress().levelSelect, c.opens);
    EXPECT_EQ(TCustomTextEdit::GetAllowUnderscore(), c.opens);
    manager.PopModal();
    Settle();
    // Reloads the fixture main.xml, undoing the Cheet attribute this case wrote.
    LoadMainXml(true);
  }
}

TEST_F(MainMenuTest, TheFirstStartAsksForANameOnce) {
  // With no marker file the start counts as the first. In both runs the name dialog opens exactly
  // once, and with the marker present the corrupt-profile window opens as well.
  for (bool ranBefore : {false, true}) {
    SCOPED_TRACE(ranBefore);
    script.scripts.clear();
    FileDelete(TMainMenu::FirstRunMarker());
    // Opening for writing and closing at once leaves an empty marker file.
    if (ranBefore) FileClose(FileOpen(TMainMenu::FirstRunMarker(), kFileWriteBinary));
    TMainMenu* menu = OpenMenu();
    // Two updates show that the name dialog is not opened again on a later frame.
    menu->Update();
    menu->Update();
    EXPECT_EQ(CountScript("DoModal('scripts/firstentername.lua')"), 1u);
    // With the words a plain message tells when the notice cannot be shown.
    EXPECT_EQ(CountScriptsBeginning("DoModal('scripts/CorruptProfilewindow.lua', '"), ranBefore ? 1u : 0u);
    ASSERT_EQ(GetModalStack()->GetEntries().size(), 1u);
    EXPECT_EQ(GetModalStack()->GetEntries()[0].mode, 4);

    // The dialog's script creates the player after the menu heard the answer.
    TWindow dialog;
    dialog.SetName("FirstEnterName");
    // Answering the name dialog makes the menu write the marker; MarkFirstRun then reports false
    // because the marker already exists.
    GetModalStack()->PopModal(&dialog, 3, false);
    EXPECT_TRUE(FileExists(TMainMenu::FirstRunMarker()));
    EXPECT_FALSE(TMainMenu::MarkFirstRun());
    GetPlayerProfiles()->CreateNewUser("Robin");
    // The welcome name is read again from the profiles, so it follows the player created after the
    // answer.
    menu->SetWelcomeName();
    EXPECT_EQ(menu->GetShownName(), TSharedString("Robin"));
    menu->Update();
    EXPECT_EQ(CountScript("DoModal('scripts/firstentername.lua')"), 1u);
    manager.PopModal();
    Settle();
    // Deleting the player makes the next iteration start with no players again.
    GetPlayerProfiles()->DeleteUser(0);
  }
}

TEST_F(MainMenuTest, QuitAsksFirst) {
  GetPlayerProfiles()->CreateNewUser("Ann");
  // Answer 2 refuses and answer 1 confirms; only the confirming answer runs QuitFromGame, and
  // after either answer the menu is no longer busy.
  for (int32_t answer : {2, 1}) {
    SCOPED_TRACE(answer);
    script.scripts.clear();
    TMainMenu* menu = OpenMenu();
    Click(110, 10);
    // The question is asked only after the menu has darkened, which takes a number of frames; 40
    // updates are enough for it to finish.
    for (int i = 0; i < 40; ++i) menu->Update();  // the menu darkens, then asks
    EXPECT_EQ(CountScript("TestQuitFromGame()"), 1u);
    TWindow dialog;
    dialog.SetName("YesNo");
    GetModalStack()->PopModal(&dialog, answer, false);
    EXPECT_EQ(CountScript("QuitFromGame()"), answer == 1 ? 1u : 0u);
    EXPECT_FALSE(menu->IsBusy());
    manager.PopModal();
    Settle();
  }
}

TEST_F(MainMenuTest, ClicksWaitForTheFirstFrame) {
  GetPlayerProfiles()->CreateNewUser("Ann");
  GetGameProgress().Reset();
  // Opened without OpenMenu's Draw call, so the first click must be ignored.
  TMainMenu* menu = OpenDialog<TMainMenu>(MapStyle{{"playbutt", Button("play", 0)}}, "MainMenu");
  Click(10, 10);
  EXPECT_TRUE(routes.calls.empty());
  menu->Draw();
  Click(10, 10);
  EXPECT_EQ(routes.calls.size(), 1u);
}

// A pictures file with a picture set (placed and scaled) and an emitter
// that starts with the menu.
const char* kPictures = R"(<MenuPictures>
  <Pict pos="100,50" scale="1">
    <Item name="pics/lamp" pos="10,20" CanSelect="0"/>
    <Item name="pics/moth" pos="200,40" CanSelect="0"/>
  </Pict>
  <EmitterManager>
    <ParticlesSystem><Emitter file="menu/effects.xml" loop="MAGIC_LOOP"/></ParticlesSystem>
    <emitter name="dust" xPos="400" yPos="500"/>
  </EmitterManager>
</MenuPictures>)";

// The effect file that the emitter section loads; the "dust" emitter it defines is placed by the
// pictures file.
const char* kEffects = R"(<effects>
  <emitter name="dust" x="0" y="0" duration="1" loop="1">
    <particles texture="b.png" framewidth="4" frameheight="4" rate="20"/>
  </emitter>
</effects>)";

TEST_F(MainMenuTest, ThePicturesFileGivesAPictureSetAndEmitters) {
  // Cases: a good file gives 2 pictures and running emitters. No file gives nothing and no error,
  // as does a file with neither a picture set nor an emitter section. A broken or missing file
  // logs an error and gives nothing.
  GetPlayerProfiles()->CreateNewUser("Ann");
  dir.Write("assets/menu/pictures.xml", kPictures);
  dir.Write("assets/menu/effects.xml", kEffects);
  dir.Write("assets/menu/other.xml", "<MenuPictures><Shown/></MenuPictures>");
  dir.Write("assets/menu/broken.xml", "<MenuPictures><Pict>");
  // Registering the assets folder lets the style name files relatively, as in "menu/pictures.xml".
  RegisterFolderFiles(dir / "assets", "");
  // The particle library reads its effect files from the program's folder.
  const std::string startFolder = posixprocess::CurrentFolder();
  // Restored at the end of the test, so later tests run in the starting folder.
  posixprocess::SetCurrentFolder(dir.path());
  // Sizes for the two pictures, so they can be loaded and drawn.
  shelf.Add("pics/lamp", 30, 40);
  shelf.Add("pics/moth", 16, 16);
  const struct {
    const char* file;
    size_t pictures;
    bool emitters;
    bool errorLogged;
  } cases[] = {{"menu/pictures.xml", 2, true, false},
               {"", 0, false, false},
               {"menu/other.xml", 0, false, false},
               {"menu/broken.xml", 0, false, true},
               {"menu/missing.xml", 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MapStyle style{{"playbutt", Button("play", 0)}};
    if (*c.file) style.values["pictsFile"] = std::string(c.file);
    // Errors are searched only after this offset, so each case sees only its own log lines.
    const size_t logBefore = Log().size();
    TMainMenu* menu = OpenDialog<TMainMenu>(style, "MainMenu");
    // A menu without a picture set counts as having 0 pictures.
    EXPECT_EQ(menu->GetPictures() ? size_t(menu->GetPictures()->Count()) : 0u, c.pictures);
    EXPECT_EQ(menu->GetEmitters() != nullptr, c.emitters);
    EXPECT_EQ(Log().find("ERROR: main menu", logBefore) != std::string::npos, c.errorLogged) << Log();
    if (c.pictures > 0) {
      // Placed at the set's position, and drawn with the menu.
      const PictSmall_t* lamp = menu->GetPictures()->GetPict(0);
      EXPECT_EQ(lamp->screenRect.left, 110);
      EXPECT_EQ(lamp->screenRect.top, 70);
      // Empties the shelf's record, so only names drawn by the next Draw are returned.
      shelf.TakeNames();
      menu->Draw();
      const std::vector<std::string> drawn = shelf.TakeNames();
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), "pics/lamp"), drawn.end());
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), "pics/moth"), drawn.end());
    }
    if (c.emitters) {
      MP_Emitter* dust = menu->GetEmitters()->GetSystem().GetManager()->FindEmitter("dust");
      ASSERT_NE(dust, nullptr);
      EXPECT_EQ(dust->GetState(), MP_Emitter::kPlaying);
      // The x of 400 comes from the emitter element of the pictures file, not from the effect
      // file's x of 0.
      EXPECT_FLOAT_EQ(dust->GetPosition().x, 400);
      // After the display is restored the emitters are loaded afresh and run again.
      const EmitterManager_t* before = menu->GetEmitters();
      // Restoring the display replaces the emitter manager with a new one, so the old pointer must
      // differ from the new one.
      menu->RefreshTextures();
      ASSERT_NE(menu->GetEmitters(), nullptr);
      EXPECT_NE(menu->GetEmitters(), before);
      EXPECT_EQ(menu->GetEmitters()->GetSystem().GetManager()->FindEmitter("dust")->GetState(), MP_Emitter::kPlaying);
      for (int i = 0; i < 5; ++i) menu->Update();
    }
    manager.PopModal();
    Settle();
  }
  posixprocess::SetCurrentFolder(startFolder);
}

// Captions and models beside the pictures: the good ones are kept and
// drawn, each bad one is logged and left out.
TEST_F(MainMenuTest, ThePicturesFileGivesCaptionsAndModelsAndLeavesOutBadOnes) {
  // Only the first caption and the first model are valid. Captions are refused for a one-number
  // position, no label, zero width or a height of 99999; models for bad data, a missing file or no
  // position. That makes 7 errors.
  GetPlayerProfiles()->CreateNewUser("Ann");
  // One triangle: "TRIS", 3 vertices, 1 triangle, the vertices, the indices.
  std::string mesh = std::string("TRIS\x03\x00\x01\x00", 8) + std::string(48, '\0');
  mesh += std::string("\x00\x00\x01\x00\x02\x00", 6);
  // Written before the folder is registered, so the menu finds it as "menu/rose.mesh".
  dir.Write("assets/menu/rose.mesh", mesh);
  dir.Write("assets/menu/junk.mesh", "JUNK");
  dir.Write("assets/menu/deco.xml", R"(<MenuPictures>
  <Caption label="welcome" pos="512,200" size="300,30" angle="-3" fontsize="20" color="250,200,120,255"/>
  <Caption label="welcome" pos="512" size="300,30"/>
  <Caption pos="512,200" size="300,30"/>
  <Caption label="welcome" pos="512,200" size="0,30"/>
  <Caption label="welcome" pos="512,200" size="300,99999"/>
  <Model file="menu/rose.mesh" pos="800,400" radius="50" sway="10" period="4"/>
  <Model file="menu/junk.mesh" pos="800,400"/>
  <Model file="menu/missing.mesh" pos="800,400"/>
  <Model file="menu/rose.mesh"/>
</MenuPictures>)");
  RegisterFolderFiles(dir / "assets", "");
  MapStyle style{{"playbutt", Button("play", 0)}, {"pictsFile", std::string("menu/deco.xml")}};
  const size_t logBefore = Log().size();
  TMainMenu* menu = OpenDialog<TMainMenu>(style, "MainMenu");
  ASSERT_NE(menu->GetDecorations(), nullptr);
  EXPECT_EQ(menu->GetDecorations()->GetCaptionCount(), 1u);
  EXPECT_EQ(menu->GetDecorations()->GetModelCount(), 1u);
  size_t errors = 0;
  // Each search starts one past the last hit, so every error line after logBefore is counted once.
  for (size_t at = Log().find("ERROR: main menu", logBefore); at != std::string::npos;
       at = Log().find("ERROR: main menu", at + 1))
    ++errors;
  EXPECT_EQ(errors, 7u) << Log();
  // The model's log line carries the vertex and triangle counts read from the mesh file.
  EXPECT_NE(Log().find("main menu: model menu/rose.mesh shown at 800,400: 3 vertices, 1 triangles", logBefore),
            std::string::npos)
      << Log();
  // Update and Draw run the kept caption and model, with no check on what they draw.
  for (int i = 0; i < 3; ++i) menu->Update();
  menu->Draw();
  manager.PopModal();
  Settle();
}

TEST_F(MainMenuTest, ClassAndName) {
  // The registered factory must build a TMainMenu named "MainMenu" that is a window but not a
  // board widget.
  TWindow* w = static_cast<TWindow*>(GetFactoryFromClassId(TMainMenu::ClassId())());
  EXPECT_STREQ(w->GetClassName(), "TMainMenu");
  EXPECT_EQ(w->GetName(), TSharedString("MainMenu"));
  EXPECT_TRUE(w->IsKindOf(TWindow::ClassId()));
  EXPECT_FALSE(w->IsKindOf(TBoardWidget::ClassId()));
  delete w;
}

}  // namespace
