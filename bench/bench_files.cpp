// File services: the framework XML reader against TinyXML on one 5 MB
// document, reading small files through a pack against loose files, and
// building the file index over 20,000 files. Figures in milliseconds.
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/file.h"
#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/files/log.h"
#include "core/files/packfile.h"
#include "core/files/packwriter.h"
#include "core/files/xmlnode.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Appends item blocks until the text reaches targetBytes, so the result overshoots slightly before
// the closing tag. The &amp; entity makes the parsers decode entities. The name attribute varies
// as i * 7919 % 10007; for example, i = 2 gives 5831.
std::string MakeDocument(size_t targetBytes) {
  std::string doc = "<?xml version=\"1.0\"?>\n<scene name=\"bench\">\n";
  for (int i = 0; doc.size() < targetBytes; ++i) {
    doc += "  <item id=\"" + std::to_string(i) + "\" name=\"object_" + std::to_string(i * 7919 % 10007) +
           "\" x=\"" + std::to_string(i % 800) + "\" y=\"" + std::to_string(i % 600) + "\">\n";
    doc += "    <desc>A small &amp; plain description of item " + std::to_string(i) +
           " with a few words</desc>\n";
    doc += "    <frame index=\"" + std::to_string(i % 16) + "\" delay=\"40\"/>\n  </item>\n";
  }
  return doc + "</scene>\n";
}

void BM_Xml(benchmark::State& state) {
  SetLogFolder(nullptr);
  const std::string doc = MakeDocument(5u << 20);
  double ours = 0, tiny = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      TXmlNode root;
      root.ParseText(doc);
      benchmark::DoNotOptimize(root.GetChildCount());
    }
    auto t1 = Clock::now();
    {
      TiXmlDocument tdoc;
      tdoc.Parse(doc.c_str());
      benchmark::DoNotOptimize(tdoc.RootElement());
    }
    auto t2 = Clock::now();
    ours += Ms(t0, t1);
    tiny += Ms(t1, t2);
  }
  // kAvgIterations divides the summed milliseconds by the iteration count, giving the mean per
  // parse.
  state.counters["ours[ms]"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
  state.counters["tinyxml[ms]"] = benchmark::Counter(tiny, benchmark::Counter::kAvgIterations);
  state.SetLabel("counters-only");
}
BENCHMARK(BM_Xml)->Name("xml")->Unit(benchmark::kMillisecond);

// The scratch tree is named with the process id, created on construction and removed recursively
// on destruction. The error_code form keeps a failed removal from throwing out of the destructor.
struct TempTree {
  std::string root = (fs::temp_directory_path() / ("qx_bench_files_" + std::to_string(getpid()))).string();
  TempTree() { fs::create_directories(root); }
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Files that fail to open are skipped without notice. Each file is read in 8 KiB chunks until
// FileRead returns 0 or less. The byte total goes through DoNotOptimize so the reads stay, and the
// result is the elapsed milliseconds.
double ReadAll(const std::vector<std::string>& names) {
  char buf[8192];
  auto t0 = Clock::now();
  size_t total = 0;
  for (const std::string& n : names) {
    TFile* f = FileOpen(n, kFileReadBinary);
    if (!f) continue;
    int32_t got;
    while ((got = FileRead(f, buf, sizeof buf)) > 0) total += static_cast<size_t>(got);
    FileClose(f);
  }
  benchmark::DoNotOptimize(total);
  return Ms(t0, Clock::now());
}

void BM_Pack(benchmark::State& state) {
  SetLogFolder(nullptr);
  TempTree tree;
  std::vector<TPackEntry> entries;
  std::vector<std::string> names;
  // Makes 1000 files spread over folders f0 to f9 (i / 100), each of 500 + (i * 37) % 3500 bytes
  // of one letter. For example, i = 100 gives 500 + 200 = 700 bytes of 'w'. Every file is written
  // both loose and as a pack entry under the same name.
  for (int i = 0; i < 1000; ++i) {
    TPackEntry e;
    e.name = "files/f" + std::to_string(i / 100) + "/item" + std::to_string(i) + ".txt";
    e.data.assign(static_cast<size_t>(500 + (i * 37) % 3500), static_cast<char>('a' + i % 26));
    fs::create_directories(fs::path(tree.root + "/loose/" + e.name).parent_path());
    std::ofstream(tree.root + "/loose/" + e.name, std::ios::binary) << e.data;
    names.push_back(e.name);
    entries.push_back(std::move(e));
  }
  std::string bytes, error;
  // The pack error text is not checked; a bad pack shows up as files that ReadAll cannot open.
  BuildPack(entries, bytes, error);
  std::ofstream(tree.root + "/data.qxp", std::ios::binary) << bytes;

  double pack = 0, disk = 0;
  for (auto _ : state) {
    // The file system is reset before each pass so that only one source is mapped. The loose
    // folder is registered under an empty prefix so the same names resolve as in the pack.
    ResetFileSystemForTests();
    RegisterFolderFiles(tree.root + "/loose", "");
    disk += ReadAll(names);
    ResetFileSystemForTests();
    OpenPackFile(GetPathMap(), tree.root + "/data.qxp");
    pack += ReadAll(names);
  }
  ResetFileSystemForTests();
  state.counters["ours[ms]"] = benchmark::Counter(pack, benchmark::Counter::kAvgIterations);
  state.counters["disk[ms]"] = benchmark::Counter(disk, benchmark::Counter::kAvgIterations);
  state.SetLabel("counters-only");
}
BENCHMARK(BM_Pack)->Name("pack")->Unit(benchmark::kMillisecond);

// Builds 200 folders in 10 groups (d / 20), with 100 one-byte PNG-named files each, for 20,000
// files.
void BM_Index(benchmark::State& state) {
  SetLogFolder(nullptr);
  TempTree tree;
  for (int d = 0; d < 200; ++d) {
    std::string folder = tree.root + "/assets/group" + std::to_string(d / 20) + "/set" + std::to_string(d);
    fs::create_directories(folder);
    for (int i = 0; i < 100; ++i) std::ofstream(folder + "/File" + std::to_string(i) + ".png") << 'x';
  }
  double ms = 0;
  for (auto _ : state) {
    // The reset makes every iteration build the index from nothing. Only the BuildFileIndex call
    // falls inside the timed span.
    ResetFileSystemForTests();
    TFileIndexOptions options;
    options.assetsFolder = tree.root + "/assets";
    options.listFolder = tree.root;
    auto t0 = Clock::now();
    BuildFileIndex(options);
    ms += Ms(t0, Clock::now());
    benchmark::DoNotOptimize(GetPathMap().size());
  }
  // The final reset leaves no mapping behind for the benchmarks that run later in the process.
  ResetFileSystemForTests();
  state.counters["index[ms]"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
  state.SetLabel("counters-only");
}
BENCHMARK(BM_Index)->Name("index")->Unit(benchmark::kMillisecond);

}  // namespace
