// Players through the real preferences store in a temporary user folder:
// create, rename, select, delete, persist, and the settings they apply.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/files/prefs.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/core/files/prefs_fixture.h"
#include "tests/game/support/gamedatafixture.h"

namespace {

class Profiles : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    GetGameProgress().Reset();
  }
  void TearDown() override {
    DestroyPlayerProfiles();
    GameDataTest::TearDown();
  }
  static TPrefsConfig Config() {
    TPrefsConfig c;
    c.encryptionKey = "abcdefghIJKL";
    c.installKey = "test";
    return c;
  }
  PlayerProfiles_t& Open() {
    CreatePlayerProfiles(Config());
    return *GetPlayerProfiles();
  }
  // The store as a fresh reader of the file sees it.
  static TPrefs Reread() { return TPrefs(false, Config()); }
  // No players' file, nor its copy: a first start.
  void ForgetPlayers() {
    for (const char* file : {"user/prefs.dat", "user/prefs.dat.copy"}) std::filesystem::remove(dir / file);
  }

  PlayerProfiles_t& ThreePlayers() {
    PlayerProfiles_t& p = Open();
    p.CreateNewUser("Ann");
    p.CreateNewUser("Bob");
    p.CreateNewUser("Cy");
    return p;
  }
  std::string Names(const PlayerProfiles_t& p) {
    std::string out;
    for (int i = 0; i < p.GetNumUsers(); ++i) out += Str(p.GetUserName(i)) + " ";
    return out;
  }
};

TEST_F(Profiles, FirstPlayerGetsTheStartLevelsAndLaterPlayersShareThem) {
  PlayerProfiles_t& p = Open();
  EXPECT_EQ(p.GetNumUsers(), 0);
  EXPECT_EQ(p.GetCurrentUser(), -1);
  p.CreateNewUser("Ann");
  EXPECT_EQ(p.GetCurrentUser(), 0);
  EXPECT_FLOAT_EQ(host.groups[0], 0.65f);
  EXPECT_FLOAT_EQ(host.groups[1000], 0.65f);
  EXPECT_FLOAT_EQ(host.groups[1001], 0.65f);
  EXPECT_FLOAT_EQ(host.groups[1002], 0.65f);
  EXPECT_FLOAT_EQ(host.master, 1.0f);
  EXPECT_EQ(Str(GetGameProgress().playerName), "Ann");

  p.Prefs().SetInt("musiclevel", 200, 0, true);
  p.CreateNewUser("Bob");
  EXPECT_EQ(p.GetCurrentUser(), 1);
  EXPECT_FLOAT_EQ(host.groups[1001], 0.2f);  // player 0's level, whoever is current
  TPrefs file = Reread();
  EXPECT_EQ(file.GetInt("soundlevel", -1, 1), -1);  // not copied into later slots
  EXPECT_EQ(file.GetInt("curuser", -9), 1);
  EXPECT_EQ(Str(file.GetString("name", "", 1)), "Bob");
}

TEST_F(Profiles, CreatingSavesThePreviousPlayerFirst) {
  PlayerProfiles_t& p = Open();
  p.CreateNewUser("Ann");
  GetGameProgress().levelId = 5;
  GetGameProgress().GetLocInfo("garden").state = 1;
  p.CreateNewUser("Bob");
  EXPECT_EQ(GetGameProgress().levelId, 2);  // reset for the new player (main.xml start level)
  EXPECT_TRUE(GetGameProgress().locations.empty());
  p.SetCurrentUser(0, false);
  EXPECT_EQ(GetGameProgress().levelId, 5);
  EXPECT_EQ(GetGameProgress().GetLocInfo("garden").state, 1);
}

TEST_F(Profiles, PlayersAndProgressPersistAcrossRuns) {
  {
    PlayerProfiles_t& p = ThreePlayers();
    p.SetCurrentUser(1, true);
    GetGameProgress().isFemale = 1;
    GetGameProgress().UpdateToolList("key", 1);
    DestroyPlayerProfiles();  // the final save
  }
  GetGameProgress().Reset();
  PlayerProfiles_t& p = Open();
  EXPECT_EQ(Names(p), "Ann Bob Cy ");
  EXPECT_EQ(p.GetCurrentUser(), 1);
  EXPECT_EQ(Str(p.GetCurrentUserName()), "Bob");
  EXPECT_EQ(GetGameProgress().isFemale, 1);
  ASSERT_EQ(GetGameProgress().carriedTools.size(), 1u);
  EXPECT_FLOAT_EQ(host.groups[1000], 0.65f);  // settings applied at load
}

