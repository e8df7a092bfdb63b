// Resident memory and script stack growth of the real program over many
// screen changes along the demo's paths (main menu -> options -> back, ->
// players -> back, -> credits -> back, twice; then "play" into the garden
// and its location menu back to the main menu), played by the end-to-end
// harness with every button read from the demo's own data. After each cycle
// the harness writes a "frame" line and a "stack N" line (the root script's
// stack depth) on stdout; the resident size is read from /proc at each frame
// line. The first mark comes after one whole warm-up cycle, so that pictures
// and fonts each screen loads once and keeps are not counted as growth.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/demotree.h"
#include "tests/e2e/demoplay.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainMenu = "scripts/mainmenu.lua";
constexpr const char* kLocation = "garden";

// Options, players and credits, each opened from the main menu and closed
// with its OK: six screen changes. Each button is waited for as shown, so a
// slow screen delays the path instead of taking a click meant for another.
std::string Dialogs(const DemoData& demo) {
  const std::pair<const char*, const char*> dialogs[] = {
      {"option", "scripts/options.lua"}, {"profile", "scripts/chooseplayer.lua"}, {"credit", "scripts/credits.lua"}};
  std::string steps;
  for (const auto& [button, script] : dialogs)
    steps += demo.Press(demo.MenuButton(kMainMenu, button), 300) + demo.Shown(demo.Picture(script)) +
             demo.Press(demo.DialogButton(script, "ok"), 300);
  return steps;
}
constexpr int kDialogChanges = 6;

// "Play" into the garden, its menu, "Main menu", yes, and the main menu
// again: two screen changes. The first time the level's comics and the
// location's tutorial are skipped. The program keeps the location's scene
// once loaded, so only the first visit logs its loading; later visits wait
// for the scene's menu button.
std::string PlayAndLeave(const DemoData& demo, bool first) {
  const ScreenButton sceneMenu = demo.Descriptor("scripts/maingameres.xml", "menu");
  std::string steps = demo.Press(demo.MenuButton(kMainMenu, "play"), 1500);
  if (first)
    steps += demo.Press(demo.Descriptor("scripts/splashstart.lua", "butskip"), 500) + "waitlog 30000 scene: location '" +
             kLocation + "' loaded;" + Wait(1000) + demo.SkipTutorial(kLocation);
  return steps + demo.Shown(sceneMenu) + Wait(1500) + demo.Press(sceneMenu, 500) +
         demo.Press(demo.MenuButton("scripts/LocMenu.lua", "b_mainmenu"), 500) +
         demo.Press(demo.DialogButton("scripts/yesno.lua", "yes"), 500) +
         demo.Shown(demo.MenuButton(kMainMenu, "play")) + Wait(500);
}
constexpr int kPlayChanges = 2;

std::string Cycle(const DemoData& demo) { return Dialogs(demo) + Dialogs(demo) + PlayAndLeave(demo, false); }
constexpr int kChangesPerCycle = 2 * kDialogChanges + kPlayChanges;
constexpr int kCycles = (500 + kChangesPerCycle - 1) / kChangesPerCycle;

const char kMark[] = "frameline;stackline;wait 500;";

// VmRSS of a process in MiB; -1 when it cannot be read.
double ResidentMib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream words(line.substr(6));
      double kib = 0;
      words >> kib;
      return kib / 1024.0;
    }
  }
  return -1;
}

struct Soak {
  double growthMib = 0;
  int stackGrowth = 0;
  int changes = 0;
  double seconds = 0;
  std::string error;  // empty when both figures were measured
};

// A new player's first start: the name, then the first visit, one warm-up
// cycle, the first mark, and a mark after each measured cycle. Empty when
// the demo's data lacks a button the path needs.
std::string SoakSteps(const DemoData& demo) {
  std::string steps = "window;" + Wait(2000) + "type Robin;" + Wait(300) +
                      demo.Press(demo.DialogButton("scripts/firstentername.lua", "ok"), 800) +
                      PlayAndLeave(demo, true) + Cycle(demo) + kMark;
  const std::string cycle = Cycle(demo);
  for (int i = 0; i < kCycles; ++i) steps += cycle + kMark;
  steps += "term";
  // The readers report a button missing from the data as a failure.
  if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) return {};
  return steps;
}

