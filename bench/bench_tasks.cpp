// The frame task list and the event pump's idle pass: the work done on every
// idle event.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/runtime/animtask.h"
#include "core/shell/application.h"
#include "core/runtime/platformevent.h"
#include "core/runtime/task.h"
#include "core/runtime/timesource.h"

namespace {

class Noop : public TTask {
 public:
  bool Run() override { return true; }
};

class Anim : public TAnimTask {
 public:
  Anim() { Schedule(16, true, false, false); }
  bool Tick() override { return true; }
};

class NoInput : public TOsEventSource {
 public:
  bool Poll(TOsEvent&) override { return false; }
  bool TakeQuit() override { return false; }
  void Wait(uint32_t) override {}
  void RaiseWindow() override {}
};

void RunTaskList(benchmark::State& state) {
  TTaskList list;
  for (int i = 0; i < state.range(0); ++i) list.Add(new Noop);
  for (auto _ : state) list.Run(0);
  state.counters["tasks[per_s]"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(RunTaskList)->Arg(10)->Arg(1000);

// Animation tasks on a clock that moves 16 ms per pass: every task ticks.
void RunAnimTasks(benchmark::State& state) {
  uint32_t now = 1000;
  SetFrameworkTimeSource([&now] { return now; });
  TTaskList list;
  for (int i = 0; i < state.range(0); ++i) list.Add(new Anim);
  for (auto _ : state) {
    now += 16;
    list.Run(0);
  }
  SetFrameworkTimeSource(nullptr);
}
BENCHMARK(RunAnimTasks)->Arg(100);

// One idle event of the pump with an empty frame list.
void IdleEvent(benchmark::State& state) {
  SetFrameworkSleep([](uint32_t) {});
  TApplication app(std::make_unique<NoInput>());
  TPlatformEvent event;
  for (auto _ : state) {
    app.GetEvent(event);
    benchmark::DoNotOptimize(event);
  }
  SetFrameworkSleep(nullptr);
}
BENCHMARK(IdleEvent);

}  // namespace
