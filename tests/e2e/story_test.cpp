// The real program plays the story screens from a main loop script of the
// test: the shadow transition into the first level's comics, two clicks to
// its skip points and a third that leaves it, the transition to the diary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/graphics/imagedecode.h"

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kLevelOneComicsLoop = R"(return function()
  -- The game registers its script functions once this script has started.
  Pause(10)
  SetSplashInfo('splash/level1.xml', 'comics/level1.jpg', 'scripts/diarywin.lua')
  CSWithSh('', 'scripts/splashstart.lua', false, '')
  DoModal('scripts/shadow.lua')
  while true do WaitForMessage() end
end
)";

// "X Y TOL RRGGBB" of a pixel inside the pointer's picture, drawn with its
// top-left corner at (x, y): one whose neighbour up and left has its colour
// too, so that the hot spot's pixel either way does not matter.
std::string PointerPixel(const fs::path& picture, int x, int y) {
  TDecodedImage image;
  if (!DecodePngFile(picture, image)) return "";
  for (int py = 2; py < image.height; ++py)
    for (int px = 2; px < image.width; ++px) {
      const uint8_t *a = image.Pixel(px, py), *b = image.Pixel(px - 1, py - 1);
      if (a[3] == 255 && b[3] == 255 && a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[0] + a[1] + a[2] > 600) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %d 30 %02x%02x%02x", x + px, y + py, a[2], a[1], a[0]);
        return text;
      }
    }
  return "";
}

TEST(ProgramStory, TheComicsPlaysBetweenTransitionsAndLeavesForTheDiary) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(kLevelOneComicsLoop);
  const std::string comicsShot = (fs::path(sandbox.folder().path()) / "comics.ppm").string();
  const std::string diaryShot = (fs::path(sandbox.folder().path()) / "diary.ppm").string();

  // The pointer shows over the comics, where the player moves it.
  const std::string pointer = PointerPixel(data / "assets/cursor/cursor.png", 300, 200);
  ASSERT_FALSE(pointer.empty());

  // The comics plays twenty times as slowly, so its first caption still
  // shows when the shot comes and the clicks meet the skip points they are
  // about, however busy the machine.
  SlowCutScene(data / "assets/splash/level1.xml", 20);

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The comics is shot once its coast has faded in far enough to be
  // brighter than the dark shadow, once its first caption shows, and once
  // the pointer moved over it shows; each click takes it to its next skip
  // point, the last leaves it for the diary.
  run.events = "window;" + Settled("ComicsSpl") + BrightAbove({412, 250, 612, 350}, 30) +
               Logged("cut-scene: caption 1 shown") + "move 300 200;waitpixel " + std::to_string(kScreenWaitMs) +
               " " + pointer + ";shot " + comicsShot + ";" +
               ClickWhenSettled("ComicsSpl", {500, 300}) + ClickWhenSettled("ComicsSpl", {500, 300}) +
               ClickWhenSettled("ComicsSpl", {500, 300}) + Settled("DiaryWin") + "shot " + diaryShot + ";quit";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("cut-scene splash/level1.xml refused"), std::string::npos) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << "no pointer over the comics\n" << result.output;

  // The comics: the first frame set's painted coast under its caption,
  // brighter than the dark shadow (brightness 60).
  const Frame comics = ReadFrame(comicsShot);
  ASSERT_EQ(comics.width, 1024) << "no comics screenshot\n" << result.log << result.output;
  EXPECT_GT(Brightness(comics, 512, 300), 75);
  EXPECT_NE(Brightness(comics, 100, 300), Brightness(comics, 300, 500));
  // Its caption: light letters on the dark sea, in the band above the screen's foot.
  int light = 0;
  for (int y = 640; y < 750; ++y)
    for (int x = 150; x < 850; ++x) light += Brightness(comics, x, y) > 600 ? 1 : 0;
  EXPECT_GT(light, 400);

  // The diary: the left page's paper and the book's desk around it.
  const Frame diary = ReadFrame(diaryShot);
  ASSERT_EQ(diary.width, 1024) << "no diary screenshot\n" << result.log << result.output;
  const unsigned char* page = diary.At(300, 620);
  EXPECT_GT(page[0], 200);
  EXPECT_GT(page[1], 190);
  EXPECT_GT(page[2], 160);
}

