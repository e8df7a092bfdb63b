/*
 * Pins down how TTaskList walks, owns and deletes tasks, how TAnimTask schedules ticks from a
 * clock, and how TClock pauses and resets, all under a FakeTime clock that the test advances by
 * hand. ProbeTask records each run and each destruction in a shared Journal, and it can run an
 * action inside Run so tests can call Remove, Clear or Add on the list mid-walk. The list deletes
 * a task whose Run returns false, and any task it still holds when cleared or destroyed, but hands
 * ownership of a removed task back to the caller.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/runtime/animtask.h"
#include "core/runtime/clock.h"
#include "core/runtime/task.h"
#include "tests/core/runtime/faketime.h"

namespace {

// A task that records its runs and deaths in a shared journal and runs an
// optional action inside its Run.
struct Journal {
  std::vector<std::string> runs;
  std::vector<std::string> deaths;
};

class ProbeTask : public TTask {
 public:
  ProbeTask(Journal& journal, std::string name, bool keep = true)
      : mJournal(journal), mName(std::move(name)), mKeep(keep) {}
  // Logging in the destructor lets tests count deletions and catch a double delete as a repeated
  // name.
  ~ProbeTask() override { mJournal.deaths.push_back(mName); }
  bool Run() override {
    mJournal.runs.push_back(mName);
    if (action) action();
    // Returning false asks the list to delete this task after the run.
    return mKeep;
  }
  std::function<void()> action;

 private:
  Journal& mJournal;
  std::string mName;
  bool mKeep;
};

using Names = std::vector<std::string>;

TEST(TaskList, RunsInOrderAndDeletesFinishedTasks) {
  Journal j;
  TTaskList list;
  list.Add(new ProbeTask(j, "a"));
  list.Add(new ProbeTask(j, "b", false));
  list.Add(new ProbeTask(j, "c"));
  list.Run(0);
  EXPECT_EQ(j.runs, (Names{"a", "b", "c"}));
  // Only b returned false, so only b was destroyed and two tasks remain.
  EXPECT_EQ(j.deaths, Names{"b"});
  EXPECT_EQ(list.Count(), 2u);
  list.Run(0);
  // The second walk runs a and c again: 3 runs plus 2.
  EXPECT_EQ(j.runs.size(), 5u);
}

TEST(TaskList, RemoveOutsideRunHandsOwnershipBack) {
  Journal j;
  TTaskList list;
  auto* a = new ProbeTask(j, "a");
  list.Add(a);
  EXPECT_TRUE(list.Remove(a));
  // A second Remove of the same pointer reports false.
  EXPECT_FALSE(list.Remove(a));
  list.Run(0);
  EXPECT_TRUE(j.runs.empty());
  EXPECT_TRUE(j.deaths.empty());
  // Remove gave ownership back, so the test deletes a itself.
  delete a;
}

TEST(TaskList, SelfRemoveFinishesRunIsSkippedAndNotDeleted) {
  Journal j;
  auto* a = new ProbeTask(j, "a");
  {
    TTaskList list;
    list.Add(a);
    list.Add(new ProbeTask(j, "b"));
    a->action = [&] {
      // Removing itself inside Run takes a out of the list at once, and the walk still goes on to
      // b.
      EXPECT_TRUE(list.Remove(a));
      EXPECT_FALSE(list.Contains(a));
    };
    list.Run(0);
    EXPECT_EQ(j.runs, (Names{"a", "b"}));
    list.Run(0);
    EXPECT_EQ(j.runs, (Names{"a", "b", "b"}));
    EXPECT_TRUE(j.deaths.empty());
  }
  // Destroying the list deletes b, which the list still owned, but not a.
  EXPECT_EQ(j.deaths, Names{"b"});
  delete a;
  EXPECT_EQ(j.deaths, (Names{"b", "a"}));
}

TEST(TaskList, SelfRemoveThenFinishedIsNotDeletedByTheList) {
  Journal j;
  auto* a = new ProbeTask(j, "a", false);
  TTaskList list;
  list.Add(a);
  // Even though Run then returns false, the list does not delete a task that was removed.
  a->action = [&] { list.Remove(a); };
  list.Run(0);
  EXPECT_TRUE(j.deaths.empty());
  EXPECT_EQ(list.Count(), 0u);
  delete a;
}

// Clear from inside a run: the rest of the walk is skipped and every task is
// deleted exactly once, whether the caller keeps itself or not, and also when
// Clear is called twice in one walk.
TEST(TaskList, ClearDuringRunDeletesEachTaskOnce) {
  // Four combinations: b kept or finished, with one or two Clear calls inside b's run.
  for (bool keep : {true, false}) {
    for (int clears : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "keep=" << keep << " clears=" << clears);
      Journal j;
      TTaskList list;
      auto* a = new ProbeTask(j, "a");
      auto* b = new ProbeTask(j, "b", keep);
      list.Add(a);
      list.Add(b);
      list.Add(new ProbeTask(j, "c"));
      b->action = [&] {
        for (int i = 0; i < clears; ++i) list.Clear();
      };
      list.Run(0);
      EXPECT_EQ(j.runs, (Names{"a", "b"}));
      std::vector<std::string> deaths = j.deaths;
      std::sort(deaths.begin(), deaths.end());
      // Sorted because only the fact that each task dies once is checked, not the order.
      EXPECT_EQ(deaths, (Names{"a", "b", "c"}));
      EXPECT_EQ(list.Count(), 0u);
    }
  }
}

TEST(TaskList, RemoveAfterClearInOneWalkHandsTheTaskBack) {
  Journal j;
  TTaskList list;
  auto* a = new ProbeTask(j, "a");
  auto* b = new ProbeTask(j, "b");
  list.Add(a);
  list.Add(b);
  a->action = [&] {
    list.Clear();
    // Although Clear already took b in this walk, Remove still returns true and the list does not
    // delete b, so the test must.
    EXPECT_TRUE(list.Remove(b));
  };
  list.Run(0);
  EXPECT_EQ(j.deaths, Names{"a"});
  delete b;
}

// A task removed and deleted by its owner during the walk, with a new task
// possibly allocated at the same address, never confuses the list.
TEST(TaskList, RemovedAndFreedTaskDoesNotShadowANewOne) {
  Journal j;
  TTaskList list;
  auto* a = new ProbeTask(j, "a");
  auto* b = new ProbeTask(j, "b");
  list.Add(a);
  list.Add(b);
  a->action = [&] {
    list.Remove(b);
    // The new task may reuse b's freed address; the walk must still run it rather than treat it as
    // the removed b.
    delete b;
    auto* fresh = new ProbeTask(j, "fresh");
    list.Add(fresh);
  };
  list.Run(0);
  EXPECT_EQ(j.runs, (Names{"a", "fresh"}));
  EXPECT_EQ(list.Count(), 2u);
}

TEST(TaskList, TaskAddedDuringWalkRunsUnlessAddedByTheLast) {
  Journal j;
  TTaskList list;
  auto* a = new ProbeTask(j, "a");
  auto* b = new ProbeTask(j, "b");
  list.Add(a);
  list.Add(b);
  bool first = true;
  b->action = [&] {
    if (first) list.Add(new ProbeTask(j, "fromB"));
    first = false;
  };
  list.Run(0);
  // fromB was added by the last task of the walk, so it does not run this time.
  EXPECT_EQ(j.runs, (Names{"a", "b"}));
  bool addFromA = true;
  a->action = [&] {
    if (addFromA) list.Add(new ProbeTask(j, "fromA"));
    addFromA = false;
  };
  j.runs.clear();
  list.Run(0);
  // New tasks go to the end in the order added, so fromA, added by the first task, runs in the
  // same walk after fromB.
  EXPECT_EQ(j.runs, (Names{"a", "b", "fromB", "fromA"}));
}

TEST(TaskList, ShouldRunFiltersByPass) {
  class PassTask : public TTask {
   public:
    explicit PassTask(int& runs) : mRuns(runs) {}
    // A task can refuse a pass; this one runs only in pass 1.
    bool ShouldRun(int32_t pass) override { return pass == 1; }
    // The comma expression counts the run and always keeps the task.
    bool Run() override { return ++mRuns, true; }
    int& mRuns;
  };
  int runs = 0;
  TTaskList list;
  list.Add(new PassTask(runs));
  list.Run(0);
  EXPECT_EQ(runs, 0);
  list.Run(1);
  EXPECT_EQ(runs, 1);
}

// --- Animation tasks ---

class CountTask : public TAnimTask {
 public:
  explicit CountTask(TClock* clock = nullptr, bool keep = true) : TAnimTask(clock), mKeep(keep) {}
  bool Tick() override { return ++ticks, mKeep; }
  int ticks = 0;

 private:
  bool mKeep;
};

TEST(AnimTask, StallLongerThanASecondTicksOnceAndRestartsFromNow) {
  FakeTime time(5000);
  CountTask t;
  // The arguments as these tests use them are the period, repeating, counting from now, and
  // catching up.
  t.Schedule(100, true, false, true);
  // The task is due at 5100 and runs at 7600, 2500 ms late; beyond a second it ticks once instead
  // of catching up, and the next due time counts from now.
  time.Advance(100 + 2500);
  ASSERT_TRUE(t.ShouldRun(0));
  EXPECT_TRUE(t.Run());
  EXPECT_EQ(t.ticks, 1);
  EXPECT_EQ(t.GetDueTime(), time.Now() + 100);
}

TEST(AnimTask, CatchUpTicksUntilDuePassesNow) {
  FakeTime time(5000);
  CountTask t;
  t.Schedule(100, true, false, true);
  time.Advance(100 + 350);  // due 350 ms ago
  t.Run();
  // Due at 5100 with now at 5450, it ticks for 5100, 5200, 5300 and 5400, then stops at 5500, the
  // first due time past now.
  EXPECT_EQ(t.ticks, 4);
  EXPECT_EQ(t.GetDueTime(), 5500u);  // 5100 + 4 periods

  CountTask noCatchUp;
  noCatchUp.Schedule(100, true, false, false);
  time.Advance(450);
  noCatchUp.Run();
  // Without catch-up, the same 350 ms of lateness gives a single tick.
  EXPECT_EQ(noCatchUp.ticks, 1);
}

TEST(AnimTask, RestartFromNowCountsFromTheRun) {
  FakeTime time(5000);
  CountTask t;
  t.Schedule(100, true, true, false);
  time.Advance(130);
  t.Run();
  // Due at 5100 but run at 5130, so the next due time is 5230 rather than 5200.
  EXPECT_EQ(t.GetDueTime(), time.Now() + 100);
}

TEST(AnimTask, ZeroPeriodCatchUpDoesNotSpin) {
  FakeTime time(5000);
  CountTask t;
  t.Schedule(0, false, false, true);
  time.Advance(50);
  t.Run();
  // A zero period cannot move the due time past now, yet catch-up stops after a single tick.
  EXPECT_EQ(t.ticks, 1);
  // A one-shot task stays due after a true Tick.
  EXPECT_TRUE(t.ShouldRun(0));
}

TEST(AnimTask, UnscheduledTask) {
  FakeTime time;
  CountTask t;
  t.Cancel();
  // A cancelled task reports elapsed -1 and is due in neither pass.
  EXPECT_EQ(t.GetElapsed(), -1);
  EXPECT_FALSE(t.ShouldRun(0));
  EXPECT_FALSE(t.ShouldRun(1));
  t.SetDrawPass(true);
  EXPECT_FALSE(t.ShouldRun(0));
  // The draw-pass flag makes even an unscheduled task due in pass 1, and a later Cancel clears
  // that.
  EXPECT_TRUE(t.ShouldRun(1));
  t.Cancel();
  EXPECT_FALSE(t.ShouldRun(1));
}

TEST(AnimTask, DueAtOnceAndAcrossTheTimerWrap) {
  FakeTime time(0xFFFFFF00u);
  CountTask t;
  // A fresh task is due at once.
  EXPECT_TRUE(t.ShouldRun(0));
  // The due time is 0xFFFFFF00 + 0x200, which wraps past zero to 0x100, and the comparison must
  // still order the times across the wrap.
  t.Schedule(0x200, false, true, false);
  EXPECT_FALSE(t.ShouldRun(0));
  time.Advance(0x1FF);
  EXPECT_FALSE(t.ShouldRun(0));
  time.Advance(1);
  EXPECT_TRUE(t.ShouldRun(0));
  // Exactly at the due time, elapsed is zero.
  EXPECT_EQ(t.GetElapsed(), 0);
}

TEST(AnimTask, ScheduleBaseIsTheDueTimeUnlessFromNow) {
  FakeTime time(1000);
  CountTask t;
  t.Schedule(100, false, false, false);  // due 1100
  time.Advance(30);
  t.Schedule(100, false, false, false);  // counts from 1100
  EXPECT_EQ(t.GetDueTime(), 1200u);
  t.Schedule(100, false, true, false);
  // Counting from now at 1130 gives 1130 + 100, and a non-repeating schedule keeps period 0.
  EXPECT_EQ(t.GetDueTime(), 1130u);
  EXPECT_EQ(t.GetPeriod(), 0u);
}

TEST(AnimTask, SetClockKeepsTheTimeStillToRun) {
  FakeTime time(1000);
  TClock other;
  other.Start();
  time.Advance(7000);  // the other clock reads 7000
  CountTask t;
  t.Schedule(200, false, true, false);
  // The other clock reads 7000, and the task keeps the 200 ms it still had to run, so on that
  // clock it is due at 7200.
  t.SetClock(&other);
  EXPECT_EQ(t.GetDueTime(), 7200u);
  time.Advance(199);
  EXPECT_FALSE(t.ShouldRun(0));
  time.Advance(1);
  EXPECT_TRUE(t.ShouldRun(0));
}

TEST(AnimTask, FinishedTaskIsDeletedByItsList) {
  FakeTime time;
  TTaskList list;
  list.Add(new CountTask(nullptr, false));
  list.Run(0);
  // A CountTask built with keep false finishes on its first run, so the list deletes it.
  EXPECT_EQ(list.Count(), 0u);
}

// --- Clock ---

TEST(Clock, PausedAtConstructionAndStartsAtZero) {
  FakeTime time(4000);
  TClock c;
  EXPECT_TRUE(c.IsPaused());
  // A new clock is paused at zero and ignores time passing until Start.
  EXPECT_EQ(c.GetTime(), 0u);
  time.Advance(500);
  EXPECT_EQ(c.GetTime(), 0u);
  c.Start();
  time.Advance(250);
  EXPECT_EQ(c.GetTime(), 250u);
}

TEST(Clock, PauseAndResumeGoOnFromWhereItStopped) {
  FakeTime time(4000);
  TClock c;
  c.Start();
  time.Advance(1000);
  EXPECT_FALSE(c.Pause());
  // Pause returns whether the clock was already paused: false the first time, true the second.
  EXPECT_TRUE(c.Pause());
  time.Advance(5000);
  EXPECT_EQ(c.GetTime(), 1000u);
  c.Start();
  EXPECT_EQ(c.GetTime(), 1000u);
  time.Advance(40);
  EXPECT_EQ(c.GetTime(), 1040u);
  // A second pause adds up.
  c.Pause();
  time.Advance(300);
  c.Start();
  time.Advance(10);
  // 1040 plus 10 running ms; the 300 paused ms do not count.
  EXPECT_EQ(c.GetTime(), 1050u);
  c.Start();  // no effect while running
  EXPECT_EQ(c.GetTime(), 1050u);
}

TEST(Clock, ResetAndStop) {
  FakeTime time(4000);
  TClock c;
  c.Start();
  time.Advance(100);
  c.Reset(-50);
  // Reset sets the reading to -50, held as an unsigned value, and the clock keeps running, so 70
  // ms later it reads 20.
  EXPECT_EQ(static_cast<int32_t>(c.GetTime()), -50);
  time.Advance(70);
  EXPECT_EQ(c.GetTime(), 20u);
  c.Stop();
  EXPECT_TRUE(c.IsPaused());
  time.Advance(70);
  // Stop pauses the clock and zeroes its reading.
  EXPECT_EQ(c.GetTime(), 0u);
  c.Start();  // a later start goes on from 0, not a fresh reset
  time.Advance(5);
  EXPECT_EQ(c.GetTime(), 5u);
}

}  // namespace
