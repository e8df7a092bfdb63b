/*
 * Tests the single-instance guard: how a program path becomes an instance name, and what Acquire
 * returns to a first, second or failing copy. It also checks that a refused second Acquire leaves
 * exactly one raise request for the first copy, and that a socket file left by an exited process
 * does not block the next copy. Two further checks cover the private default folder and
 * TApplication::GuardSingleInstance across a fork, where the first application serves the raise
 * request during idle work.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "backend/posix/singleinstance.h"
#include "core/shell/application.h"
#include "tests/core/files/tempfolder.h"
#include "tests/core/runtime/faketime.h"

namespace {

// An event source with no events, so that a TApplication can be built without real input;
// RaiseWindow is a no-op here and is counted in a subclass below.
class NoInput : public TOsEventSource {
 public:
  bool Poll(TOsEvent&) override { return false; }
  bool TakeQuit() override { return false; }
  void Wait(uint32_t) override {}
  void RaiseWindow() override {}
};

TEST(SingleInstance, InstanceNameTable) {
  struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/opt/Games/MyGame/quillmere", "optgamesmygamequillmere"},
      {"D:\\GAMES\\MYGAME~1\\GAME.EXE", "dgamesmygame~1game.exe"},
      {"/a:b/C", "abc"},
  };
  // The cases expect lowercasing with '/', '\\' and ':' dropped, while '~' and '.' are kept, e.g.
  // "/a:b/C" becomes "abc".
  for (const auto& c : cases) EXPECT_EQ(TSingleInstance::InstanceName(c.path), c.name);
  std::string longPath = "/" + std::string(300, 'x') + "/game";
  std::string otherLong = "/" + std::string(300, 'y') + "/game";
  std::string name = TSingleInstance::InstanceName(longPath);
  // Both long paths are capped at 64 characters yet still give different names, so plain
  // truncation of the shared prefix is not what separates them.
  EXPECT_LE(name.size(), 64u);
  EXPECT_NE(name, TSingleInstance::InstanceName(otherLong));
}

TEST(SingleInstance, SecondGuardAsksTheFirstToComeForward) {
  TempFolder folder;
  TSingleInstance first;
  ASSERT_EQ(first.Acquire(folder.path(), "game"), TSingleInstance::kFirst);
  // No copy has asked yet, so there is no pending request.
  EXPECT_FALSE(first.PollRaiseRequest());
  {
    TSingleInstance second;
    // A second Acquire in the same process with the same name is refused.
    EXPECT_EQ(second.Acquire(folder.path(), "game"), TSingleInstance::kAlreadyRunning);
  }
  EXPECT_TRUE(first.PollRaiseRequest());
  // The request is consumed by the first poll that reports it.
  EXPECT_FALSE(first.PollRaiseRequest());
  // Another program path is another instance.
  TSingleInstance other;
  EXPECT_EQ(other.Acquire(folder.path(), "othergame"), TSingleInstance::kFirst);
}

TEST(SingleInstance, ReleasedOrCrashedCopyLeavesTheWayFree) {
  TempFolder folder;
  {
    TSingleInstance first;
    ASSERT_EQ(first.Acquire(folder.path(), "game"), TSingleInstance::kFirst);
  }
  // A copy that died without cleaning up leaves its socket file behind.
  pid_t child = fork();
  if (child == 0) {
    TSingleInstance crashed;
    crashed.Acquire(folder.path(), "game");
    _exit(crashed.PollRaiseRequest() ? 1 : 0);  // no destructor: the socket file stays
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The socket file lives in the folder as "<name>_WNDCLASS".
  EXPECT_TRUE(std::filesystem::exists(folder / "game_WNDCLASS"));
  TSingleInstance next;
  // The stale file from the dead process does not count as a running copy.
  EXPECT_EQ(next.Acquire(folder.path(), "game"), TSingleInstance::kFirst);
  TSingleInstance second;
  EXPECT_EQ(second.Acquire(folder.path(), "game"), TSingleInstance::kAlreadyRunning);
  EXPECT_TRUE(next.PollRaiseRequest());
}

TEST(SingleInstance, MissingFolderFailsWithoutBlocking) {
  TSingleInstance guard;
  EXPECT_EQ(guard.Acquire("/nonexistent/qx-folder", "game"), TSingleInstance::kFailed);
  // An empty folder fails just as a missing one does.
  EXPECT_EQ(guard.Acquire("", "game"), TSingleInstance::kFailed);
  TApplication app(std::make_unique<NoInput>());
  // When the guard cannot be taken, GuardSingleInstance still returns true, letting the program
  // run.
  EXPECT_TRUE(app.GuardSingleInstance("/x/game", "/nonexistent/qx-folder"));
}

TEST(SingleInstance, DefaultFolderIsPrivate) {
  TempFolder folder;
  const char* saved = getenv("XDG_RUNTIME_DIR");
  std::string savedValue = saved ? saved : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", folder.path().c_str(), 1);
  std::string mine = TSingleInstance::DefaultFolder();
  // With XDG_RUNTIME_DIR unset, the default is "qx-<uid>" under TMPDIR, created if absent.
  EXPECT_EQ(mine, folder / ("qx-" + std::to_string(getuid())));
  // A folder of that name that others may write to is refused.
  chmod(mine.c_str(), 0777);
  // A world-writable folder of that name makes DefaultFolder return an empty string.
  EXPECT_EQ(TSingleInstance::DefaultFolder(), "");
  unsetenv("TMPDIR");
  if (saved) setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

// Two real processes: the second copy is refused and the first is asked to
// come forward; the first serves the request in its idle work.
TEST(SingleInstance, SecondProcessIsRefusedAndRaisesTheFirst) {
  TempFolder folder;
  FakeTime time;
  class CountingInput : public NoInput {
   public:
    explicit CountingInput(int& raises) : mRaises(raises) {}
    void RaiseWindow() override { ++mRaises; }
    int& mRaises;
  };
  int raises = 0;
  TApplication first(std::make_unique<CountingInput>(raises));
  ASSERT_TRUE(first.GuardSingleInstance("/games/quillmere", folder.path()));

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TApplication second(std::make_unique<NoInput>());
    // Exit code 3 would mean the second copy was allowed to run; the test expects 0, a refusal.
    _exit(second.GuardSingleInstance("/games/quillmere", folder.path()) ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  TPlatformEvent event;
  // During this idle step the first application serves the pending request by calling RaiseWindow
  // once.
  first.GetEvent(event);  // the first call announces the load, then idles
  EXPECT_EQ(event.type, kEventIdle);
  EXPECT_EQ(raises, 1);
}

}  // namespace
