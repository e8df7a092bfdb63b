// The display handler's modes, fallbacks, loss and restore paths over the fake device.
#include "core/graphics/vertexset.h"
#include "tests/core/graphics/display/displaytestsupport.h"

namespace {

using DisplayHandlerTest = DisplayTest;

// Runs n empty frames, each begun and presented. Tests use it to raise the handler's count of
// working frames before a Restore: three frames let Restore repair the surfaces in place, while
// two after ClearPendingFlag make it re-create the display. ASSERT_TRUE inside a void helper stops
// only this helper on failure, not the calling test.
void DrawFrames(TRenderer* r, int n) {
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(r->BeginDraw());
    r->EndDraw(true);
  }
}

// The fixture's forced SetDisplay(800, 600, false) has already run, so this checks what one start
// leaves behind. There is exactly one windowed 32-bit create. The default alpha-test and ambient
// state has been applied. The release, restore and tasks hooks have each run once. The dxbroken
// setting has been written back to "0".
TEST_F(DisplayHandlerTest, SetUpAppliesTheDefaultStateAndRestoresAssets) {
  ASSERT_EQ(host.display.creates.size(), 1u);
  EXPECT_FALSE(host.display.creates[0].fullscreen);
  EXPECT_EQ(host.display.creates[0].bitsPerPixel, 32);
  EXPECT_EQ(device()->GetRenderState(GfxRS::AlphaTestEnable), 1u);
  EXPECT_EQ(device()->GetRenderState(GfxRS::AlphaRef), 1u);
  EXPECT_EQ(device()->GetRenderState(GfxRS::AlphaFunc), GfxCmp::GreaterEqual);
  EXPECT_EQ(device()->GetRenderState(GfxRS::Ambient), 0xFFFFFFFFu);
  EXPECT_EQ(device()->material.ambient.r, 0.5f);
  // Each asset hook runs once during start-up, so any extra call shows up as a count above 1.
  EXPECT_EQ(host.Count("release"), 1);
  EXPECT_EQ(host.Count("restore"), 1);
  EXPECT_EQ(host.Count("tasks"), 1);
  EXPECT_EQ(host.GetSetting("dxbroken", ""), "0");
  EXPECT_EQ(host.GetSetting("monitorfrequency", ""), "60");
  EXPECT_TRUE(handler->IsActive());
  int w = 0, h = 0;
  bool fs = true;
  handler->GetDisplaySize(w, h, fs);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_FALSE(fs);
  // The same mode again without force changes nothing.
  handler->SetDisplay(800, 600, false);
  EXPECT_EQ(host.display.creates.size(), 1u);
}

// After three good frames and MarkBroken, Restore is expected to repair the existing surfaces
// rather than create a new display. It then calls the host hooks in a fixed order: release,
// restore, tasks, then two invalidates. Finally it clears both the dxbroken setting and the broken
// flag.
TEST_F(DisplayHandlerTest, RestoreAfterThreeFramesRestoresSurfacesThenAssetsThenTasks) {
  DrawFrames(renderer, 3);
  handler->MarkBroken();
  EXPECT_EQ(host.GetSetting("dxbroken", ""), "1");
  // Dropping the start-up events leaves only Restore's own calls in the sequence compared below.
  host.events.clear();
  handler->Restore();
  EXPECT_EQ(device()->CountCalls("RestoreAllSurfaces"), 1);
  EXPECT_EQ(host.events, (std::vector<std::string>{"release", "restore", "tasks", "invalidate", "invalidate"}));
  EXPECT_EQ(host.GetSetting("dxbroken", ""), "0");
  EXPECT_FALSE(handler->Data().broken);
  EXPECT_EQ(host.display.creates.size(), 1u);
}

// The log reports 2 rather than 7, so ClearPendingFlag restarted the working count. Two frames
// fall below the threshold, and Restore calls SetDisplay, which gives the second create.
TEST_F(DisplayHandlerTest, RestoreRightAfterAMinimiseRecreatesTheDisplay) {
  DrawFrames(renderer, 5);
  handler->ClearPendingFlag();
  DrawFrames(renderer, 2);
  handler->Restore();
  EXPECT_TRUE(log.Contains("TPlatformData::Restore: Working count too small (2). Calling SetDisplay()"));
  EXPECT_EQ(host.display.creates.size(), 2u);
}

