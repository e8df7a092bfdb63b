// How soon the program ends when asked (SIGTERM) while a script builds a
// huge string, and the program's peak resident memory, for the builders that
// once kept it deaf for minutes while it took gigabytes. Each run starts the
// real program with a main loop script that builds once, or again and again
// under pcall (which only the stop check ends); a second after the log says
// the build began, the program is asked to end. Figures per builder:
// quit[s], from the ask to the program's end, and peak[MiB].
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Builder {
  const char* name;
  const char* build;
};

// The four as scripts once wrote them: results of 4 GB, of 4 GB from 64 MB
// strings, of doubling without end, and of a table that keeps every result.
const Builder kBuilders[] = {
    {"gsub", "string.gsub(string.rep('a', 64), 'a', string.rep('x', 67108864))"},
    {"format",
     "local b, t = string.rep('x', 67108864), {} for i = 1, 64 do t[i] = b end "
     "string.format(string.rep('%s', 64), unpack(t))"},
    {"doubling", "local s = string.rep('x', 1048576) while true do s = s .. s end"},
    {"format_loop",
     "local b, t, i = string.rep('x', 67108864), {}, 0 while true do i = i + 1 t[i] = string.format('%s%s', b, i) end"},
};

struct Quit {
  double seconds = -1;  // -1: the build never began, or the program outlived the wait
  double peakMib = -1;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Quit Measure(const std::string& build, bool retried) {
  Quit result;
  const fs::path home = fs::temp_directory_path() / ("qx_bench_scriptquit_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "data" / "assets" / "scripts");
  fs::create_directories(home / "user");
  fs::create_directories(home / "runtime");
  const std::string body = retried ? "while true do pcall(function() " + build + " end) end" : build;
  std::ofstream(home / "data" / "assets" / "scripts" / "mainloop.lua")
      << "return function()\n  _ALERT('building now')\n  " << body << "\nend\n";
  std::ofstream(home / "data" / "assets" / "settings.xml")
      << "<settings><encryptionkey>BenchKey1</encryptionkey></settings>";
  const std::vector<std::string> env = {
      "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
      "XDG_DATA_HOME=" + (home / "xdg").string(), "QX_USER_FOLDER=" + (home / "user").string(),
      "QX_COMMON_FOLDER=" + (home / "common").string()};
  const std::string program = fs::path(QX_BINARY_DIR) / "bin" / "quillmere";
  const std::string workingFolder = "-wd=" + (home / "data").string();
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(program.c_str(), program.c_str(), workingFolder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto begin = Clock::now();
  bool began = false;
  while (!began && Clock::now() - begin < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    began = ReadFile(home / "user" / "logfile.txt").find("building now") != std::string::npos;
  }
  if (began) std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(pid, began ? SIGTERM : SIGKILL);
  const auto asked = Clock::now();
  int status = 0;
  rusage usage{};
  // A program still deaf after a minute is ended: its figure is missing.
  while (wait4(pid, &status, WNOHANG, &usage) != pid) {
    if (Clock::now() - asked > std::chrono::seconds(60)) {
      kill(pid, SIGKILL);
      began = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (began) {
    result.seconds = std::chrono::duration<double>(Clock::now() - asked).count();
    result.peakMib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  }
  fs::remove_all(home);
  return result;
}

void Run(benchmark::State& state, const Builder& builder, bool retried) {
  Quit quit;
  for (auto _ : state) quit = Measure(builder.build, retried);
  if (quit.seconds < 0) {
    state.SkipWithError("the build never began or the program did not end");
    return;
  }
  state.SetLabel("counters-only");
  state.counters["quit[s]"] = quit.seconds;
  state.counters["peak[MiB]"] = quit.peakMib;
}

const bool registered = [] {
  for (const Builder& b : kBuilders) {
    benchmark::RegisterBenchmark(b.name, [&b](benchmark::State& s) { Run(s, b, false); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark((std::string(b.name) + "_retried").c_str(),
                                 [&b](benchmark::State& s) { Run(s, b, true); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  return true;
}();

}  // namespace
