#pragma once
// Playing the demo game through the harness from its own data: button
// places read from the screen scripts and settings that draw them, hidden
// items found where the level files put them, and the saved progress read
// and written through the game's own preferences code. Every step waits for
// the state it needs (a settled screen, a log line, a pixel); the waits'
// times are ceilings for a hung program, never what makes a step pass.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/programrun.h"

class ProgramSandbox;
struct Frame;

struct ScreenPoint {
  int x = 0, y = 0;
};

// A rectangle of the screen, right and bottom exclusive.
struct ScreenBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  ScreenPoint Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

class TiXmlElement;

// A button on the screen and the pictures it shows when it can be pressed
// (normal and hovered).
struct ScreenButton {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::string> pictures;
  ScreenPoint Centre() const { return {x + w / 2, y + h / 2}; }
};

// The opaque pixel of a picture file nearest the picture's centre, on the
// screen with the picture's top-left corner at (left, top).
bool OpaquePointNearCentre(const std::filesystem::path& png, int left, int top, ScreenPoint& out);

// Harness steps, each ending in ';'.

// The limit of a wait: a minute in which the state does not come and the
// program shows no progress towards it (the harness counts a new log line or
// another busy screen as progress; two minutes at most). Only a stuck
// program reaches it, even a sanitizer build on a machine whose every core
// is busy; a wait that reaches it ends the run with the harness's report of
// the step.
constexpr int kScreenWaitMs = 60000;
// The limit of a wait for a step that is itself long (a lantern's light that
// turns every few seconds of game time, however slowly the game runs).
constexpr int kLongStepWaitMs = 180000;

// Waits until the screen (a top modal window's name, as the harness header
// lists them) is on top and settled; with optional, a wait that times out
// says nothing (for a screen that may not come, followed by UnlessCame).
std::string Settled(const std::string& screen, int waitMs = kScreenWaitMs, bool optional = false);
// Waits until whatever window is on top is settled.
std::string SettledAny(int waitMs = kScreenWaitMs);
// Waits until one of the screens ("A|B|...") is on top and settled: for a
// game that may have moved on by itself meanwhile. IfTop plays what came.
std::string SettledOneOf(const std::string& screens, int waitMs = kScreenWaitMs);
// The steps, left out unless the last SettledOneOf saw that screen on top.
std::string IfTop(const std::string& screen, const std::string& steps);
// A click on the screen once it is on top and settled.
std::string ClickWhenSettled(const std::string& screen, const ScreenPoint& p);
// Waits for a line of the program's log after the last one waited for; the
// next wait searches from its end.
std::string Logged(const std::string& text, int waitMs = kScreenWaitMs);
// The same for lines that may come in either order: the next wait searches
// from where this one started.
std::string LoggedInAnyOrder(const std::string& text, int waitMs = kScreenWaitMs);
// The steps, left out unless this run's log holds the text now.
std::string IfLogged(const std::string& text, const std::string& steps);
// The steps, left out when this run's log holds the text now.
std::string UnlessLogged(const std::string& text, const std::string& steps);
// The log line that begins each load of a location.
std::string LoadingLine(const std::string& location);
// The same for the text after the latest line holding the anchor (the
// latest load of a location, where another player loaded it before).
std::string IfLoggedSince(const std::string& anchor, const std::string& text, const std::string& steps);
std::string UnlessLoggedSince(const std::string& anchor, const std::string& text, const std::string& steps);
// Keeps the pixels of a box under a name; the waits compare the box with them.
std::string Mark(const std::string& name, const ScreenBox& box);
// Waits until the box differs from its mark by more than delta (mean
// channel difference), differs by delta or less, or is brighter by more
// than delta.
std::string Changed(const std::string& name, int delta, int waitMs = kScreenWaitMs);
// Has every frame drawn from now on compared with the mark; Watched waits
// until one of them differed by more than delta, and ends the watch: a
// change of a moment is seen however slowly the waits come.
std::string Watch(const std::string& name);
std::string Watched(const std::string& name, int delta, int waitMs = kScreenWaitMs);
std::string Unchanged(const std::string& name, int delta, int waitMs = kScreenWaitMs);
std::string Brighter(const std::string& name, int delta, int waitMs = kScreenWaitMs);
// Waits until a sound capture file has grown by the given seconds of
// 44.1 kHz 16-bit stereo sound since the step began.
std::string Recorded(const std::string& capture, double seconds, int waitMs = kScreenWaitMs);
// Waits until the box's mean brightness (0-255) is above the level.
std::string BrightAbove(const ScreenBox& box, int level, int waitMs = kScreenWaitMs);

