// Resident memory growth of the real program over many screen changes
// through the demo's menus (main menu -> options -> back, -> players ->
// back, -> credits -> back), played by the end-to-end harness. The harness
// marks the first and the last change with a "frame" line on stdout; the
// resident size is read from /proc at each mark.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The demo data, linked file by file: the program reads it and writes only
// to the player folder.
void LinkTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory())
      LinkTree(entry.path(), target);
    else
      fs::create_symlink(entry.path(), target);
  }
}

constexpr int kCycles = 8;
// Centres of the demo's menu and dialog buttons (scripts/mainmenu.lua,
// options.lua, chooseplayer.lua, credits.lua).
const char kCycle[] =
    "click 512 516;wait 700;click 512 632;wait 600;"   // options, OK
    "click 512 452;wait 700;click 512 642;wait 600;"   // players, OK
    "click 512 580;wait 700;click 512 642;wait 600;";  // credits, OK
constexpr int kChangesPerCycle = 6;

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

  // A first start: the name dialog is answered, then one cycle, the first mark,
  // the remaining cycles and the last mark.
  std::string events = "window;wait 2000;type Robin;wait 300;click 512 461;wait 800;";
  events += kCycle;
  events += "frameline;wait 500;";
  for (int i = 1; i < kCycles; ++i) events += kCycle;
  events += "frameline;wait 500;term";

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
  std::string seen;
  char buffer[256];
  while (marks.size() < 2 && std::chrono::steady_clock::now() - begin < std::chrono::minutes(3)) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    for (size_t at; (at = seen.find("frame\n")) != std::string::npos;) {
      seen.erase(0, at + 6);
      marks.push_back(ResidentMib(pid));
    }
  }
  if (marks.size() < 2) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  fs::remove_all(dir, ec);
  if (marks.size() == 2 && marks[0] >= 0 && marks[1] >= 0) {
    soak.ok = true;
    soak.growthMib = marks[1] - marks[0];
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

void screen_changes(benchmark::State& state) {
  if (Measured(state)) state.counters["[count]"] = Result().changes;
}

BENCHMARK(rss_growth_mib)->Unit(benchmark::kSecond);
BENCHMARK(screen_changes)->Unit(benchmark::kSecond);

}  // namespace
