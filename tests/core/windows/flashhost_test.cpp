/*
 * Checks how TFlashHost starts, controls and closes a movie through the fake movie player and a
 * FakeSite that records each change made to cursor, drawing, input and screen. Play first refuses
 * on a broken display or a missing player, then prepares the site and sets up a blocker or input
 * capture. It creates the control at the client size, checks the control's version and can fill
 * text variables, undoing everything if any step fails. After a successful Play, Close or the
 * destructor undoes the same steps. Site and player events are compared as ordered lists, so the
 * order of these steps is part of what is tested.
 */
#include "core/windows/flashhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backend/fake/fakemovieplayer.h"
#include "core/files/stringtable.h"
#include "core/windows/flashhostsite.h"
#include "core/runtime/platform.h"
#include "tests/core/shell/hostfixture.h"

namespace {

// Each state change appends a short event name, so tests compare the exact sequence; onShowDesktop
// lets a test act at the moment the desktop surface is shown.
class FakeSite : public TFlashHostSite {
 public:
  bool IsHardwareCursor() override { return hardwareCursor; }
  void SetHardwareCursor(bool hardware) override {
    hardwareCursor = hardware;
    events.push_back(hardware ? "cursor on" : "cursor off");
  }
  // Gives the client size that the control and blocker are created at; tests change it to act as a
  // resized window.
  void GetClientSize(int32_t& w, int32_t& h) override {
    w = width;
    h = height;
  }
  // While false, IsPlaying leaves a mismatched window size alone.
  bool MayResizeForMovie() override { return mayResize; }
  void SetDrawSuppressed(bool on) override {
    drawSuppressed = on;
    events.push_back(on ? "suppress" : "unsuppress");
  }
  void SetInputBlocked(bool on) override {
    inputBlocked = on;
    events.push_back(on ? "block" : "unblock");
  }
  void ShowDesktopSurface() override {
    events.push_back("desktop");
    if (onShowDesktop) onShowDesktop();
  }
  void RedrawScreen() override { events.push_back("redraw"); }
  // Texts and labels for translation come from the site's own string table.
  TSharedString GetString(const TSharedString& label) override { return strings.GetString(label); }
  void GetFlashLabels(std::vector<TSharedString>& labels) override { strings.GetFlashLabels(labels); }

  bool hardwareCursor = true;
  int32_t width = 800, height = 600;
  bool mayResize = false;
  bool drawSuppressed = false, inputBlocked = false;
  std::vector<std::string> events;
  std::function<void()> onShowDesktop;
  TStringTable strings;
};

class FlashHostTest : public ::testing::Test {
 protected:
  // The fake player is installed for every test and a movie file is written to the temp folder;
  // TearDown removes the player before resetting the platform.
  void SetUp() override {
    TPlatform::ResetForTests();
    SetMoviePlayer(&player);
    movie = folder.Write("intro.swf");
  }
  void TearDown() override {
    SetMoviePlayer(nullptr);
    TPlatform::ResetForTests();
  }

