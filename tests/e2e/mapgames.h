#pragma once
// Mini-games played through the real program as a player meets them: a
// first player named, the main menu's map, the game's button on it and
// "Play"; the side pane's buttons; the win message and its OK. Steps end in
// ';' like the other harness helpers.

#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/demoplay.h"

struct ProgramResult;

// A pixel wait: "waitpixel MS X Y TOL RRGGBB..." (or trypixel, gonepixel).
std::string PixelWait(const char* verb, int ms, const ScreenPoint& at, int tolerance, const std::string& colours);
// A picture file of the demo's data, decoded; false when it cannot be read.
bool DecodePicture(const DemoData& demo, const std::string& picture, TDecodedImage& image);
// "RRGGBB" of a picture's pixel (x, y), or empty when it lies outside or is
// not opaque.
std::string ColourAt(const TDecodedImage& image, int x, int y);

// The game's button on the map (its name in main.xml's MapMgMenu).
ScreenButton MapGameButton(const DemoData& demo, const std::string& name);
// A button of the map's own ("map_go", "map_back") in scripts/map.lua.
ScreenButton MapMenuButton(const DemoData& demo, const std::string& label);

// A mini-game as the demo's map opens it: its map button, its window, and
// whether the demo greets it with a tutor step first.
struct MapGame {
  const char* mapButton;
  const char* window;
  bool tutorFirst;
};

// The ten mini-games of the demo's map.
extern const std::vector<MapGame> kMapGames;

// From the program's start to the game's window: the first player named,
// the map opened from the main menu, the game's button there (its name in
// main.xml's MapMgMenu, e.g. "mg01") and Play, until the window logs
// "<window>: level ... opened" and its screen is on top and settled. A game
// that greets the player with a tutor step (tutorFirst) has it skipped first.
std::string OpenFromMap(const DemoData& demo, const std::string& mapButton, const std::string& window,
                        bool tutorFirst = false);
// A button of the side pane (scripts/minigame.xml: "butstart", "butskip", ...).
ScreenButton PaneButton(const DemoData& demo, const std::string& name);
// Waits until the pane button shows whole: the skip button is wiped in from
// the left and takes clicks only once it is all there. An optional wait that
// times out says nothing (followed by IfClick or UnlessCame).
std::string PaneButtonWhole(const DemoData& demo, const ScreenButton& button, int waitMs = 60000,
                            bool optional = false);
// The win message's OK, pressed once it shows.
std::string PressWinMessageOk(const DemoData& demo);

// A started real-time game (window: its window's name) skipped as a person
// does: Skip, then Yes to the question. Until Skip opens its question the
// game runs on, so each round waits for whichever screen comes and plays it:
// Skip on the game, Yes on the question, OK on a lose message (the hedge
// maze's lanterns caught the player: the level starts again), nothing once the win message shows. The rounds end with the win
// logged. pauseBeforeSkip goes before each press of Skip: a test puts there
// a wait for the game's own timer running out (which leaves itself out once
// it came).
std::string SkipWhileItRuns(const DemoData& demo, const std::string& window, const std::string& pauseBeforeSkip = {});

// QX_TOUR_DIR=folder keeps frames of the played games as NAME.ppm
// (tools/screenshots/run.sh --tour): the shot step, or nothing without it.
std::string TourShot(const std::string& name);

// The run ended well and the game was won by play: the window logged its win
// with the label, the label's text is in data/strings.xml, no label was
// missing, no wait timed out and nothing was skipped.
void ExpectWonWithStringTableText(const ProgramResult& result, const std::string& window,
                                  const std::string& label);
