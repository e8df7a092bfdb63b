// Shared main for the benchmark programs: runs Google Benchmark and prints
// every figure as one line "<bench>.<figure>: <value> <unit>", where <bench>
// is the program's name without "bench_". A counter names its unit in
// brackets ("ours[ms]"); a rate without one is per second. A counter that is
// only a unit ("[MiB]") prints as the benchmark's own figure.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

std::string FigureName(std::string name) {
  // Run options ("/min_time:2.000", "/real_time") are not part of a figure's name.
  for (const char* option : {"/min_time:", "/real_time", "/process_time", "/manual_time", "/iterations:", "/repeats:"}) {
    for (size_t at = name.find(option); at != std::string::npos; at = name.find(option)) {
      const size_t end = name.find('/', at + 1);
      name.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
  }
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') c = '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

class LineReporter : public benchmark::BenchmarkReporter {
 public:
  explicit LineReporter(std::string bench) : bench_(std::move(bench)) {}
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        std::printf("%s.%s: error %s\n", bench_.c_str(), FigureName(run.benchmark_name()).c_str(),
                    run.error_message.c_str());
        continue;
      }
      const std::string figure = bench_ + "." + FigureName(run.benchmark_name());
      if (!run.report_label.empty() && run.report_label == "counters-only") {
      } else {
        std::printf("%s.time: %.3f ns\n", figure.c_str(), run.GetAdjustedRealTime());
      }
      for (const auto& [key, counter] : run.counters) {
        std::string name = key, unit;
        if (const size_t open = key.find('['); open != std::string::npos && key.back() == ']') {
          name = key.substr(0, open);
          unit = key.substr(open + 1, key.size() - open - 2);
        }
        if (unit.empty()) unit = (counter.flags & benchmark::Counter::kIsRate) != 0 ? "per_s" : "count";
        // A counter with only a unit ("[MiB]") is the benchmark's own figure.
        if (name.empty())
          std::printf("%s: %.3f %s\n", figure.c_str(), counter.value, unit.c_str());
        else
          std::printf("%s.%s: %.3f %s\n", figure.c_str(), FigureName(name).c_str(), counter.value, unit.c_str());
      }
    }
    std::fflush(stdout);
  }

 private:
  std::string bench_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 0 ? argv[0] : "bench";
  if (auto slash = program.find_last_of('/'); slash != std::string::npos) program.erase(0, slash + 1);
  if (program.rfind("bench_", 0) == 0) program.erase(0, 6);
  benchmark::Initialize(&argc, argv);
  LineReporter reporter(program);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