// ExclusiveModeAlreadySet makes Restore sleep 100 ms and return without touching the surfaces.
// WrongMode instead sends it down the full re-create path.
TEST_F(DisplayHandlerTest, CooperativeLevelFailuresAreRetriedThenGivenUp) {
  DrawFrames(renderer, 3);
  device()->Inject("TestCooperativeLevel", GfxErr::ExclusiveModeAlreadySet);
  handler->Restore();
  EXPECT_EQ(device()->CountCalls("RestoreAllSurfaces"), 0);
  EXPECT_EQ(host.Count("sleep 100"), 1);
  device()->Inject("TestCooperativeLevel", GfxErr::WrongMode);
  handler->Restore();
  EXPECT_EQ(host.display.creates.size(), 2u);  // wrong mode: a full re-create
}

// A second OutOfVideoMemory call is a no-op: the file is written once and the log line appears
// once. The handler stays broken, so BeginDraw refuses. The next Restore finds no device and
// re-creates in full screen at 16 bits, recording the 16bitmode option as "1".
TEST_F(DisplayHandlerTest, OutOfVideoMemoryWritesTheFileOnceAndRecreatesAt16Bits) {
  handler->OutOfVideoMemory();
  handler->OutOfVideoMemory();
  EXPECT_EQ(host.displayXmlWrites, 1);
  EXPECT_NE(host.displayXml.find("LowMemoryVideo=\"1\""), std::string::npos);
  EXPECT_EQ(log.Count("OutOfVideoMemory triggered!"), 1);
  EXPECT_TRUE(handler->Data().broken);
  EXPECT_FALSE(renderer->BeginDraw());
  handler->Restore();
  EXPECT_TRUE(log.Contains("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()"));
  ASSERT_EQ(host.display.creates.size(), 2u);
  EXPECT_TRUE(host.display.creates[1].fullscreen);
  EXPECT_EQ(host.display.creates[1].bitsPerPixel, 16);
  EXPECT_EQ(handler->GetOption("16bitmode"), "1");
  // A second Restore runs once the display exists again. The loop below counts "Reconfiguring"
  // messages and allows at most one.
  handler->Restore();
  int reconfiguring = 0;
  for (const auto& m : host.display.messages) reconfiguring += m.title == "Reconfiguring";
  EXPECT_LE(reconfiguring, 1);  // the restore passes quiet, so none or one
}

// One injected DrawPrimitive failure during a fill is enough to reach the same handling as a
// direct call. That handling logs the line and makes one write of the settings file.
TEST_F(DisplayHandlerTest, OutOfVideoMemoryFromADrawRunsTheSamePath) {
  device()->Inject("DrawPrimitive", GfxErr::OutOfVideoMemory, 1);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->FillRectangle(TPixelRect(0, 0, 4, 4), TRgbaColor(1, 1, 1, 1));
  renderer->EndDraw(true);
  EXPECT_TRUE(log.Contains("DrawVertices out of video memory"));
  EXPECT_EQ(host.displayXmlWrites, 1);
}

// The fixture's renderer is destroyed first, so that the new one reads the prepared settings file
// while it is built. A later forced windowed request is then turned into a 16-bit full-screen
// create.
TEST_F(DisplayHandlerTest, LowMemorySettingIsReadAtStart) {
  DestroyRenderer();
  host.displayXml = "<Settings LowMemoryVideo=\"1\"/>";
  host.hasDisplayXml = true;
  renderer = GetRenderer();
  EXPECT_TRUE(renderer->Backend().Data().lowMemoryVideo);
  EXPECT_TRUE(log.Contains("Low memory video card setting enabled!"));
  renderer->Backend().SetDisplay(800, 600, false, true);
  EXPECT_TRUE(log.Contains("SetDisplay Forcing Fullscreen (MEMORY)"));
  EXPECT_TRUE(host.display.creates.back().fullscreen);
  EXPECT_EQ(host.display.creates.back().bitsPerPixel, 16);
}

// While broken, BeginDraw returns false before any device call; the call list, cleared just
// before, stays empty. Once the flag is cleared, one WasStillDrawing from GetFlipStatus skips a
// single frame, and the next frame begins.
TEST_F(DisplayHandlerTest, BrokenFramesAreSkippedWithoutTouchingTheDevice) {
  handler->MarkBroken();
  device()->calls.clear();
  EXPECT_FALSE(renderer->BeginDraw());
  EXPECT_TRUE(device()->calls.empty());
  device()->Inject("GetFlipStatus", GfxErr::WasStillDrawing, 1);
  handler->Data().broken = false;
  EXPECT_FALSE(renderer->BeginDraw());  // previous flip still running
  EXPECT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
}