TEST_F(Profiles, RenameTheCurrentPlayer) {
  PlayerProfiles_t& p = ThreePlayers();
  p.SetCurrentUser(1, false);
  p.ChangeCurrentUserName("Bea");
  EXPECT_EQ(Str(Reread().GetString("name", "", 1)), "Bea");
  EXPECT_EQ(Names(p), "Ann Bea Cy ");
}

TEST_F(Profiles, SelectPlayers) {
  PlayerProfiles_t& p = ThreePlayers();
  GetGameProgress().sheetCount = 3;  // Cy's
  p.SetCurrentUser(0, true);
  EXPECT_EQ(p.GetCurrentUser(), 0);
  EXPECT_EQ(GetGameProgress().sheetCount, 0);
  p.SetCurrentUser(2, false);
  EXPECT_EQ(GetGameProgress().sheetCount, 3);
  p.SetCurrentUser(3, false);  // beyond the players: nothing changes
  EXPECT_EQ(p.GetCurrentUser(), 2);
  p.SetCurrentUser(-5, false);  // below the global slot: refused
  EXPECT_EQ(p.GetCurrentUser(), 2);
  p.SetCurrentUser(-1, false);  // no current player
  EXPECT_EQ(p.GetCurrentUser(), -1);
}

TEST_F(Profiles, DeletePlayers) {
  struct Case {
    const char* name;
    int32_t current, deleted;
    const char* names;
    int32_t currentAfter;
  } cases[] = {
      {"last of three while current", 2, 2, "Ann Bob ", 1},
      {"first of three", 0, 0, "Bob Cy ", 0},
      {"middle while another is current", 2, 1, "Ann Cy ", 1},
      {"index equal to the count", 0, 3, "Ann Bob Cy ", 2},
      {"index beyond the count", 0, 4, "Ann Bob Cy ", 0},
      {"negative index", 1, -1, "Ann Bob Cy ", 1},
  };
  for (const Case& c : cases) {
    ForgetPlayers();
    PlayerProfiles_t& p = ThreePlayers();
    p.SetCurrentUser(c.current, false);
    p.DeleteUser(c.deleted);
    EXPECT_EQ(Names(p), c.names) << c.name;
    EXPECT_EQ(p.GetCurrentUser(), c.currentAfter) << c.name;
    EXPECT_EQ(Reread().GetInt("curuser", -9), c.currentAfter) << c.name;
    DestroyPlayerProfiles();
  }
}

TEST_F(Profiles, DeletingTheOnlyPlayerLeavesNoCurrentPlayer) {
  PlayerProfiles_t& p = Open();
  p.CreateNewUser("Ann");
  GetGameProgress().levelId = 9;
  p.DeleteUser(0);
  EXPECT_EQ(p.GetNumUsers(), 0);
  EXPECT_EQ(p.GetCurrentUser(), -1);
  EXPECT_EQ(GetGameProgress().levelId, 9);  // nothing loaded
}

TEST_F(Profiles, DeletingAnotherPlayerKeepsTheCurrentPlayersProgress) {
  PlayerProfiles_t& p = ThreePlayers();
  p.SetCurrentUser(0, false);
  GetGameProgress().gameFinished = 1;  // not yet saved
  p.DeleteUser(1);
  p.SetCurrentUser(0, false);
  EXPECT_EQ(GetGameProgress().gameFinished, 1);
}

TEST_F(Profiles, DeletingPlayerZeroKeepsTheSharedVolumeLevels) {
  PlayerProfiles_t& p = ThreePlayers();
  p.Prefs().SetInt("soundlevel", 100, 0, true);
  p.DeleteUser(0);
  EXPECT_EQ(Reread().GetInt("soundlevel", -1, 0), 100);
  EXPECT_FLOAT_EQ(host.groups[1000], 0.1f);
}

