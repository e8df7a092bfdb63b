// Start-up and shutdown of the framework through recording stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/posix/process.h"
#include "core/files/filepath.h"
#include "core/files/xmlnode.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/files/log.h"
#include "core/runtime/appobject.h"
#include "core/runtime/platform.h"
#include "core/shell/platformmain.h"
#include "core/runtime/services.h"
#include "tests/core/files/tempfolder.h"

namespace {

std::vector<std::string> g_events;
void Record(const std::string& e) { g_events.push_back(e); }

// Gives distinct non-null pointers into one static 8-byte array, one per n from 0 to 7, for use as
// fake manager handles. The recording services only pass them around and never read through them.
template <class T>
T* Token(int n) {
  static char tokens[8];
  return reinterpret_cast<T*>(static_cast<void*>(&tokens[n]));
}

// Its destructor records an event, which shows when the platform deletes restore tasks: in the
// expected order this is last, after app.destroy.
struct TRecordingTask : TTask {
  ~TRecordingTask() override { Record("restoretask.deleted"); }
  bool Run() override { return true; }
};

// Records each hook the platform calls and places every folder under the test root. The product
// name reads the "gamename" setting, so a preset setting replaces "Recorded Game".
class TRecordingApp : public TAppObject {
 public:
  explicit TRecordingApp(std::string root) : root_(std::move(root)) { Record("app.create"); }
  ~TRecordingApp() override { Record("app.destroy"); }
  TSharedString GetProductName() const override { return TPlatform::GetSetting("gamename", "Recorded Game"); }
  TSharedString GetVersionText() const override { return "1.2.3.4"; }
  TSharedString GetBuildTag() const override { return "rec"; }
  bool IsWindowHandle(uint64_t) const override { return false; }
  void SetEmbedded(uint64_t, bool axTest) override { Record(axTest ? "app.axtest" : "app.embedded"); }
  void SetUpFolders(bool) override { Record("app.folders"); }
  std::string GetUserDataFolder() const override { return root_ + "/user"; }
  std::string GetCommonDataFolder() const override { return root_ + "/common"; }
  std::string GetDesktopFolder() const override { return root_ + "/desktop"; }
  std::string GetProgramFolder() const override { return root_ + "/"; }
  // Returns windowOk, so a test can make window creation fail; SetUp sets it back to true.
  bool CreateMainWindow() override {
    Record("app.window");
    return windowOk;
  }
  // Only vsync is recorded, which shows in the order that settings.xml is applied after the root
  // window script and before strings load.
  void ApplySetting(const TSharedString& key, const TSharedString& value) override {
    if (key == TSharedString("vsync")) Record(std::string("apply.vsync=") + value.CStr());
  }
  void ClearFrameTasks() override { Record("app.clearframetasks"); }
  void SetCursorImage(TTexture* texture, int hotX, int hotY, int slot) override {
    Record("app.cursor " + std::string(texture ? "picture" : "default") + " " + std::to_string(hotX) + "," +
           std::to_string(hotY) + " slot " + std::to_string(slot));
  }
  void RestoreCursors() override { Record("app.restorecursors"); }
  void SetDisplayChanging(bool changing) override { Record(changing ? "app.modechanging" : "app.modechanged"); }
  uint32_t GetTime() const override { return 0; }
  void Sleep(uint32_t) override {}
  void Quit(int) override {}

  static inline bool windowOk = true;