// A click, then paceMs before the next step (pacing of input, never a wait
// for a state).
std::string Click(const ScreenPoint& p, int paceMs = 0);
std::string Wait(int ms);
// A click only when the last wait saw what it waited for / did not (for a
// harness test of the conditions; a play waits for the state instead).
std::string IfClick(const ScreenPoint& p);
std::string RetryClick(const ScreenPoint& p);
// The steps, left out whole when the last wait saw what it waited for / did not.
std::string UnlessCame(const std::string& steps);
std::string IfCame(const std::string& steps);

// Reads the built demo data (the "assets" folder of a demo copy).
class DemoData {
 public:
  explicit DemoData(std::filesystem::path assets) : assets_(std::move(assets)) {}
  const std::filesystem::path& Assets() const { return assets_; }

  // A MenuButton(name, x, y) or DialogButton(name, x, y) of a menu script; a
  // "name;x,y,w,h;font;ink;ink;size;normal;pressed;hover" descriptor in a
  // script or XML file; a window-relative Button{ name = ... } inside a
  // script's Window{}. Each fails the running test when the data lacks it.
  ScreenButton MenuButton(const std::string& script, const std::string& name) const;
  ScreenButton DialogButton(const std::string& script, const std::string& name) const;
  ScreenButton Descriptor(const std::string& file, const std::string& name) const;
  ScreenButton WindowButton(const std::string& script, const std::string& name) const;
  // The first Bitmap{ x = .., y = .., image = ".." } of a script, sized as its picture.
  ScreenButton Picture(const std::string& script) const;
  // Waits (up to waitMs) until the button is shown, as its own picture; the
  // harness reports a wait that times out unless it is optional. With a
  // shade, the picture as a black overlay of that alpha dims it counts too.
  // Waits until the rim of the button's first picture shows at the middle of
  // its left edge, within a tolerance that the cream paper and brown ink of
  // a card under it (the keeper's letter flying in) do not come within.
  std::string RimShown(const ScreenButton& button, int waitMs = kScreenWaitMs) const;
  std::string Shown(const ScreenButton& button, int waitMs = kScreenWaitMs, bool optional = false,
                    float shade = 0) const;
  // The alpha of the black shadow the tutorial lays over the whole screen
  // while its panel shows (main.xml's gamepanel), 0 without one.
  float TutorialShade() const;
  // Waits until the button's picture has gone from its place; quiet: a
  // wait that times out is not reported (ShownShare tells afterwards).
  std::string Gone(const ScreenButton& button, int waitMs = kScreenWaitMs) const;
  // The share (0-1) of the button's first picture's opaque pixels that a
  // kept frame (a "shot" PPM) shows at the button's place, each channel
  // within 40.
  double ShownShare(const std::string& shotPath, const ScreenButton& button) const;
  // The same for a frame at hand.
  double ShownShare(const Frame& frame, const ScreenButton& button) const;
  // Clicks the button once its screen is on top and settled.
  std::string PressOn(const std::string& screen, const ScreenButton& button) const {
    return ClickWhenSettled(screen, button.Centre());
  }
  // Waits until the button is shown, clicks it and paces afterMs; for a
  // button whose screen has no name of its own (PressOn where it has one).
  std::string Press(const ScreenButton& button, int afterMs = 0, int waitMs = kScreenWaitMs,
                    bool optional = false) const;
  // A window's button pressed once it shows and the screen is settled,
  // which the window takes: nothing is clicked again (retryEveryMs is left
  // for older callers).
  std::string PressAway(const ScreenButton& button, int afterMs, int retryEveryMs = 1000) const;
  // Waits until a found item's caption card has gone: the scene counts as
  // unsettled while it shows.
  std::string CaptionCardGone(const TiXmlElement& level, const char* info) const;

  // A level's comics skipped on its way into a location: its skip button
  // pressed, unless the comics (which run on the game's clock) ended by
  // themselves first and the location's screen came.
  std::string SkipComics() const;
  // A location's arrival: its scene loaded, its screen settled and a first
  // visit's tutorial panel skipped.
  std::string Arrive(const std::string& location) const;
  // Finds every item of a location's lists in list order, each clicked on
  // its picture's opaque pixel nearest the picture's centre once the scene
  // is settled, and waited for until the log has it found; a list's next
  // list is waited for as it comes in, and an entry its shuffle left out is
  // not clicked. A quest entry's cut-scene is skipped with its button. Fails
  // the running test when a listed item has no placed picture.
  std::string FindAllItems(const std::string& location) const;
  // The same, one self-contained piece of steps per picture.
  std::vector<std::string> ItemFinds(const std::string& location) const;
  // A first visit's tutorial panel skipped, when the location has a tutorial
  // that shows on arrival and its panel showed in this run.
  std::string SkipTutorial(const std::string& location) const;
  // The tutorial panel's skip on a screen (a location's MainGame, a
  // mini-game's window), when this run's log has the tutor's first step shown.
  std::string SkipTutorialOn(const std::string& screen, const std::string& tutor) const;
  // The location's letter OK button; false when it has no letter.
  bool LetterOk(const std::string& location, ScreenButton& ok) const;
  // The win message's OK, or the keeper's letter's in its place.
  std::string ConfirmWin(const std::string& location) const;
  // A location left through its menu's "Main menu" and yes; the main menu
  // (or the first name's dialog, without a player) comes next.
  std::string LeaveToMainMenu() const;

