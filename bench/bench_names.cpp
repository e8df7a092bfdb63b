// Player-name checks on long names: the time per check must grow with the
// length, not its square (compare the 1 KiB and 1 MiB figures).
#include <benchmark/benchmark.h>

#include <string>

#include "core/base/sharedstring.h"
#include "game/data/playerprofiles.h"

namespace {

void is_name_valid(benchmark::State& state) {
  const TSharedString name(std::string(static_cast<size_t>(state.range(0)), 'a').c_str());
  for (auto _ : state) benchmark::DoNotOptimize(PlayerProfiles_t::IsNameValid(name));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(is_name_valid)->Arg(1 << 10)->Arg(1 << 20);

}  // namespace