 private:
  std::string root_;
};

// Replaces every platform service with a recording lambda. The app factory captures root by value,
// so it stays valid after the call.
void InstallRecordingServices(const std::string& root) {
  TPlatformServices& s = GetPlatformServices();
  s = TPlatformServices();
  s.createAppObject = [root](const std::string&, bool allowMultiple) -> std::unique_ptr<TAppObject> {
    Record(allowMultiple ? "app.new.multiple" : "app.new");
    return std::make_unique<TRecordingApp>(root);
  };
  s.createWindowManager = [] { Record("wm.create"); return Token<TWindowManager>(1); };
  s.destroyWindowManager = [](TWindowManager*) { Record("wm.destroy"); };
  s.createRootWindowScript = [](TWindowManager* wm) { Record(wm ? "rootscript" : "rootscript.nowm"); };
  s.createAssetManager = [] { Record("assets.create"); return Token<TAssetManager>(2); };
  s.destroyAssetManager = [](TAssetManager*) { Record("assets.destroy"); };
  s.createStringTable = [] { Record("strings.create"); return Token<TStringTable>(3); };
  s.destroyStringTable = [](TStringTable*) { Record("strings.destroy"); };
  // Only the base "strings.xml" reports success. Other tables are recorded with their folder
  // prefix, as "user:strings_de.xml" in the expected order shows.
  s.loadStrings = [](TStringTable*, const std::string& path) {
    Record("strings.load:" + path);
    return path == "strings.xml";
  };
  s.translateLabels = [](TWindowManager*, TStringTable*) { Record("strings.translate"); };
  s.createSoundManager = [] { Record("sound.create"); return Token<TSoundManager>(4); };
  s.initializeSound = [](TSoundManager*) { Record("sound.init"); return true; };
  s.destroySoundManager = [](TSoundManager*) { Record("sound.destroy"); };
  s.registerOggDataSource = [] { Record("ogg"); };
  s.createRenderer = [] { Record("renderer.create"); };
  s.destroyRenderer = [] { Record("renderer.destroy"); };
  s.destroyVectorDraw = [] { Record("vecdraw.destroy"); };
  s.createGameState = [] { Record("gamestate.create"); return Token<TGameState>(5); };
  s.destroyGameState = [](TGameState*) { Record("gamestate.destroy"); };
  s.setGameState = [](TGameState*, const TSharedString& key, const TSharedString&) {
    Record(std::string("state:") + key.CStr());
  };
  // Reports one module, which start-up logs as "1 plug-in module(s) loaded".
  s.loadModules = [](TGameState*) {
    Record("modules");
    return 1;
  };
  // A fixed identifier that the settings test expects verbatim as "computerid".
  s.computerId = [] { return std::string("ABCDEF0123456789"); };
  s.startPortal = [](int mode) { Record("portal:" + std::to_string(mode)); };
}

class StartupTest : public ::testing::Test {
 protected:
  // Resets the platform, the file system and the window flag, builds the four folders, then makes
  // the root the working folder, which start-up reports as installkey and startupdir.
  void SetUp() override {
    startFolder_ = posixprocess::CurrentFolder();
    g_events.clear();
    TPlatform::ResetForTests();
    ResetFileSystemForTests();
    TRecordingApp::windowOk = true;
    for (const char* f : {"user", "common", "desktop", "assets"}) std::filesystem::create_directories(root_ / f);
    posixprocess::SetCurrentFolder(root_.path());
    InstallRecordingServices(root_.path());
  }
  // Restores the working folder and default services, and clears the log folder so the next test
  // writes its log under its own user folder.
  void TearDown() override {
    posixprocess::SetCurrentFolder(startFolder_);
    GetPlatformServices() = TPlatformServices();
    TPlatform::ResetForTests();
    ResetFileSystemForTests();
    SetLogFolder(nullptr);
  }

  // Runs PlatformMain with a game callback that records "game", hands over a restore task and
  // checks that the platform is current. It also copies the command line and settings as they
  // stand during the game, since the settings map is empty again after the run.
  std::vector<std::string> Run(const std::string& commandLine, int expectedCode = 0) {
    int code = PlatformMain(commandLine, [this](TPlatform* p, const TSharedString& cl) {
      Record("game");
      p->AddRestoreTask(new TRecordingTask);
      ASSERT_EQ(p, TPlatform::Get());
      seenCommandLine_ = cl.CStr();
      seenSettings_ = GetSettingsMap();
    }, false);
    EXPECT_EQ(code, expectedCode);
    return g_events;
  }
  // Maps a missing key to "<absent>", so a missing setting and an empty one can be told apart.
  std::string Seen(const char* key) const {
    auto it = seenSettings_.find(key);
    return it == seenSettings_.end() ? std::string("<absent>") : std::string(it->second.CStr());
  }