  TTempFolder folder;
  FakeMoviePlayer player;
  FakeSite site;
  std::string movie;
};

TEST_F(FlashHostTest, PlayWithoutInputBlocksTheGameAndCloseUndoesEverything) {
  TFlashHost host(movie.c_str(), site);
  // No input and no translation; the Loop property follows the third argument and stays false
  // here.
  ASSERT_TRUE(host.Play(false, false, false));
  // Without input a blocker is made before the control, both at the 800×600 client size.
  EXPECT_EQ(player.events, (std::vector<std::string>{"blocker 800x600", "control 800x600"}));
  // The movie path reaches the player in its canonical absolute form.
  EXPECT_EQ(player.properties["Movie"].text, std::filesystem::canonical(movie).string());
  EXPECT_EQ(player.properties["Loop"].type, MovieValue::Type::kBool);
  EXPECT_FALSE(player.properties["Loop"].flag);
  EXPECT_TRUE(player.calls.empty());  // no texts: the movie is not stopped and restarted
  // The cursor goes off before drawing is suppressed and the desktop surface shown.
  EXPECT_EQ(site.events, (std::vector<std::string>{"cursor off", "suppress", "desktop"}));
  EXPECT_FALSE(player.rightClicksSwallowed);
  EXPECT_TRUE(host.IsPlaying());

  player.events.clear();
  site.events.clear();
  // Close works backwards: control, blocker, focus, then drawing back on, a redraw and the cursor.
  host.Close();
  EXPECT_EQ(player.liveControls, 0);
  EXPECT_EQ(player.liveBlockers, 0);
  EXPECT_EQ(player.events, (std::vector<std::string>{"control-gone", "blocker-gone", "focus"}));
  EXPECT_EQ(site.events, (std::vector<std::string>{"unsuppress", "redraw", "cursor on"}));
  EXPECT_FALSE(host.IsPlaying());

  site.events.clear();
  player.events.clear();
  // A second Close finds nothing to undo and records no events.
  host.Close();
  EXPECT_TRUE(site.events.empty());
  EXPECT_TRUE(player.events.empty());
}

TEST_F(FlashHostTest, PlayWithInputHandsClicksToTheMovie) {
  site.hardwareCursor = false;  // restored as it was, not switched on
  {
    TFlashHost host(movie.c_str(), site);
    ASSERT_TRUE(host.Play(true, false, true));
    // With input, capture is released and an arrow cursor set in place of a blocker, and right
    // clicks are swallowed.
    EXPECT_EQ(player.events, (std::vector<std::string>{"release-capture", "arrow-cursor", "control 800x600"}));
    EXPECT_TRUE(player.properties["Loop"].flag);
    EXPECT_TRUE(site.inputBlocked);
    EXPECT_TRUE(site.drawSuppressed);
    EXPECT_TRUE(player.rightClicksSwallowed);
    site.events.clear();
  }  // the destructor closes
  EXPECT_EQ(player.liveControls, 0);
  // Input is unblocked after the redraw, and the cursor returns to its starting off state.
  EXPECT_EQ(site.events, (std::vector<std::string>{"unsuppress", "redraw", "unblock", "cursor off"}));
  EXPECT_FALSE(site.inputBlocked);
}

TEST_F(FlashHostTest, BrokenDisplayRefusesAndChangesNothing) {
  // With dxbroken set, Play refuses before touching site or player and loads no movie.
  TPlatform::SetSetting("dxbroken", "1");
  TFlashHost host(movie.c_str(), site);
  EXPECT_FALSE(host.Play(false, false, false));
  EXPECT_TRUE(site.events.empty());
  EXPECT_TRUE(player.events.empty());
  EXPECT_EQ(player.loads, 0);
}

TEST_F(FlashHostTest, DisplayBreakingWhileStartingClosesTheMovie) {
  // Breaks the display in the middle of Play, right as the desktop surface is shown.
  site.onShowDesktop = [] { TPlatform::SetSetting("dxbroken", "1"); };
  TFlashHost host(movie.c_str(), site);
  // Play notices the break, fails, and restores drawing, input and cursor, leaving no control.
  EXPECT_FALSE(host.Play(false, false, true));
  EXPECT_EQ(player.liveControls, 0);
  EXPECT_FALSE(site.drawSuppressed);
  EXPECT_FALSE(site.inputBlocked);
  EXPECT_TRUE(site.hardwareCursor);
}

struct VersionCase {
  bool translate;
  const char* wanted;   // "flashmajorversion"
  int32_t rawVersion;   // the control's "FlashVersion"
  bool plays;
};

TEST_F(FlashHostTest, MinimumVersion) {
  // The major version is the top 16 bits of FlashVersion, so 0x7F040123 plays and 9 alone reads as
  // 0. The floor is 4, or 6 when translating; flashmajorversion raises it to 9, but a lower 3 does
  // not bring it below the floor.
  const VersionCase cases[] = {
      {false, "", 4 << 16, true},       {false, "", 3 << 16, false},
      {true, "", 5 << 16, false},       {true, "", 6 << 16, true},
      {false, "9", 8 << 16, false},     {false, "9", 9 << 16, true},
      {false, "3", 3 << 16, false},     {true, "3", 5 << 16, false},
      {false, "", 0x7F040123, true},    {false, "", 0x00000009, false},
  };
  // An empty textvarnames keeps the translating cases from setting any variables.
  player.variables["textvarnames"] = "";
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(std::string(c.wanted) + " " + std::to_string(c.rawVersion) + (c.translate ? " translate" : ""));
    TPlatform::SetSetting("flashmajorversion", c.wanted);
    player.flashVersion = c.rawVersion;
    site.events.clear();
    TFlashHost host(movie.c_str(), site);
    EXPECT_EQ(host.Play(false, c.translate, false), c.plays);
    // A refused version leaves no control or blocker, and the site only sees the cursor switched
    // off and back on.
    if (!c.plays) {
      EXPECT_EQ(player.liveControls, 0);
      EXPECT_EQ(player.liveBlockers, 0);
      EXPECT_EQ(site.events, (std::vector<std::string>{"cursor off", "cursor on"}));
    }
  }
}