// A stored current player that names no player (stale, out of range, too
// large for a number, a word, none beside players) falls back to the first
// player (none without players), is logged, and the session saves again.
TEST_F(Profiles, StaleCurrentPlayerFallsBackToTheFirstAndSaves) {
  const std::string digits(300, '9');
  const struct {
    int players;
    std::string stored;
    const char* shown;  // in the log line; null: no line
    int expected;
  } cases[] = {
      {3, "3", "3", 0},
      {3, "2147483647", "2147483647", 0},
      {3, "-5", "-5", 0},
      {3, "-2147483648", "-2147483648", 0},
      {3, digits, "999999999999999999999999...", 0},
      {3, "-1", "-1", 0},
      {3, "1x", "1x", 0},
      {3, " 1", " 1", 0},
      {3, "", "(none)", 0},
      {0, "2", "2", -1},
      {0, "", nullptr, -1},
      {0, "-1", nullptr, -1},
      {3, "2", nullptr, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const size_t logged = Log().size();
    {
      PlayerProfiles_t& p = Open();
      for (int i = 0; i < c.players; ++i) p.CreateNewUser(i == 0 ? "Ann" : "Bob");
      for (int i = 0; i < c.players; ++i) {
        p.SetCurrentUser(i, false);
        GetGameProgress().levelId = 4 + i;
        p.SaveProgress();
      }
      DestroyPlayerProfiles();
    }
    TPrefs(true, Config()).SetString("curuser", c.stored.c_str(), -1, true);
    GetGameProgress().Reset();
    PlayerProfiles_t& p = Open();
    EXPECT_EQ(p.GetCurrentUser(), c.expected);
    const std::string log = Log().substr(logged);
    if (c.shown) {
      EXPECT_NE(log.find("the stored current player " + std::string(c.shown) + " does not exist; player " +
                         std::to_string(c.expected) + " is loaded instead"),
                std::string::npos)
          << log;
    } else {
      EXPECT_EQ(log.find("the stored current player"), std::string::npos) << log;
    }
    if (c.players > 0) {
      EXPECT_EQ(GetGameProgress().levelId, 4 + c.expected);
      GetGameProgress().levelId = 9;
      p.SaveProgress();
    }
    DestroyPlayerProfiles();
    TPrefs file = Reread();
    EXPECT_EQ(file.GetUserCount(), c.players);
    EXPECT_EQ(file.GetInt("curuser", -9), c.expected);
    if (c.players > 0) {
      EXPECT_EQ(file.GetInt("levelId", -1, c.expected), 9);
      // Never into the slot the players share.
      EXPECT_EQ(file.GetInt("levelId", -1, -1), -1);
    }
    ForgetPlayers();
  }
}

// A damaged players' file with its copy whole: every player comes back, the
// player is told, and the notice names the player whose records were damaged.
TEST_F(Profiles, ADamagedFileWithItsCopyBringsEveryPlayerBack) {
  ThreePlayers();
  DestroyPlayerProfiles();
  std::string bad = dir.Read("user/prefs.dat");
  const size_t bob = bad.find(std::string("USER\x02\0\0\0\x02\0", 10));
  ASSERT_NE(bob, std::string::npos);
  bad[bob + 20] ^= 0x01;  // inside his first value
  dir.Write("user/prefs.dat", bad);
  PlayerProfiles_t& p = Open();
  EXPECT_EQ(Names(p), "Ann Bob Cy ");
  EXPECT_EQ(p.GetCurrentUser(), 2);
  EXPECT_TRUE(p.TakeDamageNotice());
  EXPECT_TRUE(p.IsPlayerListRestored());
  EXPECT_EQ(Str(p.GetRestoredUserNames()), "Bob");
  EXPECT_EQ(Str(p.GetLostUserNames()), "");
  EXPECT_EQ(dir.Read("user/prefs.dat.bad"), bad);  // set aside by the start's save
}

// A file saved before the players' checks, damaged where a record still
// reads (as a flipped bit in an enciphered value leaves it): the store cannot
// place the damage, but Bob's progress no longer decodes. He is left out and
// named as lost, as a player with damaged records is, rather than started
// over unseen; the others are kept.
TEST_F(Profiles, ProgressThatCannotBeReadInADamagedFileIsToldAsLost) {
  ThreePlayers();
  DestroyPlayerProfiles();
  std::map<std::string, TPrefs::Section> sections = Reread().Sections();
  const TStringCipher cipher("abcdefghIJKL", kDefaultCipherSuffix);
  const std::string whole = PrefsRecordsWithoutChecks(sections, "test", cipher);
  std::vector<uint8_t>& progress = sections["test"][2]["LocInfoPass"];
  ASSERT_GE(progress.size(), 8u);
  for (size_t i = 0; i < 8; ++i) progress[i] ^= 0x5A;  // a cipher block's worth
  dir.Write("user/prefs.dat", PrefsRecordsWithoutChecks(sections, "test", cipher) + PrefsClosingCheck(whole));
  std::filesystem::remove(dir / "user/prefs.dat.copy");
  PlayerProfiles_t& p = Open();
  EXPECT_TRUE(p.TakeDamageNotice());
  EXPECT_EQ(Names(p), "Ann Cy ");
  EXPECT_EQ(Str(p.GetLostUserNames()), "Bob");
  EXPECT_FALSE(p.ArePlayersAccountedFor());
  EXPECT_EQ(Str(p.GetCurrentUserName()), "Cy");
}

// A copy that cannot be written (a folder in its place) is told once, at
// the first save; the file is saved all the same.
TEST_F(Profiles, ACopyThatCannotBeWrittenIsToldOnce) {
  std::filesystem::create_directories(dir / "user/prefs.dat.copy/kept");
  PlayerProfiles_t& p = Open();
  EXPECT_TRUE(p.TakeCopyFailureNotice());
  p.CreateNewUser("Ann");
  p.CreateNewUser("Bob");
  EXPECT_FALSE(p.TakeCopyFailureNotice());
  EXPECT_FALSE(p.TakeSaveFailureNotice());
  EXPECT_EQ(Reread().GetUserCount(), 2);
}

TEST_F(Profiles, NameChecks) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"   ", false}, {"", false}, {"O'Neil", false}, {" a ", true}, {"Ann", true}, {"\t", true}};
  for (const Case& c : cases) EXPECT_EQ(PlayerProfiles_t::IsNameValid(c.name), c.valid) << '"' << c.name << '"';
  PlayerProfiles_t& p = Open();
  p.CreateNewUser("anna");
  EXPECT_TRUE(p.HasUserName("ANNA"));
  EXPECT_TRUE(p.HasUserName("anna"));
  EXPECT_FALSE(p.HasUserName("ann"));
  // Spaces at the ends do not show: they are not kept, nor compared.
  EXPECT_TRUE(p.HasUserName(" Anna  "));
  p.CreateNewUser("  Star ");
  EXPECT_EQ(p.GetCurrentUserName(), TSharedString("Star"));
  EXPECT_TRUE(p.HasUserName("star "));
  p.ChangeCurrentUserName(" Sky Light ");
  EXPECT_EQ(p.GetCurrentUserName(), TSharedString("Sky Light"));
  EXPECT_FALSE(p.HasUserName("SkyLight"));
}

