// The framework clock under a host pause, through the platform object.
#include <gtest/gtest.h>

#include <memory>

#include "backend/fake/fakehostchannel.h"
#include "core/runtime/appobject.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/platform.h"
#include "core/shell/portal.h"
#include "core/runtime/services.h"

namespace {

// Shared fake clock. ClockApp::GetTime and TickSite::GetTicks both return it, so one addition
// moves the application time and the portal's ticks together.
uint32_t g_now = 100000;

// A minimal application object: every name and folder query returns an empty or fixed value, and
// only GetTime, which reads g_now, affects the test.
class ClockApp : public TAppObject {
 public:
  TSharedString GetProductName() const override { return "Clock"; }
  TSharedString GetVersionText() const override { return ""; }
  TSharedString GetBuildTag() const override { return ""; }
  void SetUpFolders(bool) override {}
  std::string GetUserDataFolder() const override { return ""; }
  std::string GetCommonDataFolder() const override { return ""; }
  std::string GetDesktopFolder() const override { return ""; }
  std::string GetProgramFolder() const override { return ""; }
  bool CreateMainWindow() override { return true; }
  uint32_t GetTime() const override { return g_now; }
  void Sleep(uint32_t) override {}
  void Quit(int) override {}
};

// The portal site given to StartPortalWith. It reads the same g_now as ClockApp, so the portal and
// the platform see one time line. It offers no sound manager, and its cursor calls do nothing.
class TickSite : public TPortalSite {
 public:
  uint32_t GetTicks() override { return g_now; }
  TSoundManager* GetSoundManager() override { return nullptr; }
  void ShowArrowCursor() override {}
  void RestoreGameCursor() override {}
  void ReleaseMouseCapture() override {}
};

TEST(PortalClock, PlatformTimeStandsStillWhileTheHostHoldsTheGame) {
  // Keeps the global services and swaps in defaults with a fresh portal; the matching restore runs
  // in reverse after the scoped block.
  TPlatformServices saved = GetPlatformServices();
  GetPlatformServices() = TPlatformServices();
  ResetPortalForTests();
  TGameState* state = TGameState::Create();
  FakeHostRecord host;
  TickSite site;
  {
    // The platform lives only inside the braces, so it is destroyed before the game state and the
    // portal are reset below.
    TPlatform platform(std::make_unique<ClockApp>(), "game -msn");
    StartPortalWith(1, false, std::make_unique<FakeHostChannel>(host), &site);
    // The test drives the host pause through the "windowmessage" state value; the expectations
    // below show that 4 holds the clock and 5 releases it.
    state->SetStateInt("windowmessage", 7);
    const uint32_t start = platform.GetTime();
    g_now += 1000;
    EXPECT_EQ(platform.GetTime(), start + 1000);
    state->SetStateInt("windowmessage", 4);
    uint32_t last = platform.GetTime();
    // Five 700-tick steps pass while the clock is held, and each read still returns last, so 3500
    // ticks are swallowed.
    for (int i = 0; i < 5; ++i) {
      g_now += 700;
      EXPECT_EQ(platform.GetTime(), last);
    }
    state->SetStateInt("windowmessage", 5);
    EXPECT_EQ(platform.GetTime(), last);  // no jump back when the pause ends
    // After the release, platform time resumes from last: 10 more ticks give last + 10, so the
    // held 3500 ticks stay subtracted.
    g_now += 10;
    EXPECT_EQ(platform.GetTime(), last + 10);
  }
  TGameState::Destroy();
  ResetPortalForTests();
  GetPlatformServices() = saved;
  TPlatform::ResetForTests();
}

}  // namespace
