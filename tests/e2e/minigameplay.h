#pragma once
// Mini-games played through the real program as a person plays them: opened
// from the map (mapgames.h), then won by clicks worked out from the game's
// own data files, every step waiting for what it needs; and the checks that
// the win came by play and showed the string table's message.

#include <tinyxml.h>

#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

// One demo data file parsed; its root is null (and the running test fails)
// when it does not parse.
class DemoXml {
 public:
  DemoXml(const DemoData& demo, const std::string& rel);
  const TiXmlElement* Root() const { return document_.RootElement(); }
  // The root's first child of that name; fails the running test when missing.
  const TiXmlElement& Child(const char* name) const;

 private:
  TiXmlDocument document_;
  std::string rel_;
};

// A picture's size as its file gives it (".png" added when the name has no
// extension); 0 by 0 and a test failure when it cannot be read.
struct PictureSize {
  int w = 0, h = 0;
};
PictureSize SizeOf(const DemoData& demo, const std::string& picture);
// A picture's pixel; all 0 (and a test failure) outside it.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};
Rgba PicturePixel(const DemoData& demo, const std::string& picture, int x, int y);
// "RRGGBB", as the pixel waits take colours.
std::string Hex(const Rgba& colour);
// The colour of a picture's pixel as "RRGGBB".
std::string ColourAt(const DemoData& demo, const std::string& picture, int x, int y);

// The opaque pixel of a picture drawn with its top left at `at` over the
// field picture (drawn at 0, 0) that looks least like the field there, clear
// of the pointer's picture when the pointer rests at `pointer`: its screen
// point and both colours ("RRGGBB"). Fails the running test when the picture
// nowhere stands out from the field.
struct TellingPixel {
  ScreenPoint screen;
  std::string picture, field;
};
TellingPixel TellingPoint(const DemoData& demo, const std::string& picture, const std::string& field, ScreenPoint at,
                          ScreenPoint pointer);

// A harness step that waits up to ms for the pixel at p to be near one of the
// colours ("RRGGBB ..."); "trypixel" when optional.
std::string PixelIs(const ScreenPoint& p, const std::string& colours, int ms, bool optional = false);

class MiniGamePlay {
 public:
  MiniGamePlay();
  const DemoData& Demo() const { return demo_; }

  // Steps from the program's start that open a mini-game as a player does
  // (OpenFromMap of mapgames.h): they end once the game's window (the top
  // modal window named windowName) is on top and settled.
  std::string OpenFromMap(const std::string& mapButton, const std::string& windowName) const;
  // Once the game has logged its win: steps that wait for its message, keep
  // a frame of it for the screenshot tour (TourShot), close it with its OK
  // button and wait until it has gone.
  std::string CloseWinMessage(const std::string& shot) const;
  // The pane's start button pressed once the game's window is settled.
  std::string PressStart(const std::string& windowName) const;

  // Runs the steps (a quit is added) with the demo data, from a first start.
  ProgramResult Run(const std::string& steps) const;

  // The run ended cleanly with no wait timed out and nothing skipped, the
  // window showed the win label, whose text is the string table's, the game
  // logged `wonLine` and no label was missing.
  void ExpectWonByPlay(const ProgramResult& result, const std::string& windowName, const std::string& wonLine,
                       const std::string& winLabel) const;

 private:
  ProgramSandbox sandbox_;
  std::string data_;
  DemoData demo_;
};