TEST_F(FlashHostTest, TranslationFillsMovieVariablesFromTheStringTable) {
  site.strings.Set("title", "The Title");
  site.strings.Set("intro", "Welcome");
  site.strings.Set("outro", "Goodbye");
  site.strings.Set("FLASH_title", "Flash Title");
  site.strings.Set("FLASH_credits", "Credits");
  site.strings.Set("flash01_02", "numbered labels are not passed while FLASH_ ones exist");
  // textvarnames lists, separated by semicolons, the variables to fill from the string table under
  // their own names.
  player.variables["textvarnames"] = "title;intro;outro";

  TFlashHost host(movie.c_str(), site);
  ASSERT_TRUE(host.Play(false, true, false));
  // The movie is stopped, each listed name is set from the table, then each FLASH_ label is set
  // under its name without the prefix, in the order the labels come, and the movie plays again;
  // FLASH_title comes after title and so replaces it.
  EXPECT_EQ(player.calls, (std::vector<std::string>{
                              "Stop()",
                              "GetVariable(textvarnames)",
                              "SetVariable(title,The Title)",
                              "SetVariable(intro,Welcome)",
                              "SetVariable(outro,Goodbye)",
                              "SetVariable(credits,Credits)",
                              "SetVariable(title,Flash Title)",
                              "Play()",
                          }));
}

TEST_F(FlashHostTest, TranslationFailsWhenTheMovieWillNotPlay) {
  // Only the fake's Play method fails, so the host must close the control it already made.
  player.failingMethods = {"Play"};
  TFlashHost host(movie.c_str(), site);
  EXPECT_FALSE(host.Play(false, true, false));
  EXPECT_EQ(player.liveControls, 0);
  // Without "textvarnames" only the labels are passed.
  EXPECT_EQ(player.calls, (std::vector<std::string>{"Stop()", "GetVariable(textvarnames)", "Play()"}));
}

// Looked up in assets/ under the working directory first, then in the working directory itself,
// and failing when neither holds it.
TEST_F(FlashHostTest, MovieFileIsLookedUpInAssetsFirst) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The lookup is relative, so the working directory moves to the temp folder and is restored at
  // the end.
  std::filesystem::current_path(folder.Path());
  const std::string inAssets = folder.Write("assets/clip.swf");
  const std::string beside = folder.Write("clip.swf");
  {
    TFlashHost host("clip.swf", site);
    ASSERT_TRUE(host.Play(false, false, false));
    EXPECT_EQ(player.properties["Movie"].text, std::filesystem::canonical(inAssets).string());
  }
  std::filesystem::remove(inAssets);
  {
    // With the copy in assets gone, the file beside it is used.
    TFlashHost host("clip.swf", site);
    ASSERT_TRUE(host.Play(false, false, false));
    EXPECT_EQ(player.properties["Movie"].text, std::filesystem::canonical(beside).string());
  }
  std::filesystem::remove(beside);
  {
    TFlashHost host("clip.swf", site);
    // Neither copy exists, so Play fails without leaving a control.
    EXPECT_FALSE(host.Play(false, false, false));
    EXPECT_EQ(player.liveControls, 0);
  }
  std::filesystem::current_path(before);
}

