// The real program plays a generated Ogg file: a script's button with a
// click sound is pressed through the harness, and SDL's "disk" driver
// captures what the program plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The chunk returns the function that runs as the window script's coroutine.
const char* kToneButtonLoop = R"(-- A screen with one button that plays a tone when pressed.
return function()
  DoMainWindow("scripts/tonescreen.lua")
  while true do WaitForMessage() end
end
)";

const char* kToneScreen = R"(Window{ name = "root", x = 0, y = 0, w = 800, h = 600,
  Button{ name = "play", x = 300, y = 200, w = 200, h = 200, sound = "sound/tone.ogg" },
}()
)";

struct Capture {
  std::vector<int16_t> left;
  double rate = 44100;
};

Capture ReadCapture(const std::string& path) {
  Capture c;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frames = bytes.size() / 4;
  c.left.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    int16_t v;
    std::memcpy(&v, &bytes[i * 4], 2);
    c.left[i] = v;
  }
  return c;
}

TEST(ProgramSound, AButtonPressPlaysTheGeneratedToneOnce) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::create_directories(data / "assets" / "scripts");
  fs::create_directories(data / "assets" / "sound");
  std::ofstream(data / "assets" / "scripts" / "mainloop.lua") << kToneButtonLoop;
  std::ofstream(data / "assets" / "scripts" / "tonescreen.lua") << kToneScreen;
  const std::string ogggen = std::string(QX_BINARY_DIR) + "/bin/ogggen";
  const std::string tone = (data / "assets" / "sound" / "tone.ogg").string();
  ASSERT_EQ(std::system((ogggen + " --kind tone --freq 440 --seconds 1 --amplitude 0.5 '" + tone + "'").c_str()), 0);

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  run.audioDriver = "disk";
  run.audioCapture = sandbox.folder() / "capture.raw";
  // The button pressed on the settled screen; the second and a half after
  // it holds the whole tone.
  run.events = "window;" + SettledAny() + Click({400, 300}) + Recorded(run.audioCapture, 2.5) + "close";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;

  const Capture capture = ReadCapture(run.audioCapture);
  ASSERT_GT(capture.left.size(), 44100u) << result.log;
  // Loud stretches of 10-ms blocks: the tone's length and level.
  const size_t block = 441;
  size_t firstLoud = 0, lastLoud = 0;
  double peakRms = 0;
  for (size_t b = 0; b + block <= capture.left.size(); b += block) {
    double sum = 0;
    for (size_t i = b; i < b + block; ++i) sum += double(capture.left[i]) * capture.left[i];
    const double rms = std::sqrt(sum / block) / 32768.0;
    if (rms > 0.005) {
      if (!firstLoud) firstLoud = b;
      lastLoud = b + block;
      peakRms = std::max(peakRms, rms);
    }
  }
  ASSERT_GT(firstLoud, 0u) << "no tone in the capture\n" << result.log << result.output;
  const double seconds = double(lastLoud - firstLoud) / capture.rate;
  EXPECT_NEAR(seconds, 1.0, 0.06);
  // A new player's sound level is 0.5, which the sound system plays at
  // 10^(-1.25) of full scale: a sine of amplitude 0.5 then has an RMS of
  // 0.5 x 0.0562 / sqrt(2).
  EXPECT_NEAR(peakRms, 0.5 * 0.0562 / std::sqrt(2.0), 0.003);
}

}  // namespace
