// Time from process start to the first frame the program draws, and the
// peak resident memory of that start, for our program (the demo's main
// menu, a first start with its name dialog) and for LÖVE 11.4 drawing one
// frame of a minimal main.lua, each timed to its first presented frame;
// both under the same SDL video driver. Each figure is the best of three
// starts.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/demotree.h"

namespace fs = std::filesystem;

namespace {

struct Start {
  double firstFrameMs = -1;  // -1: no frame came
  double peakRssMib = -1;
};

// Runs argv with stdout on a pipe; the first "frame" line it writes is the
// first frame. After it, `stopAfterFrame` asks the process to end (SIGTERM).
Start Measure(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool stopAfterFrame) {
  Start result;
  int out[2];
  if (pipe(out) != 0) return result;
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  std::string seen;
  char buffer[256];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (waited > 60000) break;
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (seen.find("frame\n") != std::string::npos) {
      result.firstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      break;
    }
  }
  if (stopAfterFrame || result.firstFrameMs < 0) kill(pid, result.firstFrameMs < 0 ? SIGKILL : SIGTERM);
  // Keep the pipe drained so a chatty child never blocks on it while ending.
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      result.peakRssMib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && read(out[0], buffer, sizeof buffer) <= 0) {
      // closed: just wait
    }
    if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(90)) kill(pid, SIGKILL);
  }
  close(out[0]);
  return result;
}

// LÖVE's own loop, with "frame" written once the first frame is presented:
// ours writes it at its present too, so both figures end at the same point
// (from love.draw it would leave out LÖVE's drawing and present).
const char* kLoveMain = R"(function love.draw()
  love.graphics.print("Hello", 400, 300)
end

function love.run()
  if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
  if love.timer then love.timer.step() end
  return function()
    if love.event then
      love.event.pump()
      for name, a in love.event.poll() do
        if name == "quit" then return a or 0 end
        love.handlers[name](a)
      end
    end
    if love.timer then love.timer.step() end
    if love.graphics and love.graphics.isActive() then
      love.graphics.origin()
      love.graphics.clear(love.graphics.getBackgroundColor())
      love.draw()
      love.graphics.present()
      io.write("frame\n")
      io.flush()
    end
    return 0
  end
end
)";

class Sandbox {
 public:
  Sandbox() : dir_(fs::temp_directory_path() / ("qx_bench_startup_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_ / "bin");
    for (const char* file : {"bin/quillmere", "e2e/qxHarness.so"}) {
      const fs::path from = fs::path(QX_BINARY_DIR) / file, to = dir_ / "bin" / from.filename();
      std::error_code ec;
      fs::create_hard_link(from, to, ec);
      if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
    LinkTree(fs::path(QX_BINARY_DIR) / "demo", dir_ / "demo");
    fs::create_directories(dir_ / "love");
    std::ofstream(dir_ / "love" / "main.lua") << kLoveMain;
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Ready() const { return fs::exists(QX_BINARY_DIR "/demo/assets") && fs::exists(QX_BINARY_DIR "/e2e/qxHarness.so"); }

  // A fresh player folder each time: a first start, as a new player sees it.
  Start Ours(int n) const {
    const fs::path home = dir_ / ("run" + std::to_string(n));
    fs::remove_all(home);
    fs::create_directories(home / "user");
    fs::create_directories(home / "runtime");
    return Measure({(dir_ / "bin" / "quillmere").string()},
                   {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                    "XDG_DATA_HOME=" + (home / "xdg").string(), "QX_USER_FOLDER=" + (home / "user").string(),
                    "QX_COMMON_FOLDER=" + (home / "common").string(),
                    "QX_HARNESS_COMMANDLINE=-wd=" + (dir_ / "demo").string(), "QX_HARNESS_EVENTS=frameline"},
                   true);
  }
  Start Love(int n) const {
    const fs::path home = dir_ / ("love" + std::to_string(n));
    fs::create_directories(home / "runtime");
    return Measure({"love", (dir_ / "love").string()},
                   {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                    "XDG_DATA_HOME=" + (home / "xdg").string()},
                   false);
  }

 private:
  fs::path dir_;
};

double Best(const std::vector<double>& values) {
  double best = -1;
  for (double v : values)
    if (v >= 0 && (best < 0 || v < best)) best = v;
  return best;
}

struct Figures {
  bool ready = false;
  double oursMs = -1, loveMs = -1, oursMib = -1, loveMib = -1;
};

// One set of starts serves both figures: measured once, best of three each.
const Figures& Measurements() {
  static const Figures figures = [] {
    Figures f;
    Sandbox sandbox;
    if (!sandbox.Ready()) return f;
    f.ready = true;
    std::vector<double> oursMs, loveMs, oursMib, loveMib;
    for (int i = 0; i < 3; ++i) {
      const Start ours = sandbox.Ours(i), love = sandbox.Love(i);
      oursMs.push_back(ours.firstFrameMs);
      oursMib.push_back(ours.firstFrameMs >= 0 ? ours.peakRssMib : -1);
      loveMs.push_back(love.firstFrameMs);
      loveMib.push_back(love.firstFrameMs >= 0 ? love.peakRssMib : -1);
    }
    f.oursMs = Best(oursMs);
    f.loveMs = Best(loveMs);
    f.oursMib = Best(oursMib);
    f.loveMib = Best(loveMib);
    return f;
  }();
  return figures;
}

void first_frame_ms(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Measurements());
  if (!Measurements().ready) {
    state.SkipWithError("build the program, the harness and the demo data first");
    return;
  }
  state.counters["ours[ms]"] = Measurements().oursMs;
  state.counters["love[ms]"] = Measurements().loveMs;
  state.SetLabel("counters-only");
}

void peak_rss_mib(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Measurements());
  if (!Measurements().ready) {
    state.SkipWithError("build the program, the harness and the demo data first");
    return;
  }
  state.counters["ours[MiB]"] = Measurements().oursMib;
  state.counters["love[MiB]"] = Measurements().loveMib;
  state.SetLabel("counters-only");
}

BENCHMARK(first_frame_ms)->Unit(benchmark::kMillisecond);
BENCHMARK(peak_rss_mib)->Unit(benchmark::kMillisecond);

}  // namespace
