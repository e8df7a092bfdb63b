// Times each classic script of bench/lua/ under qxlua and under the
// reference lua5.1 in the same run. Figures per script: "ours" and "lua51"
// (seconds, best of three) and their peak resident memory in kilobytes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = -1;
  double peak_kb = -1;
};

// Runs `program script` with its output discarded; a failed run gives -1.
Measure RunOnce(const std::string& program, const fs::path& script) {
  Measure m;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return m;
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execlp(program.c_str(), program.c_str(), script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_kb = static_cast<double>(usage.ru_maxrss);
  return m;
}

Measure Best(const std::string& program, const fs::path& script) {
  Measure best;
  for (int i = 0; i < 3; i++) {
    const Measure m = RunOnce(program, script);
    if (m.seconds < 0) return m;
    if (best.seconds < 0 || m.seconds < best.seconds) best.seconds = m.seconds;
    best.peak_kb = std::max(best.peak_kb, m.peak_kb);
  }
  return best;
}

void Script(benchmark::State& state, const fs::path& script) {
  // Google Benchmark may call this several times; measure once.
  static std::map<fs::path, std::pair<Measure, Measure>> cache;
  auto it = cache.find(script);
  if (it == cache.end()) {
    const std::string ours = (fs::path(QX_BINARY_DIR) / "bin/qxlua").string();
    it = cache.emplace(script, std::make_pair(Best(ours, script), Best("lua5.1", script))).first;
  }
  for (auto _ : state) {
  }
  const auto& [ours, ref] = it->second;
  if (ours.seconds < 0 || ref.seconds < 0) {
    state.SkipWithError(ours.seconds < 0 ? "qxlua failed" : "lua5.1 failed");
    return;
  }
  state.SetLabel("counters-only");
  state.counters["ours[s]"] = ours.seconds;
  state.counters["lua51[s]"] = ref.seconds;
  state.counters["ratio[ratio]"] = ours.seconds / ref.seconds;
  state.counters["ours_peak[KiB]"] = ours.peak_kb;
  state.counters["lua51_peak[KiB]"] = ref.peak_kb;
}

const bool registered = [] {
  std::vector<fs::path> scripts;
  for (const auto& e : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "bench/lua")) {
    if (e.path().extension() == ".lua") scripts.push_back(e.path());
  }
  std::sort(scripts.begin(), scripts.end());
  for (const fs::path& s : scripts) {
    benchmark::RegisterBenchmark(s.stem().string().c_str(), [s](benchmark::State& st) { Script(st, s); });
  }
  return true;
}();

}  // namespace
