#include "tests/e2e/fullscreenplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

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

bool FullScreenHands::Press(const ScreenButton& button, const Sign& buttonShown,
                            const std::function<bool(int)>& changed) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
  while (std::chrono::steady_clock::now() < until) {
    if (Shows(buttonShown, 0)) person_.Click(at.X(button.Centre().x), at.Y(button.Centre().y));
    if (changed(3000)) return true;
  }
  return false;
}