TEST_F(Profiles, GameMode) {
  PlayerProfiles_t& p = Open();
  EXPECT_EQ(p.GetCurrentGameMode(), 0);
  p.SetCurrentGameMode(1);
  EXPECT_EQ(p.GetCurrentGameMode(), 1);
  p.SetCurrentGameMode(2);
  EXPECT_EQ(p.GetCurrentGameMode(), 1);
  p.SetCurrentGameMode(0);
  EXPECT_EQ(p.GetCurrentGameMode(), 0);
}

TEST_F(Profiles, StartupSettings) {
  struct Case {
    int fullscreen, cursor;
    const char* display;
    bool customCursor;
  } cases[] = {
      {-2, -2, "display 1024x768 full", true},  // absent: full screen, own cursor
      {0, 0, "display 1024x768 window", false},
      {1, 1, "display 1024x768 full", true},
      {2, 2, "display 1024x768 window", false},  // only 1 switches them on
  };
  for (const Case& c : cases) {
    ForgetPlayers();
    {
      TPrefs prefs(true, Config());
      if (c.fullscreen != -2) prefs.SetInt("fullscreen", c.fullscreen);
      if (c.cursor != -2) prefs.SetInt("CustomCursor", c.cursor);
      prefs.Save();
    }
    host.calls.clear();
    host.groups.clear();
    PlayerProfiles_t& p = Open();
    p.ApplyStartupSettings();
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front(), c.display);
    EXPECT_EQ(host.customCursor, c.customCursor);
    EXPECT_FLOAT_EQ(host.groups[1002], 0.5f);  // no player yet: the default level
    DestroyPlayerProfiles();
  }
}