// The clock starts at 1000. The first call writes dxbroken=1. At 1100, only 100 ms later, nothing
// is written. At 1300, 300 ms after the first write and past the 250 ms spacing, a second write
// happens.
TEST_F(DisplayHandlerTest, MarkBrokenThrottledSetsTheSettingOncePer250Ms) {
  host.settingWrites.clear();
  handler->MarkBrokenThrottled();
  host.now += 100;
  handler->MarkBrokenThrottled();
  EXPECT_EQ(std::count(host.settingWrites.begin(), host.settingWrites.end(), "dxbroken=1"), 1);
  host.now += 200;
  handler->MarkBrokenThrottled();
  EXPECT_EQ(std::count(host.settingWrites.begin(), host.settingWrites.end(), "dxbroken=1"), 2);
}

// onRelease fires inside the outer SetDisplay's ReleaseAssets and starts a nested SetDisplay. The
// nested call sleeps 50 ms once and returns, and the last create keeps the outer 1024 width. The
// nested++ guard lets only the first release re-enter.
TEST_F(DisplayHandlerTest, ReentrantSetDisplayWaitsAndReturns) {
  int nested = 0;
  host.onRelease = [&] {
    if (nested++ == 0) handler->SetDisplay(640, 480, false, true);
  };
  handler->SetDisplay(1024, 768, false, true);
  EXPECT_EQ(host.Count("sleep 50"), 1);
  EXPECT_EQ(host.display.creates.back().width, 1024);
}

// creates[0] comes from SetUp. The one queued failure hits the windowed create at creates[1], and
// the full-screen retry at creates[2] succeeds. After that the handler is active and
// windowFallbackInProgress is back to false.
TEST_F(DisplayHandlerTest, FailedWindowedModeFallsBackToFullScreen) {
  host.display.createResults = {GfxErr::Fail};
  handler->SetDisplay(1024, 768, false, true);
  ASSERT_EQ(host.display.creates.size(), 3u);
  EXPECT_FALSE(host.display.creates[1].fullscreen);
  EXPECT_TRUE(host.display.creates[2].fullscreen);
  ASSERT_FALSE(host.display.messages.empty());
  EXPECT_EQ(host.display.messages[0].text, "Failed to initialize windowed mode. Trying full screen.");
  EXPECT_TRUE(handler->IsActive());
  EXPECT_FALSE(handler->Data().windowFallbackInProgress);
}

// Every queued create fails. The handler logs the fallback failure, posts one quit and sets
// fatalDisplayFailure.
TEST_F(DisplayHandlerTest, BothModesFailingEndsWithTheFallbackFailure) {
  host.display.createResults = {GfxErr::Fail, GfxErr::Fail, GfxErr::Fail};
  handler->SetDisplay(1024, 768, false, true);
  EXPECT_TRUE(log.Contains("ERROR FALLBACK FAILED"));
  EXPECT_EQ(host.Count("quit"), 1);
  EXPECT_TRUE(handler->Data().fatalDisplayFailure);
}

// With the program in the background, the failed create is logged and the handler is marked
// broken.
TEST_F(DisplayHandlerTest, InactiveFailureMarksBroken) {
  host.foreground = false;
  host.display.createResults = {GfxErr::Fail};
  handler->SetDisplay(1024, 768, false, true);
  EXPECT_TRUE(log.Contains("SetDisplay marking DirectX Broken: ACTIVE, BACKGROUND"));
  EXPECT_TRUE(handler->Data().broken);
}

// A 1024 x 768 window on a desktop of exactly that size is forced to full screen with the SMALL
// log line. ResizeWindowed refuses false and accepts true.
TEST_F(DisplayHandlerTest, WindowLargerThanTheDesktopForcesFullScreen) {
  host.display.desktop.width = 1024;
  host.display.desktop.height = 768;
  handler->SetDisplay(1024, 768, false, true);
  EXPECT_TRUE(log.Contains("SetDisplay Forcing Fullscreen (SMALL)"));
  EXPECT_TRUE(host.display.creates.back().fullscreen);
  EXPECT_FALSE(handler->ResizeWindowed(false));
  EXPECT_TRUE(handler->ResizeWindowed(true));
}

// A 256-colour desktop refuses a window. A windowed SetDisplay is forced to full screen with its
// own log line.
TEST_F(DisplayHandlerTest, PalettisedDesktopRefusesAWindow) {
  host.display.desktop.numColors = 256;
  EXPECT_FALSE(handler->ResizeWindowed(false));
  handler->SetDisplay(640, 480, false, true);
  EXPECT_TRUE(log.Contains("SetDisplay Forcing Fullscreen (PALLETTED)"));
}

