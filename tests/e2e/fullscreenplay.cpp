#include "tests/e2e/fullscreenplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/e2e/picturefile.h"

namespace {

// The pixel of a harness wait, "waitpixel MS X Y TOL RRGGBB...;".
Sign SignOfWait(const std::string& wait) {
  std::istringstream in(wait);
  std::string verb, colour;
  int ms = 0;
  Sign s;
  in >> verb >> ms >> s.x >> s.y >> s.tolerance;
  while (in >> colour) {
    const unsigned long v = std::stoul(colour.substr(0, 6), nullptr, 16);
    s.colours.push_back({int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)});
  }
  // Scaling blends a pixel with its neighbours.
  s.tolerance += 12;
  return s;
}

}  // namespace

Sign SignOf(const DemoData& demo, const ScreenButton& button) { return SignOfWait(demo.Shown(button)); }

Sign SignInside(const DemoData& demo, const ScreenButton& button, double fx, double fy) {
  TDecodedImage image;
  Sign s;
  if (button.pictures.empty() || !DecodePngFile(demo.Assets() / button.pictures.front(), image)) {
    ADD_FAILURE() << "no picture of the button at " << button.x << "," << button.y;
    return s;
  }
  const int px = int(fx * image.width), py = int(fy * image.height);
  const uint8_t* p = image.Pixel(px, py);  // blue first
  s.x = button.x + px * button.w / image.width;
  s.y = button.y + py * button.h / image.height;
  s.tolerance = 24;
  s.colours.push_back({p[2], p[1], p[0]});
  return s;
}

ScreenButton PictureAt(const DemoData& demo, const std::string& picture, int x, int y) {
  TDecodedImage image;
  EXPECT_TRUE(DecodePngFile(demo.Assets() / picture, image)) << picture;
  return {x, y, image.width, image.height, {picture}};
}

ProgramRun OnTheServer(const BareXServer& server, const std::string& data, int timeoutMs) {
  ProgramRun run;
  run.commandLine = "-wd=" + data;
  run.videoDriver = "x11";
  run.display = server.Name();
  run.timeoutMs = timeoutMs;
  return run;
}

bool FullScreenHands::Shows(const Sign& s, int ceilingMs) const {
  return person_.WaitFor(at.X(s.x), at.Y(s.y), s.tolerance, s.colours, ceilingMs);
}

bool FullScreenHands::Gone(const Sign& s, int ceilingMs) const {
  return person_.WaitForNone(at.X(s.x), at.Y(s.y), s.tolerance, s.colours, ceilingMs);
}

int FullScreenHands::DarkPixels(int x, int y, int w, int h) const {
  const int left = at.X(x), top = at.Y(y);
  int dark = 0;
  for (const ScreenColour& c : person_.LookAt(left, top, at.X(x + w) - left, at.Y(y + h) - top))
    dark += c.r + c.g + c.b < 300;
  return dark;
}

bool FullScreenHands::EnterName(const DemoData& demo, const std::string& name, const ProgramLog& log) const {
  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ScreenButton field = demo.Picture("scripts/firstentername.lua");
  // The field's right end, where a short name's letters do not reach, at its
  // own colour: the dialog has come in whole.
  const Sign okShown = SignOf(demo, ok), fieldShown = SignInside(demo, field, 0.95, 0.5);
  // Letters show as more dark pixels inside the field's rim than its blinking
  // caret makes.
  constexpr int kRim = 8, kLetters = 300;
  auto letters = [&] {
    return DarkPixels(field.x + kRim, field.y + kRim, field.w - 2 * kRim, field.h - 2 * kRim) >= kLetters;
  };
  auto rest = [&] { person_.MoveTo(at.X(ok.Centre().x), at.Y(ok.y - 40)); };  // between the field and OK
  // Once the name is taken the dialog only has to go: on a busy machine its
  // last frame may stay on the display for seconds, and OK pressed again
  // there would press the main menu's Players button under it.
  // (A name typed twice over a slow field is taken too.)
  const std::string taken = "players: '" + name;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartCeilingMs);
  while (std::chrono::steady_clock::now() < until) {
    if (log.Says(taken)) return Gone(okShown, kStepCeilingMs);
    if (!Shows(fieldShown, 1000)) continue;
    rest();
    if (!letters()) {
      person_.Click(at.X(field.Centre().x), at.Y(field.Centre().y));
      rest();
      person_.Type(name);
      const auto typed = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
      while (!letters() && std::chrono::steady_clock::now() < typed)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (Shows(okShown, 0)) person_.Click(at.X(ok.Centre().x), at.Y(ok.Centre().y));
    log.WaitFor(taken, 3000);
  }
  return false;
}

bool FullScreenHands::Press(const ScreenButton& button, const Sign& buttonShown,
                            const std::function<bool(int)>& changed) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
  while (std::chrono::steady_clock::now() < until) {
    if (Shows(buttonShown, 0)) person_.Click(at.X(button.Centre().x), at.Y(button.Centre().y));
    if (changed(3000)) return true;
  }
  return false;
}
