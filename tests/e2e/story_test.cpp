// The real program plays the story screens from a main loop script of the
// test: the shadow transition into the first level's comics, two clicks to
// its skip points and a third that leaves it, the transition to the diary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kMainLoop = R"(return function()
  -- The game registers its script functions once this script has started.
  Pause(10)
  SetSplashInfo('splash/level1.xml', 'comics/level1.jpg', 'scripts/diarywin.lua')
  CSWithSh('', 'scripts/splashstart.lua', false, '')
  DoModal('scripts/shadow.lua')
  while true do WaitForMessage() end
end
)";

int Brightness(const unsigned char* p) { return int(p[0]) + p[1] + p[2]; }

TEST(ProgramStory, TheComicsPlaysBetweenTransitionsAndLeavesForTheDiary) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(kMainLoop);
  const std::string comicsShot = (fs::path(sandbox.folder().path()) / "comics.ppm").string();
  const std::string diaryShot = (fs::path(sandbox.folder().path()) / "diary.ppm").string();

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The comics is shot once its coast has faded in far enough to be
  // brighter than the dark shadow, while the first caption shows; each click
  // takes it to its next skip point, the last leaves it for the diary.
  run.events = "window;" + Settled("ComicsSpl") + BrightAbove({412, 250, 612, 350}, 30) + "shot " + comicsShot + ";" +
               ClickWhenSettled("ComicsSpl", {500, 300}) + ClickWhenSettled("ComicsSpl", {500, 300}) +
               ClickWhenSettled("ComicsSpl", {500, 300}) + Settled("DiaryWin") + "shot " + diaryShot + ";quit";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("cut-scene splash/level1.xml refused"), std::string::npos) << result.log;

  // The comics: the first frame set's painted coast (fading in) under its
  // caption, brighter than the dark shadow (brightness 60).
  const Frame comics = ReadFrame(comicsShot);
  ASSERT_EQ(comics.width, 1024) << "no comics screenshot\n" << result.log << result.output;
  EXPECT_GT(Brightness(comics.At(512, 300)), 75);
  EXPECT_NE(Brightness(comics.At(100, 300)), Brightness(comics.At(300, 500)));
  // Its caption: light letters on the dark sea.
  int light = 0;
  for (int x = 150; x < 790; ++x) light += Brightness(comics.At(x, 686)) > 600 ? 1 : 0;
  EXPECT_GT(light, 20);

  // The diary: the left page's paper and the book's desk around it.
  const Frame diary = ReadFrame(diaryShot);
  ASSERT_EQ(diary.width, 1024) << "no diary screenshot\n" << result.log << result.output;
  const unsigned char* page = diary.At(300, 620);
  EXPECT_GT(page[0], 200);
  EXPECT_GT(page[1], 190);
  EXPECT_GT(page[2], 160);
}

}  // namespace
