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
