#include "core/files/installlock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/files/prefs.h"
#include "tests/core/files/logcapture.h"
#include "tests/core/files/prefs_fixture.h"
#include "tests/core/files/tempfolder.h"

namespace {

// The key as the players' file keeps it names the lock: any case, the same
// lock; another key, another; any key gives a plain file name beside the file.
TEST(InstallLock, NamedAfterTheLowerCasedKeyBesideTheFile) {
  const std::string file = "/home/ann/.local/share/q/prefs.dat";
  const std::string opt = TInstallLock::PathFor(file, "/opt/Game/");
  EXPECT_EQ(TInstallLock::PathFor(file, "/OPT/game/"), opt);
  EXPECT_NE(TInstallLock::PathFor(file, "/opt/game2/"), opt);
  EXPECT_NE(TInstallLock::PathFor(file, ""), opt);
  for (const char* key : {"/opt/Game/", "", "a key with spaces/and \xC3\xA9 and \\ : *"}) {
    const std::string path = TInstallLock::PathFor(file, key);
    ASSERT_EQ(path.rfind(file + ".install-", 0), 0u) << key;
    const std::string hex = path.substr(file.size() + 9);
    EXPECT_EQ(hex.size(), 16u + 5) << path;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), 16u) << path;
    EXPECT_EQ(hex.substr(16), ".lock") << path;
  }
}

// Another process holds it until it ends, also when it is killed; a holder
// in this process lets go when it goes.
TEST(InstallLock, BusyWhileAnotherCopyHoldsItFreeOnceItEnds) {
  TempFolder folder;
  const std::string file = folder / "prefs.dat";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TInstallLock held(file, "/opt/game/");
    const char state = held.GetState() == TInstallLock::State::kHeld ? 'h' : 'x';
    if (write(ready[1], &state, 1) != 1) _exit(1);
    pause();  // until killed
    _exit(0);
  }
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'h');
  EXPECT_EQ(TInstallLock(file, "/OPT/GAME/").GetState(), TInstallLock::State::kBusy);
  EXPECT_EQ(TInstallLock(file, "/opt/other/").GetState(), TInstallLock::State::kHeld);
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  close(ready[0]);
  close(ready[1]);
  {
    TInstallLock mine(file, "/opt/game/");
    EXPECT_EQ(mine.GetState(), TInstallLock::State::kHeld);
    EXPECT_EQ(TInstallLock(file, "/opt/game/").GetState(), TInstallLock::State::kBusy);
  }
  EXPECT_EQ(TInstallLock(file, "/opt/game/").GetState(), TInstallLock::State::kHeld);
  EXPECT_EQ(TInstallLock(folder / "missing/prefs.dat", "/opt/game/").GetState(),
            TInstallLock::State::kUnavailable);
}

using PrefsInstallLockTest = PrefsTest;

// A saving store is the install's one copy on the file while it lives: a
// second one of the same install (by its key or by install.txt) reads and
// saves nothing, and says so; another install, a store that only reads, and
// a store made after the first went, are not held.
TEST_F(PrefsInstallLockTest, ASecondSavingStoreOfTheInstallReadsAndSavesNothing) {
  {
    TPrefs made(true, Config("/opt/game/"));
    made.SetString("name", "Ann", 0, true);
  }
  const std::string saved = File();
  TPrefs first(true, Config("/opt/game/"));
  ASSERT_FALSE(first.HeldByAnotherCopy());
  EXPECT_EQ(first.GetUserCount(), 1);

  TPrefs second(true, Config("/OPT/GAME/"));
  EXPECT_TRUE(second.HeldByAnotherCopy());
  EXPECT_EQ(second.GetUserCount(), 0);
  second.SetString("name", "Bea", 1, true);
  EXPECT_FALSE(second.Save());
  EXPECT_EQ(File(), saved);
  EXPECT_EQ(second.FolderOnDisk(), dir / "user");

  EXPECT_FALSE(TPrefs(true, Config("/opt/other/")).HeldByAnotherCopy());
  const TPrefs reader(false, Config("/opt/game/"));
  EXPECT_FALSE(reader.HeldByAnotherCopy());
  EXPECT_EQ(reader.GetUserCount(), 1);

  dir.Write("assets/install.txt", "/opt/game/");
  BuildFileIndex(Options());
  EXPECT_TRUE(TPrefs(true, Config("/elsewhere/")).HeldByAnotherCopy());
}