  TempFolder root_;
  std::string startFolder_;
  std::string seenCommandLine_;
  TSettingsMap seenSettings_;
};

TEST_F(StartupTest, StartsAndShutsDownInOrder) {
  // User and common files whose names begin with "strings" are loaded, but notstrings.xml is not;
  // a module file among the assets causes no event.
  root_.Write("assets/settings.xml", "<settings><vsync>0</vsync><firstpeek>0</firstpeek></settings>");
  root_.Write("user/strings_de.xml", "x");
  root_.Write("user/notstrings.xml", "x");
  root_.Write("common/stringsfr.xml", "x");
  root_.Write("assets/plug.qxmod", "x");
  const std::vector<std::string> expected = {
      "app.new", "app.create", "app.folders",
      // the platform object
      "wm.create", "assets.create", "strings.create", "rootscript", "apply.vsync=0",
      "strings.load:strings.xml", "strings.translate", "strings.load:user:strings_de.xml",
      "strings.load:common:stringsfr.xml", "ogg", "gamestate.create",
      // the rest of the start-up
      "app.window", "sound.create", "sound.init", "renderer.create", "modules", "state:cmdline", "state:commondatadir",
      "state:userdatadir", "game",
      // shutdown
      "wm.destroy", "app.clearframetasks", "sound.destroy", "vecdraw.destroy", "renderer.destroy",
      "gamestate.destroy", "strings.destroy", "assets.destroy", "app.destroy", "restoretask.deleted"};
  EXPECT_EQ(Run(""), expected);
  // After the run the platform is gone and the settings map is empty.
  EXPECT_EQ(TPlatform::Get(), nullptr);
  EXPECT_TRUE(GetSettingsMap().empty());
}

TEST_F(StartupTest, SettingsPublishedBeforeTheGameStarts) {
  root_.Write("assets/settings.xml", "<settings><fromfile>yes</fromfile><vsync a=\"1\">2</vsync></settings>");
  // Covers each switch form: "--cheat=" and "-url=" with values, "options=" with &-separated
  // pairs, and a bare "--stringtest", which becomes "1".
  Run("--cheat=ABC -url=http://example.org/get options=volume=5&fullscreen=1 --stringtest");
  auto get = [this](const char* key) {
    auto it = seenSettings_.find(key);
    return it == seenSettings_.end() ? std::string("<absent>") : std::string(it->second.CStr());
  };
  EXPECT_EQ(get("installkey"), root_.path() + "/");
  EXPECT_EQ(get("startupdir"), root_.path() + "/");
  EXPECT_EQ(get("cheatcode"), "ABC");
  EXPECT_EQ(get("cheatmode"), "<absent>");  // no encryption key
  EXPECT_EQ(get("downloadurl"), "http://example.org/get");
  EXPECT_EQ(get("stringtest"), "1");
  EXPECT_EQ(get("volume"), "5");
  EXPECT_EQ(get("fullscreen"), "1");
  EXPECT_EQ(get("fromfile"), "yes");
  // The attribute on the vsync element is ignored, and only its text is kept.
  EXPECT_EQ(get("vsync"), "2");
  EXPECT_EQ(get("memorymax"), "100000000");
  EXPECT_EQ(get("texturememorymax"), "100000000");
  EXPECT_EQ(get("computerid"), "ABCDEF0123456789");
  EXPECT_EQ(get("gamename"), "Recorded Game");
  EXPECT_EQ(get("version"), "1.2.3.4");
  EXPECT_EQ(get("buildtag"), "rec");
  // Published as an empty string, not left absent.
  EXPECT_EQ(get("utf8modeinit"), "");
  EXPECT_EQ(seenCommandLine_, "--cheat=ABC -url=http://example.org/get options=volume=5&fullscreen=1 --stringtest");
  // The log went to the user data folder, with the version line.
  EXPECT_NE(root_.Read("user/logfile.txt").find("Recorded Game, version 1.2.3.4."), std::string::npos);
}

TEST_F(StartupTest, GameIdentityWinsAndSecretsStayOutOfTheLog) {
  // Settings made before the run survive start-up: the preset game name wins over the default.
  // With an encryption key present, a wrong cheat code sets cheatmode to "0".
  TPlatform::SetSetting("gamename", "My Game");
  TPlatform::SetSetting("encryptionkey", "TopSecretKey42");
  Run("--cheat=WRONGCODE");
  EXPECT_STREQ(seenSettings_["gamename"].CStr(), "My Game");
  EXPECT_STREQ(seenSettings_["cheatmode"].CStr(), "0");
  const std::string log = root_.Read("user/logfile.txt");
  EXPECT_NE(log.find("My Game, version"), std::string::npos);
  // Neither the key nor the wrong cheat code may appear anywhere in the log.
  EXPECT_EQ(log.find("TopSecretKey42"), std::string::npos);
  EXPECT_EQ(log.find("WRONGCODE"), std::string::npos);
}

// The settings file goes through the framework's reader: compressed files
// work, and a damaged one gives the settings whole before the damage,
// logged; a value the damage cut (half a key) is not one of them.
TEST_F(StartupTest, SettingsFileFormsAndDamage) {
  std::string zxml;
  ASSERT_TRUE(CompressXml("<settings><vsync>1</vsync><packed>yes</packed></settings>", zxml));
  // Each case gives the expected vsync and packed values and whether damage is logged. When the
  // file is cut off, the settings that were complete before the cut are kept, and a value the cut
  // split is dropped.
  struct Case {
    const char* name;
    std::string text;
    const char* vsync;
    const char* packed;
    bool logged;
  } cases[] = {
      {"plain", "<?xml version=\"1.0\"?><settings><vsync>1</vsync><packed>no</packed></settings>", "1", "no", false},
      {"compressed", zxml, "1", "yes", false},
      {"truncated", "<settings><vsync>1</vsync", "1", "<absent>", true},
      {"cut in a value", "<settings><vsync>1</vsync><packed>ye", "1", "<absent>", true},
      {"no settings element", "<other><vsync>1</vsync></other>", "<absent>", "<absent>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root_.Write("assets/settings.xml", c.text);
    Run("");
    EXPECT_EQ(Seen("vsync"), c.vsync);
    EXPECT_EQ(Seen("packed"), c.packed);
    EXPECT_EQ(root_.Read("user/logfile.txt").find("settings.xml is damaged") != std::string::npos, c.logged);
    // Every form, damaged or not, still starts the game exactly once.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "game"), 1);
    // Run returns the whole accumulated log, so it is cleared before each case.
    g_events.clear();
  }
}

// The display handler reaches the application object through the platform:
// the built-in default cursor, the cursors again after a restore, and the end
// of a mode change (the pump's event 17).
TEST_F(StartupTest, TheDisplayHandlersCursorAndModeCallsReachTheApplication) {
  std::vector<std::string> seen;
  PlatformMain("", [&](TPlatform*, const TSharedString&) {
    // Clears the log from inside the game, so only the display host's calls are compared. The
    // default cursor arrives with hot spot 2,2 in slot 0.
    g_events.clear();
    TDisplayHost& host = GetDisplayHost();
    host.SetDefaultCursor();
    host.ReapplyCursorImages();
    host.SetDisplayChanging(true);
    host.SetDisplayChanging(false);
    seen = g_events;
  }, false);
  EXPECT_EQ(seen, (std::vector<std::string>{"app.cursor default 2,2 slot 0", "app.restorecursors", "app.modechanging",
                                            "app.modechanged"}));
}

// The loader looks only in the program's folder (see the module tests): a
// module among the data is never offered, whatever its place.
TEST_F(StartupTest, ModulesAreAskedForOnceAndNeverFromTheData) {
  // One module file is among the assets and one is in the user folder. Module loading is asked for
  // once, and no event names the user folder's file.
  root_.Write("assets/good.qxmod", "x");
  root_.Write("user/evil.qxmod", "x");
  Run("");
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "modules"), 1);
  for (const std::string& e : g_events) EXPECT_EQ(e.find("evil"), std::string::npos) << e;
  EXPECT_NE(root_.Read("user/logfile.txt").find("1 plug-in module(s) loaded"), std::string::npos);
}