Soak Run() {
  Soak soak;
  const fs::path dir = fs::temp_directory_path() / ("qx_bench_soak_" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "bin");
  for (const char* file : {"bin/quillmere", "e2e/qxHarness.so"}) {
    const fs::path from = fs::path(QX_BINARY_DIR) / file, to = dir / "bin" / from.filename();
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
  LinkTree(fs::path(QX_BINARY_DIR) / "demo", dir / "demo");
  fs::create_directories(dir / "user");
  fs::create_directories(dir / "runtime");

  const std::string events = SoakSteps(DemoData(dir / "demo" / "assets"));
  if (events.empty()) {
    fs::remove_all(dir, ec);
    soak.error = "the demo's data lacks a button of the path";
    return soak;
  }
  // QX_SOAK_SHOW_STEPS=1 prints the harness steps, to play them by hand, and
  // the marks and the program's other output as they come.
  const bool show = std::getenv("QX_SOAK_SHOW_STEPS") != nullptr;
  if (show) std::fprintf(stderr, "%s\n", events.c_str());

  int out[2];
  if (pipe(out) != 0) {
    soak.error = "no pipe";
    return soak;
  }
  const std::vector<std::string> env = {
      "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
      "XDG_DATA_HOME=" + (dir / "xdg").string(), "QX_USER_FOLDER=" + (dir / "user").string(),
      "QX_COMMON_FOLDER=" + (dir / "common").string(), "QX_HARNESS_COMMANDLINE=-wd=" + (dir / "demo").string(),
      "QX_HARNESS_EVENTS=" + events};
  const std::string program = (dir / "bin" / "quillmere").string();
  const pid_t pid = fork();
  if (pid == 0) {
    // The harness reports a screen or button that did not come on stderr.
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  const auto begin = std::chrono::steady_clock::now();
  const size_t wanted = kCycles + 1;
  std::vector<double> marks;
  std::vector<int> stacks;
  std::string seen, timedOut;
  char buffer[256];
  // Only a stuck path should hit this cap: a whole run can take most of an
  // hour on a slow machine.
  while ((marks.size() < wanted || stacks.size() < wanted) &&
         std::chrono::steady_clock::now() - begin < std::chrono::minutes(90)) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = seen.find('\n')) != std::string::npos;) {
      const std::string line = seen.substr(0, end);
      seen.erase(0, end + 1);
      if (line == "frame") {
        marks.push_back(ResidentMib(pid));
        if (show) std::fprintf(stderr, "mark %zu: %.3f MiB\n", marks.size(), marks.back());
      }
      if (line.rfind("stack ", 0) == 0) stacks.push_back(std::atoi(line.c_str() + 6));
      if (line.find("timed out") != std::string::npos && timedOut.empty()) timedOut = line;
      if (show && line != "frame" && line.rfind("stack ", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  soak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (marks.size() < wanted || stacks.size() < wanted) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  fs::remove_all(dir, ec);
  if (marks.size() != wanted || stacks.size() != wanted) {
    soak.error = "the program gave " + std::to_string(marks.size()) + " of " + std::to_string(wanted) + " marks";
  } else if (!timedOut.empty()) {
    // The path went astray: the figures would not measure it.
    soak.error = "a wait of the path " + timedOut;
  } else if (marks.front() < 0 || marks.back() < 0 || stacks.front() < 0) {
    soak.error = "no resident size or script stack depth to read";
  } else {
    soak.growthMib = marks.back() - marks.front();
    soak.stackGrowth = stacks.back() - stacks.front();
    soak.changes = kCycles * kChangesPerCycle;
  }
  return soak;
}

const Soak& Result() {
  static const Soak soak = Run();
  return soak;
}

bool Measured(benchmark::State& state) {
  if (!fs::exists(QX_BINARY_DIR "/demo/assets") || !fs::exists(QX_BINARY_DIR "/e2e/qxHarness.so")) {
    state.SkipWithError("build the program, the harness and the demo data first");
    return false;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Result());
  if (!Result().error.empty()) {
    state.SkipWithError(Result().error.c_str());
    return false;
  }
  state.SetLabel("counters-only");
  return true;
}

// Resident memory after the last measured cycle minus after the warm-up.
void rss_growth_mib(benchmark::State& state) {
  if (Measured(state)) state.counters["[MiB]"] = Result().growthMib;
}

// Values and call levels left on the root script's stack (goal 0).
void script_stack_growth(benchmark::State& state) {
  if (Measured(state)) state.counters["[count]"] = Result().stackGrowth;
}

void screen_changes(benchmark::State& state) {
  if (Measured(state)) state.counters["[count]"] = Result().changes;
}

// How long the whole run took, first start to the last mark.
void run_time(benchmark::State& state) {
  if (Measured(state)) state.counters["[s]"] = Result().seconds;
}

BENCHMARK(rss_growth_mib)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(script_stack_growth)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(screen_changes)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(run_time)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