// The lock follows the section a store plays, whatever its install's
// folder: an empty install.txt plays the section the file names first,
// which may be a keyed install's; with no file yet, its folder's. Of two
// saving stores that play one section the second holds no players and
// saves nothing; stores of two sections both run.
TEST_F(PrefsInstallLockTest, StoresThatPlayOneSectionShareItsLockWhateverTheirFolders) {
  struct Store {
    const char* installText;  // null: no install.txt
    const char* folder;       // the setting's key
  };
  struct Case {
    const char* what;
    bool fileSaved;  // by an install keyed "saved", first in the file
    Store first, second;
    bool secondHeld;
  };
  const Case cases[] = {
      {"neither with a key: both take the file's first section", true, {"", "/opt/a/"}, {"", "/opt/b/"}, true},
      {"one without a key on a keyed install's section", true, {"Saved", "/opt/a/"}, {"", "/opt/b/"}, true},
      {"that keyed install after one without a key", true, {"", "/opt/a/"}, {"saved", "/opt/b/"}, true},
      {"no file yet: each without a key plays its folder's", false, {"", "/opt/a/"}, {"", "/opt/b/"}, false},
      {"two keys in one folder", true, {"one", "/opt/a/"}, {"two", "/opt/a/"}, false},
      {"keyed by their folders", true, {nullptr, "/opt/a/"}, {nullptr, "/opt/b/"}, false},
  };
  const auto installText = [this](const char* text) {
    std::filesystem::remove(dir / "assets/install.txt");
    if (text) dir.Write("assets/install.txt", text);
    ResetFileSystemForTests();
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    BuildFileIndex(Options());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "user");
    std::filesystem::create_directories(dir / "user");
    installText(nullptr);
    if (c.fileSaved) TPrefs(true, Config("saved")).SetString("name", "Ann", 0, true);
    installText(c.first.installText);
    TPrefs first(true, Config(c.first.folder));
    ASSERT_FALSE(first.HeldByAnotherCopy());
    installText(c.second.installText);
    TPrefs second(true, Config(c.second.folder));
    EXPECT_EQ(second.HeldByAnotherCopy(), c.secondHeld);
    if (!c.secondHeld) continue;
    EXPECT_EQ(second.GetUserCount(), 0);
    const std::string saved = File();
    second.SetString("name", "Bea", 0, true);
    EXPECT_TRUE(File() == saved) << "the second store saved over the first's section";
  }
}

TEST_F(PrefsInstallLockTest, ALockThatCannotBeTakenLetsTheStoreGoOn) {
  // A first start: the file's folder is not there yet.
  TPrefsConfig nested = Config();
  nested.path = "user:saves/prefs.dat";
  TPrefs first(true, nested);
  EXPECT_FALSE(first.HeldByAnotherCopy());
  EXPECT_TRUE(TPrefs(true, nested).HeldByAnotherCopy());

  // A file where the folder should be: no lock, which is logged, and the
  // store goes on as it did without one.
  dir.Write("blocker", "a file where the user folder should be");
  SetFileRoots(dir / "blocker/user", dir / "common", dir / "desktop");
  const LogCapture log;
  TPrefs blocked(true, Config());
  EXPECT_FALSE(blocked.HeldByAnotherCopy());
  EXPECT_TRUE(log.Contains("ERROR: Preferences: the lock " + dir / "blocker/user/prefs.dat.install-")) << log.Text();
  EXPECT_TRUE(log.Contains("cannot be taken; going on without it")) << log.Text();
}

}  // namespace