  std::string Read(const std::string& rel) const;

 private:
  // " X Y TOL COLOURS" of a pixel the button's pictures draw opaque, as the
  // pixel waits take it; empty (and a test failure) when there is none.
  std::string PixelOf(const ScreenButton& button, float shade = 0) const;
  std::filesystem::path assets_;
};

// Replaces a data file linked into a sandbox with a copy in which every
// attribute="NUMBER" of that name is `factor` times as large. A test whose
// behaviour is not the game's clock makes a part that runs on it (a
// cut-scene's parts, the hedge maze's lantern turns) hold still while it
// plays, so that no step races it. Gives how many values it changed.
int StretchDataTimes(const std::filesystem::path& file, const std::string& attribute, double factor);

// Plays a cut-scene or comics file of a sandbox's data `factor` times as
// slowly: its frame sets, skip points, captions and shadow cues all stretch,
// so they keep their order. A test that clicks a skip point, or presses the
// skip button while the scene still plays, then meets the part it is about
// however late a busy machine lets the click come.
void SlowCutScene(const std::filesystem::path& file, double factor);

// The demo's comics and the library's cut-scene, under a data folder's assets.
std::vector<std::filesystem::path> StoryScenes(const std::filesystem::path& assets);

// How much of the screen a dialog's shade lets through (0-1): one minus the
// alpha of scripts/menustyle.lua's kDimmer ("picture;x,y,w,h;fade;alpha").
// Negative, and a failure of the running test, when it names none.
double ThroughTheShade(const DemoData& demo);

// The quit question's yes or no, as the demo's scripts/quitverifywin.lua places it.
ScreenButton QuitAnswer(bool yes);

// The window's close button, then the quit question's yes (scripts/quitverifywin.lua).
std::string QuitWithYes();

// A main loop that goes straight into a location, skipping the menus.
std::string MainLoopInto(const std::string& location);
// The same, with the player where the story has the location (the locations
// before it passed): leaving it goes on as in the story.
std::string MainLoopIntoStory(const std::string& location);

// A main loop that shows one screen, scripts/empty.lua, which the test
// writes itself.
inline constexpr const char* kOneEmptyScreenLoop = R"(-- One empty screen.
return function()
  DoMainWindow("scripts/empty.lua")
  while true do WaitForMessage() end
end
)";

// A location's level file read for play: where its pictures lie on the
// screen (a close-up's pictures at its screen's place), its tools' places
// and the tools pane's cells. Steps it builds end in ';'.
class LocationPlan {
 public:
  LocationPlan(const DemoData& demo, const std::string& location);

  // Where a click takes the picture: the middle of its box when it takes
  // clicks anywhere in it (HitByRect), else its opaque pixel nearest its
  // centre. Fails the running test when the level does not place it.
  ScreenPoint PointOn(const std::string& picture) const;
  // A click on the picture once the scene is settled.
  std::string ClickOn(const std::string& picture, int paceMs = 0) const {
    return ClickWhenSettled("MainGame", PointOn(picture)) + (paceMs > 0 ? Wait(paceMs) : std::string());
  }
  // A click on the picture, then a wait until the log has it found.
  std::string Find(const std::string& picture) const;
  std::string MoveOn(const std::string& picture) const;
  // Waits until a picture of the main screen shows.
  std::string Shown(const std::string& picture, int waitMs = kScreenWaitMs, bool optional = false) const;
  // The picture's box on the screen (a close-up's picture at its screen's place).
  ScreenBox BoxOf(const std::string& picture) const;
  // Waits until the tool's button shows in the slot-th cell of the tools
  // pane from the top.
  std::string ToolShownIn(int slot, const std::string& toolId, int waitMs = kScreenWaitMs) const;
  // How much of the picture (a close-up's picture at its screen's place) /
  // of the tool's button in the slot-th cell a kept frame shows
  // (DemoData::ShownShare).
  double ShownShare(const std::string& shotPath, const std::string& picture) const;
  double ToolShare(const std::string& shotPath, int slot, const std::string& toolId) const;
  // The middle of a tool's place rectangle.
  ScreenPoint ToolPlace(const std::string& toolId) const;
  // Once the scene is settled, clicks the tool's button in the tools pane
  // (looked for in the slot-th cell from the top first, then in the others)
  // and waits until the tool is taken up.
  std::string TakeTool(int slot, const std::string& toolId) const;
  // The main scene's pictures of the lists that need neither a tool nor
  // another picture, in the level's order.
  std::vector<std::string> FreeItems() const;
  // The tool a picture gives when found; empty when none.
  std::string ToolOf(const std::string& picture) const;
  // The pictures of the level's lists, in the level's order.
  const std::vector<std::string>& ListedPictures() const { return listed_; }
  // The screen a picture lies on: 1 the scene, 2 and on its close-ups.
  int ScreenOf(const std::string& picture) const;
  // Whether the level hides the picture until play shows it (vis="0").
  bool StartsHidden(const std::string& picture) const;

