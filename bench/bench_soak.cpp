// Resident memory and script stack growth of the real program over many
// screen changes along the demo's paths (main menu -> options -> back, ->
// players -> back, -> credits -> back, twice; then "play" into the garden
// and its location menu back to the main menu), played by the end-to-end
// harness. The harness marks the first and the last change with a "frame"
// line and a "stack N" line (the root script's stack depth) on stdout; the
// resident size is read from /proc at each frame mark.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"

#include "bench/support/demotree.h"

namespace fs = std::filesystem;

namespace {

// The demo's buttons and panels (scripts/mainmenu.lua, options.lua,
// chooseplayer.lua, credits.lua, LocMenu.lua, yesno.lua, maingameres.xml,
// splashstart.lua): a place and the pictures drawn there when it shows.
struct Shape {
  int x, y, w, h;
  const char* normal;
  const char* hover;
};
constexpr Shape kPlay{392, 360, 240, 56, "menu/button.png", "menu/button_hover.png"};
constexpr Shape kOptions{392, 488, 240, 56, "menu/button.png", "menu/button_hover.png"};
constexpr Shape kPlayers{392, 424, 240, 56, "menu/button.png", "menu/button_hover.png"};
constexpr Shape kCredits{392, 552, 240, 56, "menu/button.png", "menu/button_hover.png"};
constexpr Shape kOptionsOk{432, 610, 160, 44, "menu/dbutton.png", "menu/dbutton_hover.png"};
constexpr Shape kDialogOk{432, 620, 160, 44, "menu/dbutton.png", "menu/dbutton_hover.png"};
constexpr Shape kSceneMenu{780, 700, 110, 44, "ui/menu_n.png", "ui/menu_h.png"};
constexpr Shape kToMainMenu{392, 436, 240, 56, "menu/button.png", "menu/button_hover.png"};
constexpr Shape kYes{322, 439, 160, 44, "menu/dbutton.png", "menu/dbutton_hover.png"};
constexpr Shape kComicsSkip{860, 700, 140, 44, "comics/skip_normal.png", "comics/skip_hover.png"};
constexpr Shape kTutorSkip{118, 144, 100, 34, "ui/tutor_button_n.png", "ui/tutor_button_h.png"};

bool Decode(const fs::path& png, TDecodedImage& image) {
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryImageSource source(bytes.data(), bytes.size());
  return !bytes.empty() && DecodePng(source, image);
}

// A harness step that waits until the shape's left part shows one of its
// pictures' opaque pixels there ("trypixel" when it may not come).
std::string Shown(const fs::path& assets, const Shape& s, bool optional = false) {
  std::string colours;
  int sx = -1;
  const int sy = s.h / 2;
  for (const char* name : {s.normal, s.hover}) {
    TDecodedImage image;
    if (!Decode(assets / name, image)) continue;
    const int py = sy * image.height / s.h;
    for (int x = std::max(2, s.w / 12); sx < 0 && x < s.w / 3; ++x)
      if (image.Pixel(x * image.width / s.w, py)[3] == 255) sx = x;
    if (sx < 0) continue;
    const uint8_t* p = image.Pixel(sx * image.width / s.w, py);  // blue, green, red, alpha
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02x%02x%02x", p[2], p[1], p[0]);
    colours += hex;
  }
  if (colours.empty()) return "wait 1500;";
  return std::string(optional ? "trypixel 8000 " : "waitpixel 30000 ") + std::to_string(s.x + sx) + " " +
         std::to_string(s.y + sy) + " 40" + colours + ";";
}

std::string Click(const Shape& s, int waitMs) {
  return "click " + std::to_string(s.x + s.w / 2) + " " + std::to_string(s.y + s.h / 2) + ";wait " +
         std::to_string(waitMs) + ";";
}

std::string Press(const fs::path& assets, const Shape& s, int waitMs, bool optional = false) {
  return Shown(assets, s, optional) + Click(s, waitMs);
}

// Options, players and credits, each opened from the main menu and closed
// with OK: six screen changes.
std::string Dialogs() {
  std::string steps;
  for (const auto& [button, ok] : {std::pair{kOptions, kOptionsOk}, {kPlayers, kDialogOk}, {kCredits, kDialogOk}})
    steps += Click(button, 700) + Click(ok, 600);
  return steps;
}
constexpr int kDialogChanges = 6;

// "Play" into the garden (the first time its comics and tutorial are
// skipped), its menu, "Main menu", yes, and the main menu again: two screen
// changes.
std::string PlayAndLeave(const fs::path& assets, bool first) {
  return Press(assets, kPlay, 1500) + (first ? Press(assets, kComicsSkip, 500) : "") +
         "waitlog 30000 scene: loading location 'garden';wait 1000;" +
         (first ? Shown(assets, kTutorSkip, true) + "wait 800;" + Click(kTutorSkip, 800) : "") +
         Shown(assets, kSceneMenu) + "wait 1500;" +
         Press(assets, kSceneMenu, 500) +
         Press(assets, kToMainMenu, 500) + Press(assets, kYes, 500) + Shown(assets, kPlay) + "wait 500;";
}
constexpr int kPlayChanges = 2;
constexpr int kChangesPerCycle = 2 * kDialogChanges + kPlayChanges;
constexpr int kCycles = (500 + kChangesPerCycle - 1) / kChangesPerCycle;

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
  bool ok = false;
};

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

  // A first start: the name dialog is answered, the first "play" runs the
  // level's comics into the garden and back; then the first mark, the cycles
  // and the last mark.
  const fs::path assets = dir / "demo" / "assets";
  std::string events = "window;wait 2000;type Robin;wait 300;click 512 461;wait 800;" + PlayAndLeave(assets, true);
  events += "frameline;stackline;wait 500;";
  for (int i = 0; i < kCycles; ++i) events += Dialogs() + Dialogs() + PlayAndLeave(assets, false);
  events += "frameline;stackline;wait 500;term";
  // QX_SOAK_SHOW_STEPS=1 prints the harness steps, to play them by hand.
  if (std::getenv("QX_SOAK_SHOW_STEPS")) std::fprintf(stderr, "%s\n", events.c_str());

  int out[2];
  if (pipe(out) != 0) return soak;
  const std::vector<std::string> env = {
      "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
      "XDG_DATA_HOME=" + (dir / "xdg").string(), "QX_USER_FOLDER=" + (dir / "user").string(),
      "QX_COMMON_FOLDER=" + (dir / "common").string(), "QX_HARNESS_COMMANDLINE=-wd=" + (dir / "demo").string(),
      "QX_HARNESS_EVENTS=" + events};
  const std::string program = (dir / "bin" / "quillmere").string();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  const auto begin = std::chrono::steady_clock::now();
  std::vector<double> marks;
  std::vector<int> stacks;
  std::string seen;
  char buffer[256];
  while ((marks.size() < 2 || stacks.size() < 2) && std::chrono::steady_clock::now() - begin < std::chrono::minutes(30)) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = seen.find('\n')) != std::string::npos;) {
      const std::string line = seen.substr(0, end);
      seen.erase(0, end + 1);
      if (line == "frame") marks.push_back(ResidentMib(pid));
      if (line.rfind("stack ", 0) == 0) stacks.push_back(std::atoi(line.c_str() + 6));
    }
  }
  if (marks.size() < 2 || stacks.size() < 2) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  fs::remove_all(dir, ec);
  if (marks.size() == 2 && marks[0] >= 0 && marks[1] >= 0 && stacks.size() == 2 && stacks[0] >= 0) {
    soak.ok = true;
    soak.growthMib = marks[1] - marks[0];
    soak.stackGrowth = stacks[1] - stacks[0];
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
  if (!Result().ok) {
    state.SkipWithError("the program gave no two marks");
    return false;
  }
  state.SetLabel("counters-only");
  return true;
}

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

BENCHMARK(rss_growth_mib)->Unit(benchmark::kSecond);
BENCHMARK(script_stack_growth)->Unit(benchmark::kSecond);
BENCHMARK(screen_changes)->Unit(benchmark::kSecond);

}  // namespace
