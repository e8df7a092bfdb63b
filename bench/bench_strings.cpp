// The framework string: copies share (no allocation), writers allocate;
// std::string beside it as the peer.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "core/base/sharedstring.h"

namespace {

// A realistic asset path, shared by the copy and the Printf benchmarks so both string types handle
// the same text.
const char kText[] = "assets/scenes/library/bookshelf_closeup.png";

void copy_ours(benchmark::State& state) {
  // Built once outside the loop, so each iteration times only the copy and its destruction.
  TSharedString s(kText);
  for (auto _ : state) {
    TSharedString c = s;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(copy_ours);

void copy_std(benchmark::State& state) {
  std::string s(kText);
  for (auto _ : state) {
    std::string c = s;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(copy_std);

template <class S>
void MapLookup(benchmark::State& state) {
  std::map<S, int> m;
  // The keys run from setting_key_0 to setting_key_999; each is made from a const char*, so both
  // string types are built the same way.
  for (int i = 0; i < 1000; ++i) m[S(("setting_key_" + std::to_string(i)).c_str())] = i;
  // Key 777 is present, so every find is a hit that walks about ten tree levels of the 1000
  // entries.
  const S key("setting_key_777");
  for (auto _ : state) benchmark::DoNotOptimize(m.find(key));
}
void lookup_ours(benchmark::State& state) { MapLookup<TSharedString>(state); }
void lookup_std(benchmark::State& state) { MapLookup<std::string>(state); }
BENCHMARK(lookup_ours);
BENCHMARK(lookup_std);

void printf_ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TSharedString::Printf("%s;%d;%d", kText, 1, -1));
}
BENCHMARK(printf_ours);

}  // namespace