 private:
  struct Placed {
    ScreenPoint at;
    int screen = 1;
    bool byRect = false;
    bool free = false;  // needs no tool or other picture
    bool hidden = false;  // hidden until play shows it
    std::string tool;
  };
  const DemoData& demo_;
  std::string location_;
  std::map<std::string, Placed> placed_;
  std::vector<std::string> order_;
  std::map<int, ScreenPoint> screens_;  // close-up screens' places, by number
  std::map<std::string, ScreenPoint> toolPlaces_;
  std::map<std::string, std::vector<std::string>> toolPictures_;  // a button's normal and hovered pictures
  std::vector<std::string> listed_;
  ScreenPoint paneTop_;
  int cellWidth_ = 0, cellHeight_ = 0;

  // The picture as a button at its place on the main screen; false (and a
  // test failure) when the level has no such picture there.
  bool MainScreenPicture(const std::string& picture, ScreenButton& out) const;
  // The tool's button in the slot-th cell of the pane.
  ScreenButton PaneCell(int slot, const std::string& toolId) const;
};

// The attic from its arrival to the chest's close-up: the things lying about
// found, the flash light taken up to open the dark corner's close-up, the key
// and the charm found by its light (the emptied close-up closes itself), the
// key taken up to open the chest and the open chest's close-up opened. Shots
// "dark" (the pointer over the key in the dark) and "chest" (the chest's
// close-up) go to shotFolder when it is given.
std::string AtticIntoTheChest(const LocationPlan& attic, const std::string& shotFolder = {});
// The attic from its arrival to the dark corner's close-up opened with the
// flash light found first of the things lying about, so that it waits hidden
// in the pane, until the guide's first step there ("dark") shows. Empty, and
// a failure of the running test, when the level does not list the light last
// among those things.
std::string AtticDarkWithTheLightHidden(const LocationPlan& attic);
// The harbour from its arrival to its last find: the things that need no
// tool found, then each tool taken from the pane and used where it acts (the
// watering can on the wilted rose, the plank over the gap, the hook on the
// letter), and what each brought out found; the door's key is left in the
// pane, at its top. A shot of the pane with the three tools goes to
// toolsShot when it is given, a shot of the boat hook in hand over the
// letter to hookShot.
std::string HarbourEveryThingFound(const LocationPlan& harbour, const std::string& toolsShot = {},
                                   const std::string& hookShot = {});
// The same, then the key in the door and a click on the open door. atTheDoor
// comes after the key's use, with the pointer resting where the key was used.
std::string HarbourToTheOpenDoor(const LocationPlan& harbour, const std::string& toolsShot = {},
                                 const std::string& atTheDoor = {}, const std::string& hookShot = {});

// The current player's progress as the program saved it in the sandbox's
// prefs.dat (the data folder's settings give the key), and the number of
// players stored. False when the file is missing or does not load completely.
bool LoadSavedProgress(const ProgramSandbox& sandbox, const DemoData& demo, GameProgress_t& progress,
                       int* players = nullptr);
// A player's saved progress and name, by the player's index (the order in
// which the players were made). False as above.
bool LoadPlayerProgress(const ProgramSandbox& sandbox, const DemoData& demo, int player, GameProgress_t& progress,
                        std::string* name = nullptr);
// Loads the current player's saved progress, applies `change` and saves it
// back, as the game would at its next save.
bool ChangeSavedProgress(const ProgramSandbox& sandbox, const DemoData& demo,
                         const std::function<void(GameProgress_t&)>& change);
// The same for a player by index (kCurrentPlayer: the current one).
constexpr int kCurrentPlayer = -2;
bool ChangePlayerProgress(const ProgramSandbox& sandbox, const DemoData& demo, int player,
                          const std::function<void(GameProgress_t&)>& change);
// Sets the stored current-player index, as a stale or damaged file holds it.
bool ChangeSavedCurrentPlayer(const ProgramSandbox& sandbox, const DemoData& demo, int index);
// The same with the stored text itself, which need not be a number that fits.
bool ChangeSavedCurrentPlayer(const ProgramSandbox& sandbox, const DemoData& demo, const std::string& stored);