TEST_F(StartupTest, SwitchesThatEndOrShapeTheRun) {
  // No foreign windows exist here, so "-wnd=" always ends the run with -1.
  for (const char* line : {"-wnd=0", "-wnd=1234"}) {
    g_events.clear();
    // An early end: the game never starts, and the app object is the last thing destroyed.
    Run(line, -1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "game"), 0) << line;
    EXPECT_EQ(g_events.back(), "app.destroy") << line;
    // The "activex" setting is still readable after this early end, so the platform is reset
    // before the next line.
    EXPECT_STREQ(TPlatform::GetSetting("activex").CStr(), "1");
    TPlatform::ResetForTests();
  }

  g_events.clear();
  // Each portal switch gives one startPortal call in command-line order: -msn 1, -zylom 2, -aol 0,
  // and -pq=1 1. "--axtest" calls SetEmbedded in test mode.
  Run("-msn -zylom -aol --axtest -pq=1");
  std::vector<std::string> shaped;
  for (const std::string& e : g_events)
    if (e.rfind("portal:", 0) == 0 || e.rfind("app.axtest", 0) == 0 || e.rfind("app.new", 0) == 0) shaped.push_back(e);
  EXPECT_EQ(shaped, (std::vector<std::string>{"app.new", "portal:1", "portal:2", "portal:0", "app.axtest", "portal:1"}));
  EXPECT_STREQ(seenSettings_["activex"].CStr(), "1");

  // The ActiveX test runs in its own window and says so in the log.
  g_events.clear();
  // Resets the platform and the log folder and deletes the old log, so the check below sees only
  // this run's lines.
  TPlatform::ResetForTests();
  SetLogFolder(nullptr);
  std::filesystem::remove(root_ / "user/logfile.txt");
  Run("--axtest");
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "app.axtest"), 1);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "game"), 1);
  EXPECT_STREQ(seenSettings_["activex"].CStr(), "1");
  EXPECT_NE(root_.Read("user/logfile.txt").find("--axtest: the window is its own host"), std::string::npos);

  g_events.clear();
  // "--multiple" reaches the app factory as allowMultiple.
  Run("--multiple");
  EXPECT_EQ(g_events.front(), "app.new.multiple");
}