TEST_F(FlashHostTest, MissingControlFailsCleanly) {
  // The player cannot create a control: Play fails after undoing blocker, cursor and drawing, and
  // the host then answers with version 0 and false calls.
  player.failControl = true;
  TFlashHost host(movie.c_str(), site);
  EXPECT_FALSE(host.Play(false, false, false));
  EXPECT_EQ(player.liveBlockers, 0);
  EXPECT_TRUE(site.hardwareCursor);
  EXPECT_FALSE(site.drawSuppressed);
  EXPECT_EQ(host.GetFlashVersion(), 0);
  EXPECT_FALSE(host.CallFunction("Play"));
}

TEST_F(FlashHostTest, WithoutAPlayerStartingAMovieFailsWithOneLogLine) {
  LogCapture log;
  // Removing the player after SetUp means no movie can start at all.
  SetMoviePlayer(nullptr);
  TFlashHost host(movie.c_str(), site);
  EXPECT_FALSE(host.Play(false, true, true));
  // Exactly one log line, even with input and translation requested.
  EXPECT_EQ(log.Count("TFlashHost: movies are not available on this platform"), 1);
  EXPECT_TRUE(site.hardwareCursor);
  EXPECT_FALSE(site.drawSuppressed);
  EXPECT_FALSE(site.inputBlocked);
  EXPECT_FALSE(host.IsPlaying());
  host.Close();
  // The cursor was switched off and back on inside the failed Play; Close adds nothing.
  EXPECT_EQ(site.events, (std::vector<std::string>{"cursor off", "cursor on"}));
}

TEST_F(FlashHostTest, FullScreenWindowGrowsBackToTheMovieSize) {
  LogCapture log;
  TFlashHost host(movie.c_str(), site);
  ASSERT_TRUE(host.Play(false, false, false));
  site.width = 640;
  site.height = 480;
  // A client size that differs from the movie is left alone while MayResizeForMovie is false.
  EXPECT_TRUE(host.IsPlaying());  // windowed: left alone
  site.mayResize = true;
  EXPECT_TRUE(host.IsPlaying());
  // Once resizing is allowed, IsPlaying resizes back to 800×600 and logs it once.
  EXPECT_EQ(player.events.back(), "resize 800x600");
  EXPECT_EQ(log.Count("TFlashHost::IsPlaying: Resizing platform hwnd to 800x600 from 640x480"), 1);
}

TEST_F(FlashHostTest, PropertiesAndCallsReachTheControl) {
  TFlashHost host(movie.c_str(), site);
  ASSERT_TRUE(host.Play(false, false, false));
  // The fake's default version reads back as major 9.
  EXPECT_EQ(host.GetFlashVersion(), 9);
  EXPECT_TRUE(host.SetProperty("Quality", int32_t{2}));
  MovieValue v;
  ASSERT_TRUE(host.GetProperty("Quality", v));
  EXPECT_EQ(v.type, MovieValue::Type::kInt);
  EXPECT_EQ(v.number, 2);
  // An unknown property reports false.
  EXPECT_FALSE(host.GetProperty("Missing", v));
  // Non-ASCII UTF-8 bytes pass through GetVariable unchanged.
  player.variables["name"] = "h\xC3\xA9llo";
  TSharedString answer;
  ASSERT_TRUE(host.CallFunction("GetVariable", "name", nullptr, &answer));
  EXPECT_STREQ(answer.CStr(), "h\xC3\xA9llo");
  // Both arguments reach the control in order.
  EXPECT_TRUE(host.CallFunction("SetVariable", "a", "b"));
  EXPECT_EQ(player.calls.back(), "SetVariable(a,b)");
}

}  // namespace
