// The real program played where a player leaves one screen for another and
// comes back: Alt+Enter pressed while the quit question is open is kept. Every
// place clicked is read from the demo data.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo as built, started through its own main loop.
std::string DemoMainLoop() {
  return ReadAll(fs::path(QX_BINARY_DIR) / "demo" / "assets" / "scripts" / "mainloop.lua");
}

// A pixel wait turned round: until the pixel shows none of its colours.
std::string Gone(const std::string& shown) {
  return shown.rfind("waitpixel ", 0) == 0 ? "gonepixel " + shown.substr(10) : shown;
}

// The quit question's buttons: its 440 x 210 panel is centred on the
// 1024 x 768 game, "Yes" at 70, 140 on it and "No" at 240, 140
// (scripts/quitverifywin.lua).
ScreenButton QuitQuestionButton(bool yes) {
  return {292 + (yes ? 70 : 240), 279 + 140, 130, 44, {"ui/quitverify_button.png", "ui/quitverify_button_over.png"}};
}

// A player named on the first start, left on the main menu.
std::string NewPlayer(const DemoData& demo, const std::string& name) {
  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  return demo.Shown(ok) + "type " + name + ";" + demo.Press(ok, 0) +
         demo.Shown(demo.MenuButton("scripts/mainmenu.lua", "play"));
}

// The quit question's own event loop keeps Alt+Enter as the main loop does:
// the player who switched to a window and stayed finds a window next time.
TEST(ProgramFinishable, AltEnterWhileTheQuitQuestionIsOpenIsKept) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(DemoMainLoop());
  const DemoData demo(data / "assets");
  const ScreenButton no = QuitQuestionButton(false);
  const std::string states = (fs::path(sandbox.folder().path()) / "states.txt").string();
  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The question has gone once "No" was taken, and Alt+Enter before it.
  run.events = "window;" + NewPlayer(demo, "Robin") + "state " + states + ";close;" + demo.Shown(no) +
               "altenter;" + Click(no.Centre(), 0) + Gone(demo.Shown(no)) + "state " + states + ";quit";
  const ProgramResult first = sandbox.Run(run);
  ASSERT_EQ(first.exitCode, 0) << first.log << first.output;
  EXPECT_EQ(first.output.find("timed out"), std::string::npos) << first.output;

  run.events = "window;" + demo.Shown(demo.MenuButton("scripts/mainmenu.lua", "play")) + "state " + states + ";quit";
  const ProgramResult second = sandbox.Run(run);
  ASSERT_EQ(second.exitCode, 0) << second.log << second.output;
  // Full screen on the first start, a window after Alt+Enter, and a window again.
  std::ifstream in(states);
  std::vector<int> full;
  for (int flag = 0, w = 0, h = 0; in >> flag >> w >> h;) full.push_back(flag);
  EXPECT_EQ(full, (std::vector<int>{1, 0, 0})) << first.log << second.log;
}

}  // namespace