TEST_F(StartupTest, AnotherRunningCopyEndsTheRunWithZero) {
  // A factory that returns null ends the run with 0 before any other service is created.
  GetPlatformServices().createAppObject = [](const std::string&, bool) -> std::unique_ptr<TAppObject> {
    Record("app.refused");
    return nullptr;
  };
  EXPECT_EQ(Run(""), std::vector<std::string>{"app.refused"});
}

TEST_F(StartupTest, WorkingFolderSwitch) {
  std::filesystem::create_directories(root_ / "work dir/assets");
  root_.Write("work dir/assets/settings.xml", "<settings><here>1</here></settings>");
  // The quoted working-folder path contains a space. Settings come from the folder it names, while
  // startupdir remains the test root.
  Run("-wd=\"" + root_.path() + "/work dir\"");
  EXPECT_STREQ(seenSettings_["here"].CStr(), "1");
  EXPECT_EQ(seenSettings_["startupdir"].CStr(), root_.path() + "/");
}

// The game is asked whether this copy may run once the settings and data
// files are known, before the log and the window: one it refuses ends with
// status 0 and leaves a running copy's log as it was; one it lets run logs
// what start-up said before the question.
TEST_F(StartupTest, TheGameDecidesBeforeTheLogAndTheWindow) {
  // The file sets encryptionkey, but the command line's options override it, so the game sees
  // "fromline".
  root_.Write("assets/settings.xml", "<settings><encryptionkey>fromfile</encryptionkey></settings>");
  for (const bool runs : {false, true}) {
    SCOPED_TRACE(runs ? "let run" : "refused");
    g_events.clear();
    // A pre-written log stands for a running copy's log, so the refused case can check that it
    // stays exactly as written.
    root_.Write("user/logfile.txt", "the running copy's log\n");
    std::string installKey, key;
    // The fourth argument is the game's question. It returns runs, so the loop covers a refusal
    // and then a run, and both end with code 0.
    const int code = PlatformMain(
        "options=encryptionkey=fromline", [](TPlatform*, const TSharedString&) { Record("game"); }, false,
        [&](TPlatform*) {
          Record("asked");
          installKey = TPlatform::GetSetting("installkey").CStr();
          key = TPlatform::GetSetting("encryptionkey").CStr();
          LogPrintf("the game was asked");
          return runs;
        });
    EXPECT_EQ(code, 0);
    const auto at = [](const char* event) { return std::find(g_events.begin(), g_events.end(), event) - g_events.begin(); };
    EXPECT_LT(at("gamestate.create"), at("asked"));
    // The bool counts as 0 or 1, so the window and the game happen only when the game lets the run
    // go on.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "app.window"), runs);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "game"), runs);
    EXPECT_EQ(installKey, root_.path() + "/");
    EXPECT_EQ(key, "fromline");
    const std::string log = root_.Read("user/logfile.txt");
    if (runs) {
      EXPECT_NE(log.find("Recorded Game, version 1.2.3.4."), std::string::npos) << log;
      EXPECT_NE(log.find("the game was asked"), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "the running copy's log\n");
    }
  }
}

