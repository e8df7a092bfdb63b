#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/files/log.h"
#include "core/shell/appservices.h"
#include "core/runtime/platformevent.h"
#include "core/shell/shellappobject.h"
#include "tests/core/runtime/faketime.h"

namespace {

// Reports no events and no quit request, and its Wait and RaiseWindow do nothing, so the tests
// never block on real input.
class NoInput : public TOsEventSource {
 public:
  bool Poll(TOsEvent&) override { return false; }
  bool TakeQuit() override { return false; }
  void Wait(uint32_t) override {}
  void RaiseWindow() override {}
};

// time is declared before app, so the fake clock is built before the application object and
// destroyed after it.
class ShellAppObjectTest : public testing::Test {
 protected:
  FakeTime time;
  TShellAppObject app{std::make_unique<NoInput>()};
};

// With no input the pump yields idle. Quit queues a single quit event, which is delivered once;
// the next call is idle again.
TEST_F(ShellAppObjectTest, QuitArrivesThroughThePump) {
  TPlatformEvent event;
  ASSERT_TRUE(app.GetEvent(event));
  EXPECT_EQ(event.type, kEventIdle);
  app.Quit(0);
  ASSERT_TRUE(app.GetEvent(event));
  EXPECT_EQ(event.type, kEventQuit);
  app.GetEvent(event);
  EXPECT_EQ(event.type, kEventIdle);
}

// The task is added once but runs on both idle events, so it stays in the list after running.
// ClearFrameTasks then empties the list.
TEST_F(ShellAppObjectTest, FrameTasksRunOnIdleAndAreCleared) {
  struct Count : TTask {
    explicit Count(int& n) : runs(n) {}
    bool Run() override { return ++runs, true; }
    int& runs;
  };
  int runs = 0;
  ASSERT_NE(app.GetTaskList(), nullptr);
  app.GetTaskList()->Add(new Count(runs));
  TPlatformEvent event;
  app.GetEvent(event);
  app.GetEvent(event);
  EXPECT_EQ(runs, 2);
  app.ClearFrameTasks();
  EXPECT_EQ(app.GetTaskList()->Count(), 0u);
}

TEST_F(ShellAppObjectTest, ViewportScaleSettingScalesPointerPositions) {
  app.ApplySetting("viewportscale", "1.5");
  EXPECT_FLOAT_EQ(app.Application().GetScale(), 1.5f);
  // A scale of zero is rejected, and the earlier 1.5 is kept.
  app.ApplySetting("viewportscale", "0");  // nonsense is ignored
  EXPECT_FLOAT_EQ(app.Application().GetScale(), 1.5f);
  app.ApplySetting("memorymax", "1234567");  // still reaches the log set-up
  EXPECT_EQ(GetMemoryMax(), 1234567);
}

TEST_F(ShellAppObjectTest, OnlyWebAddressesAreOpened) {
  // Each refused string covers one case: a file URL, a bare path, a script scheme, an empty
  // string, a look-alike scheme, a mail scheme, and a valid URL with a leading space.
  for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "", "httpx://a",
                              "mailto:a@b", " http://a"})
    EXPECT_FALSE(app.OpenUrl(refused)) << refused;
  EXPECT_TRUE(IsWebAddress("http://example.org/"));
  // Scheme matching ignores case, and a null pointer is not a web address.
  EXPECT_TRUE(IsWebAddress("HTTPS://example.org/"));
  EXPECT_FALSE(IsWebAddress(nullptr));
}

TEST_F(ShellAppObjectTest, ClipboardRoundTrip) {
  // The clipboard needs SDL's video subsystem. The text is UTF-8 with a two-byte é, and it must
  // come back byte for byte.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(app.SetClipboardText("h\xC3\xA9llo"));
  EXPECT_EQ(app.GetClipboardText(), TSharedString("h\xC3\xA9llo"));
  // With the subsystem shut down, setting fails and getting returns an empty string rather than
  // stale text.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  EXPECT_FALSE(app.SetClipboardText("x"));
  EXPECT_TRUE(app.GetClipboardText().IsEmpty());
}

// The cursor thread refreshes the software cursor only while a window
// manager draws to an active display, and stops promptly.
TEST(CursorThread, RefreshesOnlyWhenTheDisplayShowsACursor) {
  // The services report a window manager and a display whose activity the test switches through an
  // atomic flag, and they count the cursor refreshes. Both fields are atomic because the cursor
  // thread reads them.
  class CursorServices : public TAppServices {
   public:
    bool HasWindowManager() override { return true; }
    bool IsDisplayActive() override { return active.load(); }
    bool UpdateSoftwareCursor() override {
      ++updates;
      return true;
    }
    std::atomic<bool> active{true};
    std::atomic<int> updates{0};
  };
  CursorServices services;
  TApplication app(std::make_unique<NoInput>(), &services);
  app.StartCursorThread();
  // Polls every 5 ms for at most 500 rounds (2.5 s) until at least two refreshes have happened.
  for (int i = 0; i < 500 && services.updates.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(services.updates.load(), 2);
  app.StopCursorThread();
  int after = services.updates.load();
  // No refresh arrives in the 40 ms after the stop, so the thread has finished by the time
  // StopCursorThread returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(services.updates.load(), after);
  app.StopCursorThread();  // a second stop is harmless

  // With the display inactive, a start followed at once by a stop yields no refresh at all.
  services.active = false;
  services.updates = 0;
  app.StartCursorThread();
  app.StopCursorThread();
  EXPECT_EQ(services.updates.load(), 0);
  // CursorWait gives 16 when a cursor is shown and 250 otherwise.
  EXPECT_EQ(TApplication::CursorWait(true), 16u);
  EXPECT_EQ(TApplication::CursorWait(false), 250u);
}

}  // namespace