// Even with full screen requested, a 16-colour desktop leads to ExitProcess(-1) and the fatal
// flag.
TEST_F(DisplayHandlerTest, SixteenColourDesktopIsFatal) {
  host.display.desktop.numColors = 16;
  handler->SetDisplay(640, 480, true, true);
  EXPECT_EQ(host.Count("exit -1"), 1);
  EXPECT_TRUE(handler->Data().fatalDisplayFailure);
}

// The three earlier frames keep the following Restore on the in-place path rather than a
// re-create.
TEST_F(DisplayHandlerTest, SurfaceLostAtPresentRestores) {
  DrawFrames(renderer, 3);
  device()->Inject("Present", GfxErr::SurfaceLost, 1);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  EXPECT_TRUE(log.Contains("TPlatform::EndDraw: DDERR_SURFACELOST on UpdateFrame or EndScene"));
  EXPECT_EQ(device()->CountCalls("RestoreAllSurfaces"), 2);  // the present's own, then the restore's
}

// A failed EndScene marks the handler broken, and the frame is never presented.
TEST_F(DisplayHandlerTest, SceneEndFailureMarksBroken) {
  device()->Inject("EndScene", GfxErr::SceneEndFailed, 1);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  EXPECT_TRUE(handler->Data().broken);
  EXPECT_EQ(device()->presents, 0);
}

// One lost surface at BeginScene is repaired and retried inside BeginDraw, so the frame still
// begins. The log line records the loss.
TEST_F(DisplayHandlerTest, BeginSceneLostSurfaceRestoresAndRetries) {
  DrawFrames(renderer, 3);
  device()->Inject("BeginScene", GfxErr::SurfaceLost, 1);
  EXPECT_TRUE(renderer->BeginDraw());
  EXPECT_TRUE(log.Contains("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene"));
  renderer->EndDraw(true);
}

// Each case shapes the fake device through host.display.configure before TDXContext::Create runs.
// A 512 maximum texture width fails the 1024 x 1024 check, and a device without hardware
// rasterization fails too. The unchanged device succeeds and logs its identifier. In every case
// GetDevice is non-null exactly when Create succeeded.
TEST_F(DisplayHandlerTest, DeviceRequirements) {
  struct Case {
    const char* name;
    std::function<void(FakeGfxDevice&)> configure;
    bool ok;
    const char* line;
  };
  const Case cases[] = {
      {"small textures", [](FakeGfxDevice& d) { d.caps.maxTextureWidth = 512; }, false,
       "TDXContext::Create - context does not support 1024x1024 textures! Failing!"},
      {"software only", [](FakeGfxDevice& d) { d.caps.hardwareRasterization = false; }, false,
       "TDXContext::Create failed! Could not find a hardware renderer."},
      {"fine", [](FakeGfxDevice&) {}, true, "Device identifier:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.display.configure = c.configure;
    TDXContext ctx;
    EXPECT_EQ(ctx.Create(false, 640, 480, 32, 1), c.ok);
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(ctx.GetDevice() != nullptr, c.ok);
  }
}

// Each case gets a fresh TestHost, so a setting written by one description cannot leak into the
// next. Here two of the three Intel descriptions write brokenindexedverts as "1", and the other
// leaves it empty. Only the SiS description requests de-indexing.
TEST_F(DisplayHandlerTest, ChipWorkaroundsFollowTheDescription) {
  struct Case {
    const char* description;
    const char* brokenIndexed;
    bool deIndex;
  };
  const Case cases[] = {{"Intel 82945G Express", "1", false},
                        {"Intel Graphics", "", false},
                        {"Intel(R) GMA 965 Express", "1", false},
                        {"SiS Mirage 3 Graphics", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TestHost h;
    SetDisplayHost(&h);
    const std::string desc = c.description;
    h.display.configure = [desc](FakeGfxDevice& d) { d.caps.description = desc; };
    TDXContext ctx;
    ASSERT_TRUE(ctx.Create(false, 640, 480, 32, 1));
    EXPECT_EQ(h.GetSetting("brokenindexedverts", ""), c.brokenIndexed);
    EXPECT_EQ(ctx.deIndexRequested, c.deIndex);
  }
  // h is local to the loop body and already destroyed here. Pointing the global host back at the
  // fixture's host keeps TearDown and DestroyRenderer from reaching a dead object.
  SetDisplayHost(&host);
}

}  // namespace