TEST_F(StartupTest, MainWindowFailureEndsTheRunCleanly) {
  // Window creation fails, so the run ends with -1, the game never starts, the app object is
  // destroyed last and no platform remains.
  TRecordingApp::windowOk = false;
  Run("", -1);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "game"), 0);
  EXPECT_EQ(g_events.back(), "app.destroy");
  EXPECT_EQ(TPlatform::Get(), nullptr);
}

}  // namespace

#include "core/files/file.h"
#include "core/shell/systemcursor.h"

namespace {

TEST_F(StartupTest, HarnessReplacesTheCommandLine) {
  // The harness replaces the whole command line before it is read, so "--multiple" never reaches
  // the app factory.
  GetPlatformServices().testHarness = [](std::string& line) { line = "options=from=harness"; };
  Run("--multiple options=from=line");
  EXPECT_EQ(g_events.front(), "app.new");  // "--multiple" was replaced away
  EXPECT_STREQ(seenSettings_["from"].CStr(), "harness");
  EXPECT_EQ(seenCommandLine_, "options=from=harness");
}

TEST_F(StartupTest, SystemCursorIsAFileUnlessTheGameHasOne) {
  // After a run, the built-in cursor image is found as a file under kSystemCursorName, byte for
  // byte. Bytes 1 to 3 are the PNG signature letters.
  Run("");
  std::string bytes;
  ASSERT_TRUE(FileReadAll(kSystemCursorName, bytes));
  std::size_t size = 0;
  const void* data = GetSystemCursorImage(size);
  EXPECT_EQ(bytes, std::string(static_cast<const char*>(data), size));
  EXPECT_EQ(bytes.compare(1, 3, "PNG"), 0);
}

}  // namespace

#include "core/graphics/assetmanager.h"
#include "core/runtime/gamestate.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundservices.h"

namespace {

// The framework's own services, under a recording application object.
TEST_F(StartupTest, RealServicesLiveFromStartUpToShutdown) {
  // Keeps the recording app factory, resets the services, installs the framework's own ones, and
  // then puts the recording factory back.
  TPlatformServices& s = GetPlatformServices();
  auto makeApp = s.createAppObject;
  s = TPlatformServices();
  InstallFrameworkServices(s);
  s.createAppObject = makeApp;
  bool checked = false;
  // Inside the game, each global accessor must return the platform's own object, and the sound
  // manager must be initialized. After the run, all these globals are null again.
  const int code = PlatformMain("options=x=1", [&checked](TPlatform* p, const TSharedString&) {
    ASSERT_NE(TGameState::Get(), nullptr);
    EXPECT_EQ(p->GetGameState(), TGameState::Get());
    EXPECT_STREQ(TGameState::Get()->GetState("cmdline").CStr(), "options=x=1");
    EXPECT_FALSE(TGameState::Get()->GetState("userdatadir").IsEmpty());
    EXPECT_EQ(p->GetAssetManager(), GetAssetManager());
    EXPECT_NE(GetAssetManager(), nullptr);
    ASSERT_NE(p->GetSoundManager(), nullptr);
    EXPECT_EQ(GetCurrentSoundManager(), p->GetSoundManager());
    EXPECT_TRUE(p->GetSoundManager()->IsInitialized());
    checked = true;
  }, false);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(TGameState::Get(), nullptr);
  EXPECT_EQ(GetAssetManager(), nullptr);
  EXPECT_EQ(GetCurrentSoundManager(), nullptr);
}

}  // namespace
