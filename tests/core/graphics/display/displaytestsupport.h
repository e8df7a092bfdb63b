// A display host and fake device for the renderer and display handler tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backend/fake/fakegfx.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/renderer.h"
#include "tests/core/files/logcapture.h"

// Records each host call as a string in events and stands in for time, settings and the display
// settings file with plain fields that tests set or inspect directly.
class TestHost : public TDisplayHost {
 public:
  FakeGfxDisplay display;
  // Starts at 1000 and moves only when a test adds to it or Sleep runs, so time-based throttles
  // can be stepped exactly.
  uint32_t now = 1000;
  std::vector<std::string> events;  // release, restore, tasks, invalidate, sleep N, exit N, quit
  std::vector<std::string> settingWrites;
  std::string displayXml;
  bool hasDisplayXml = false;
  int displayXmlWrites = 0;
  bool active = true, foreground = true, shown = true;
  std::function<void()> onRelease;

  GfxDisplay* GetGfxDisplay() override { return &display; }
  uint32_t GetTime() override { return now; }
  // Advances the clock by ms instead of waiting, so code that sleeps and then re-reads the time
  // sees the delay pass.
  void Sleep(uint32_t ms) override {
    events.push_back("sleep " + std::to_string(ms));
    now += ms;
  }
  // Each write is recorded and then handed to the base implementation, which the tests read back
  // through GetSetting.
  void SetSetting(const std::string& key, const std::string& value) override {
    settingWrites.push_back(key + "=" + value);
    TDisplayHost::SetSetting(key, value);
  }
  // The hook runs after the event is recorded and lets a test re-enter the handler in the middle
  // of a SetDisplay.
  void ReleaseAssets() override {
    events.push_back("release");
    if (onRelease) onRelease();
  }
  void RestoreAssets() override { events.push_back("restore"); }
  void RunRestoreTasks() override { events.push_back("tasks"); }
  void InvalidateWindows() override { events.push_back("invalidate"); }
  bool IsProgramActive() override { return active; }
  bool IsForeground() override { return foreground; }
  bool IsWindowShown() override { return shown; }
  void ExitProcess(int code) override { events.push_back("exit " + std::to_string(code)); }
  void PostQuit() override { events.push_back("quit"); }
  // text is always filled in; the return value tells the caller whether a file exists.
  bool ReadDisplaySettings(std::string& text) override {
    text = displayXml;
    return hasDisplayXml;
  }
  bool WriteDisplaySettings(const std::string& text) override {
    displayXml = text;
    hasDisplayXml = true;
    ++displayXmlWrites;
    return true;
  }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

// A renderer over the fake device at 800 x 600, windowed.
class DisplayTest : public ::testing::Test {
 protected:
  // The host must be installed before GetRenderer. The forced 800 x 600 windowed SetDisplay then
  // leaves every test with exactly one create recorded and a live device.
  void SetUp() override {
    SetDisplayHost(&host);
    renderer = GetRenderer();
    ASSERT_NE(renderer, nullptr);
    handler = &renderer->Backend();
    handler->SetDisplay(800, 600, false, true);
    ASSERT_NE(device(), nullptr);
  }
  // The renderer is destroyed while the host is still installed, and only afterwards is the host
  // cleared.
  void TearDown() override {
    DestroyRenderer();
    SetDisplayHost(nullptr);
  }
  FakeGfxDevice* device() { return host.display.device; }
  FakeGfxSurface* back() { return static_cast<FakeGfxSurface*>(device()->BackBuffer().get()); }

  TestHost host;
  LogCapture log;
  TRenderer* renderer = nullptr;
  TDxDisplayHandler* handler = nullptr;
};
