// The costs scripts pay to reach native code: a bound call, a style key found
// along the default-style chain, and a message handed to the waiting
// coroutine of the window script.
#include <benchmark/benchmark.h>

#include "core/runtime/message.h"
#include "core/script/luabinder.h"
#include "core/script/luaobjectwrapper.h"
#include "core/script/luawindowstyle.h"
#include "core/script/script.h"
#include "core/script/windowscript.h"

using namespace qxlua;

namespace {

struct Counter {
  int32_t total = 0;
  int32_t Add(int32_t n, const TSharedString& s) { return total += n + s.Length(); }
};

// Script loop of 1000 calls to a bound member with a number and a text.
void BoundCall(benchmark::State& state) {
  TScript script;
  Counter counter;
  LuaRegisterMember(script.GetState(), "Add", &counter, &Counter::Add);
  script.DoLuaString("function Loop() for i = 1, 1000 do Add(i, 'ab') end end");
  lua_State* L = script.GetState();
  for (auto _ : state) {
    lua_getglobal(L, "Loop");
    script.RunFunction(0, 0);
  }
  state.counters["calls[per_s]"] = benchmark::Counter(state.iterations() * 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BoundCall);

// A key found three levels up the default style's parent chain.
void StyleLookup(benchmark::State& state) {
  TScript script;
  script.DoLuaString("gCurrentDefaultStyle = { parent = { parent = { font = 'f' } } }; s = { x = 1 }");
  lua_State* L = script.GetState();
  lua_getglobal(L, "s");
  TLuaTable table(L);
  TLuaWindowStyle style(&table);
  for (auto _ : state) benchmark::DoNotOptimize(style.GetString("font", ""));
  state.counters["lookups[per_s]"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(StyleLookup);

// A message resuming the coroutine that waits in WaitForMessage.
void MessageToWaitingScript(benchmark::State& state) {
  TWindowScript script;
  script.DoLuaString("return function() while true do WaitForMessage() end end");
  for (auto _ : state) script.HandleMessage(new TMessage(kPressAnyKey, "key"), nullptr);
  state.counters["messages[per_s]"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(MessageToWaitingScript);

}  // namespace
