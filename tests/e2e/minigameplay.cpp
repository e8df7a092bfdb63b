/*
 * Helpers for the mini-game tests that read the demo's data and build the event script the program
 * plays. Pictures decode through DecodeOrFail, which fails the running test and leaves the caller
 * to return an empty size, colour or point, so a test goes on to its other checks. MiniGamePlay
 * links a sandbox to the demo data once, and its methods return event strings to join in order.
 * Run plays the joined string with a closing "quit", and ExpectWonByPlay reads the win from the
 * log.
 */
#include "tests/e2e/minigameplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/picturefile.h"

namespace fs = std::filesystem;

namespace {

// A picture of the demo (".png" added when the name has no extension);
// fails the running test when it cannot be read.
bool DecodeOrFail(const DemoData& demo, const std::string& picture, TDecodedImage& image) {
  // "title" is read as "title.png", and "title.jpg" is read as it is.
  const std::string file = fs::path(picture).has_extension() ? picture : picture + ".png";
  const bool ok = DecodePictureFile(demo.Assets() / file, image);
  EXPECT_TRUE(ok) << "cannot read the picture " << file;
  return ok;
}

}  // namespace

DemoXml::DemoXml(const DemoData& demo, const std::string& rel) : rel_(rel) {
  const std::string text = demo.Read(rel);
  document_.Parse(text.c_str());
  // A document that does not parse is kept, and its root is then null for Child.
  EXPECT_NE(document_.RootElement(), nullptr) << rel << " does not parse";
}

const TiXmlElement& DemoXml::Child(const char* name) const {
  // A missing child gives a shared empty element, so callers read on without null checks once the
  // test has failed.
  static const TiXmlElement empty("none");
  const TiXmlElement* child = Root() ? Root()->FirstChildElement(name) : nullptr;
  EXPECT_NE(child, nullptr) << rel_ << " has no " << name;
  return child ? *child : empty;
}

PictureSize SizeOf(const DemoData& demo, const std::string& picture) {
  TDecodedImage image;
  if (!DecodeOrFail(demo, picture, image)) return {};
  return {image.width, image.height};
}

Rgba PicturePixel(const DemoData& demo, const std::string& picture, int x, int y) {
  TDecodedImage image;
  if (!DecodeOrFail(demo, picture, image)) return {};
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    ADD_FAILURE() << picture << " has no pixel " << x << "," << y;
    return {};
  }
  const uint8_t* p = image.Pixel(x, y);  // stored blue first
  return {p[2], p[1], p[0], p[3]};
}

std::string Hex(const Rgba& colour) {
  char hex[8];
  // Each channel is masked to one byte, so six digits and the terminator fit: {255, 128, 0} gives
  // "ff8000".
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", colour.r & 255, colour.g & 255, colour.b & 255);
  return hex;
}

std::string ColourAt(const DemoData& demo, const std::string& picture, int x, int y) {
  return Hex(PicturePixel(demo, picture, x, y));
}

TellingPixel TellingPoint(const DemoData& demo, const std::string& picture, const std::string& field, ScreenPoint at,
                          ScreenPoint pointer) {
  // The pointer's picture lies right of and below its point.
  auto underPointer = [&pointer](int x, int y) {
    // The box runs from 4 px above and left of the point to 48 px right and below, so no pixel the
    // pointer covers is chosen.
    return x >= pointer.x - 4 && x < pointer.x + 48 && y >= pointer.y - 4 && y < pointer.y + 48;
  };
  TDecodedImage mine, under;
  TellingPixel best;
  if (!DecodeOrFail(demo, picture, mine) || !DecodeOrFail(demo, field, under)) return best;
  int most = -1;
  // Every second pixel is sampled. Only fully opaque ones that fall inside the field count, and
  // the one whose summed channel difference from the field is largest wins.
  for (int y = 0; y < mine.height; y += 2) {
    for (int x = 0; x < mine.width; x += 2) {
      const int sx = at.x + x, sy = at.y + y;
      if (mine.Pixel(x, y)[3] != 255 || sx < 0 || sy < 0 || sx >= under.width || sy >= under.height ||
          underPointer(sx, sy))
        continue;
      const uint8_t *a = mine.Pixel(x, y), *b = under.Pixel(sx, sy);
      const int difference = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      if (difference > most) {
        most = difference;
        // Both pictures store blue first, so the channels are swapped back for Hex.
        best = {{sx, sy}, Hex({a[2], a[1], a[0], 255}), Hex({b[2], b[1], b[0], 255})};
      }
    }
  }
  // 120 is the least summed difference that tells the picture apart from the field.
  EXPECT_GT(most, 120) << picture << " looks like the field under it";
  return best;
}

std::string PixelIs(const ScreenPoint& p, const std::string& colours, int ms, bool optional) {
  return PixelWait(optional ? "trypixel" : "waitpixel", ms, p, 40, colours);
}

// demo_ is built from data_, so data_ must be declared before it in the class.
MiniGamePlay::MiniGamePlay()
    : data_(sandbox_.LinkDemoData(
          DemoData(fs::path(QX_BINARY_DIR) / "demo" / "assets").Read("scripts/mainloop.lua"))),
      demo_(fs::path(data_) / "assets") {}

std::string MiniGamePlay::OpenFromMap(const std::string& mapButton, const std::string& windowName) const {
  return ::OpenFromMap(demo_, mapButton, windowName);
}

std::string MiniGamePlay::CloseWinMessage(const std::string& shot) const {
  // Called once the game has logged its win, after it opened the message.
  // The message's window has no name of its own: the screen settles once it
  // is all there. Pressed, OK goes with the message.
  const ScreenButton ok = demo_.WindowButton("scripts/infominigamewin.lua", "ok");
  std::string gone = demo_.Shown(ok, kScreenWaitMs);
  // The same pixel check with its first word changed to "gonepixel" waits until the button has
  // left the screen.
  gone.replace(0, gone.find(' '), "gonepixel");
  // The order is: settle, see OK, take the shot, press, then wait for OK to go.
  return SettledAny() + demo_.Shown(ok, kScreenWaitMs) + TourShot(shot) + PressWinMessageOk(demo_) + gone;
}

std::string MiniGamePlay::PressStart(const std::string& windowName) const {
  return demo_.PressOn(windowName, PaneButton(demo_, "butstart"));
}

ProgramResult MiniGamePlay::Run(const std::string& steps) const {
  ProgramRun run;
  run.commandLine = "-wd=" + data_;
  run.events = steps + "quit";
  // Only a ceiling for a program that hangs: every step waits for its state.
  run.timeoutMs = 15 * 60 * 1000;
  return sandbox_.Run(run);
}

void MiniGamePlay::ExpectWonByPlay(const ProgramResult& result, const std::string& windowName,
                                   const std::string& wonLine, const std::string& winLabel) const {
  // The win's label is checked against the string table as well as the log.
  ExpectWonWithStringTableText(result, windowName, winLabel);
  EXPECT_NE(result.log.find(wonLine), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
  // A label the table lacks is logged and shown as "#####".
  EXPECT_EQ(result.log.find("#####"), std::string::npos) << result.log;
}