TEST_F(Profiles, ToggleFullScreenAndCursor) {
  PlayerProfiles_t& p = Open();
  host.fullScreen = false;
  EXPECT_TRUE(p.ToggleFullScreen());
  EXPECT_TRUE(host.fullScreen);
  EXPECT_EQ(Reread().GetInt("fullscreen", -1), 1);
  host.switchWorks = false;
  EXPECT_FALSE(p.ToggleFullScreen());
  EXPECT_EQ(Reread().GetInt("fullscreen", -1), 1);  // unchanged after a failed switch
  host.fullScreen = false;
  p.SaveFullScreen();
  EXPECT_EQ(Reread().GetInt("fullscreen", -1), 0);

  host.customCursor = true;
  p.ToggleCustomCursor();
  EXPECT_FALSE(host.customCursor);
  EXPECT_EQ(Reread().GetInt("CustomCursor", -1), 0);
  p.ToggleCustomCursor();
  EXPECT_EQ(Reread().GetInt("CustomCursor", -1), 1);
}

TEST_F(Profiles, ToggleSoundMute) {
  PlayerProfiles_t& p = ThreePlayers();
  p.SetCurrentUser(1, false);
  p.ToggleSoundMute();
  EXPECT_EQ(host.mute, 1);
  EXPECT_FLOAT_EQ(host.master, 0.0f);
  EXPECT_EQ(Reread().GetInt("soundoff", -1, 1), 1);
  p.SetCurrentUser(0, false);  // player 0 is not muted
  EXPECT_FLOAT_EQ(host.master, 1.0f);
  p.SetCurrentUser(1, false);
  EXPECT_FLOAT_EQ(host.master, 0.0f);
  p.ToggleSoundMute();
  EXPECT_EQ(host.mute, 0);
  EXPECT_FLOAT_EQ(host.master, 1.0f);
  EXPECT_EQ(Reread().GetInt("soundoff", -1, 1), 0);
}

TEST_F(Profiles, QuitToMainMenuClosesTheModalWindows) {
  PlayerProfiles_t& p = Open();
  p.QuitToMainMenu();
  EXPECT_EQ(host.calls.back(), "closemodals");
}

TEST_F(Profiles, CreateReplacesAnEarlierInstanceAfterSavingIt) {
  PlayerProfiles_t& first = Open();
  first.CreateNewUser("Ann");
  GetGameProgress().sheetCount = 6;
  PlayerProfiles_t& second = Open();
  EXPECT_EQ(second.GetCurrentUser(), 0);
  EXPECT_EQ(GetGameProgress().sheetCount, 6);
  DestroyPlayerProfiles();
  EXPECT_EQ(GetPlayerProfiles(), nullptr);
}

// A typo in the settings loses the key for one run, then it is repaired:
// the run without the key plays with players in memory only and every saved
// player is still there afterwards.
TEST_F(Profiles, ARunWithoutTheKeyKeepsEverySavedPlayer) {
  ThreePlayers();
  DestroyPlayerProfiles();
  TPrefsConfig typo = Config();
  typo.encryptionKey = "";
  CreatePlayerProfiles(typo);
  PlayerProfiles_t& lost = *GetPlayerProfiles();
  lost.CreateNewUser("Dan");
  EXPECT_EQ(lost.GetCurrentUser(), lost.GetNumUsers() - 1);  // plays on in memory
  DestroyPlayerProfiles();
  EXPECT_EQ(Names(Open()), "Ann Bob Cy ");
  EXPECT_FALSE(GetPlayerProfiles()->Prefs().LoadWasIncomplete());
}

}  // namespace