// "Play" on the main menu opens the first comics: the pointer, not moved
// since the click, is drawn where it is from the comics' first frames, not
// at the screen's corner until it moves.
TEST(ProgramStory, ThePointerShowsWhereItIsWhenTheComicsOpens) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");
  const ScreenPoint at = demo.MenuButton("scripts/mainmenu.lua", "play").Centre();
  std::ifstream in(data / "assets/cursor/cursor.png", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryImageSource source(bytes.data(), bytes.size());
  TDecodedImage cursor;
  ASSERT_TRUE(!bytes.empty() && DecodePng(source, cursor));
  const std::string shot = (fs::path(sandbox.folder().path()) / "comics.ppm").string();

  const std::string steps =
      Settled("FirstEnterName") + "type Robin;" +
      demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
      demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) + Settled("ComicsSpl") + "shot " +
      shot + ";quit";
  const ProgramResult result = sandbox.Play(data.string(), "window;" + steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;

  // The pointer's picture lies with its corner at the pointer: its opaque
  // pixels are on the frame there.
  const Frame frame = ReadFrame(shot);
  ASSERT_EQ(frame.width, 1024) << "no comics frame\n" << result.log << result.output;
  double difference = 0;
  int opaque = 0;
  for (int y = 0; y < cursor.height; ++y)
    for (int x = 0; x < cursor.width; ++x) {
      const uint8_t* p = cursor.Pixel(x, y);  // blue, green, red, alpha
      if (p[3] < 255 || at.x + x >= frame.width || at.y + y >= frame.height) continue;
      const unsigned char* f = frame.At(at.x + x, at.y + y);
      difference += std::abs(f[0] - p[2]) + std::abs(f[1] - p[1]) + std::abs(f[2] - p[0]);
      ++opaque;
    }
  ASSERT_GT(opaque, 20);
  EXPECT_LT(difference / (3.0 * opaque), 12.0) << "the pointer is not drawn where it rests";
}

const char* kLevel2MainLoop = R"(return function()
  Pause(10)
  SetNextLocName('harbour')
  SetSplashInfo('splash/level2.xml', 'comics/level2.jpg', 'scripts/maingame.lua')
  CSWithSh('', 'scripts/splashstart.lua', false, '')
  DoModal('scripts/shadow.lua')
  while true do WaitForMessage() end
end
)";

// A comics' caption speaks of its picture, so it shows once the picture is
// whole, not while the picture still fades in from black: the harbour's
// comics at its first caption looks like its picture of the harbour.
TEST(ProgramStory, TheHarbourComicsFirstCaptionShowsOverItsWholePicture) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(kLevel2MainLoop);
  TDecodedImage harbour;
  ASSERT_TRUE(DecodePictureFile(data / "assets/splash/harbour.jpg", harbour));
  const std::string shot = (fs::path(sandbox.folder().path()) / "caption.ppm").string();
  const ProgramResult result =
      sandbox.Play(data.string(), "window;" + Logged("cut-scene: caption 1 shown") + "shot " + shot + ";quit");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  const Frame frame = ReadFrame(shot);
  ASSERT_EQ(frame.width, 1024) << result.log;
  // The picture above the caption's band, channel by channel.
  double difference = 0;
  long n = 0;
  for (int y = 0; y < 620; y += 2)
    for (int x = 0; x < 1024; x += 2) {
      const uint8_t* p = harbour.Pixel(x, y);  // blue, green, red, alpha
      const unsigned char* f = frame.At(x, y);
      difference += std::abs(f[0] - p[2]) + std::abs(f[1] - p[1]) + std::abs(f[2] - p[0]);
      n += 3;
    }
  EXPECT_LT(difference / double(n), 10.0) << "the caption shows over a picture still fading in";
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    fs::copy_file(shot, fs::path(keep) / "comics-caption.ppm", fs::copy_options::overwrite_existing);
}

// The level-2 comics clicked through where the harbour's hint button lies
// under it, and left with its skip button, which lies over the hint button:
// the clicks stay with the comics, and the harbour opens with its hint
// unspent.
TEST(ProgramStory, ClicksThatSkipTheComicsNeverReachTheSceneUnderIt) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(kLevel2MainLoop);
  const DemoData demo(data / "assets");
  const ScreenPoint hint = demo.Descriptor("scripts/maingameres.xml", "buthint").Centre();
  const ScreenPoint skip = demo.Descriptor("scripts/splashstart.lua", "butskip").Centre();
  const std::string comics = demo.Read("splash/level2.xml");
  size_t skipPoints = 0;
  for (size_t at = comics.find("<skipItem"); at != std::string::npos; at = comics.find("<skipItem", at + 1)) ++skipPoints;
  // Each click meets the skip point it is about, however late it comes.
  for (const fs::path& scene : StoryScenes(data / "assets")) SlowCutScene(scene, 1000);

  std::string steps = "window;";
  for (size_t i = 0; i < skipPoints; ++i) steps += ClickWhenSettled("ComicsSpl", hint);
  steps += ClickWhenSettled("ComicsSpl", skip) + "waitlog 120000 scene: location 'harbour' loaded;" +
           Settled("MainGame") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_EQ(result.log.find("scene: hint"), std::string::npos) << result.log;
}

}  // namespace
