// The real program with a damaged players' file beside a copy that cannot
// make it good whole: one a save or more older, one of another store, one
// from before a player was deleted, or none whole at all. What the file
// still holds whole is kept, the copy fills in only what the file lost and
// only when it is this store's, and the notice names each player by what
// became of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/damagedplayers.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFour = {"Alice", "Bob", "Carol", "Dmitri"};

// The notice's log line after a start that had the copy at hand.
std::string Told(const std::string& lost, const std::string& restored, const std::string& older) {
  return "players: the damaged players' file is told of; lost: '" + lost + "'; restored from the copy: '" + restored +
         "'; from an earlier save: '" + older + "'";
}

// One bit flipped in the middle of the progress of the player whose slot
// is `slot` (slot 0 holds the shared values).
std::string WithProgressFlipped(std::string file, int slot) {
  const size_t user = file.find(std::string("USER\x02\0\0\0", 8) + static_cast<char>(slot) + '\0');
  EXPECT_NE(user, std::string::npos);
  if (user == std::string::npos) return file;
  const size_t progress = LongestRecord(file, user);
  file[progress + 8 + RecordLength(file, progress) / 2] ^= 0x08;
  return file;
}

class ProgramPlayersCopy : public ProgramDamagedPlayers {
 protected:
  // The four players made in the dialogs, each with progress of their own
  // (Dmitri, the last, is current).
  void FourPlayers() {
    ClearUserFolder();
    NewPlayers(kFour);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ChangePlayerProgress(sandbox, demo, i, OwnProgress(i)));
  }
  void ClearUserFolder() {
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder())) fs::remove_all(entry.path());
  }
  // The saved players by name, each with the sheet count of their progress.
  std::vector<std::pair<std::string, int>> SavedPlayers(const ProgramResult& run) {
    std::vector<std::pair<std::string, int>> players;
    GameProgress_t current;
    int count = 0;
    EXPECT_TRUE(LoadSavedProgress(sandbox, demo, current, &count)) << run.log;
    for (int i = 0; i < count; ++i) {
      GameProgress_t progress;
      std::string name;
      EXPECT_TRUE(LoadPlayerProgress(sandbox, demo, i, progress, &name)) << run.log;
      players.emplace_back(name, progress.sheetCount);
    }
    return players;
  }
  std::string Profile() const { return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")); }
  std::string OnList(const char* button) const {
    return demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", button));
  }
  // A click on the list's row of a player, where the list's script lays
  // its rows out (listRect, one row each shiftDy down).
  std::string ChooseRow(int row) const {
    const std::string script = demo.Read("scripts/chooseplayer.lua");
    const size_t rect = script.find("listRect = \""), shift = script.find("shiftDy = ");
    EXPECT_NE(rect, std::string::npos);
    EXPECT_NE(shift, std::string::npos);
    if (rect == std::string::npos || shift == std::string::npos) return std::string();
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(std::sscanf(script.c_str() + rect + 12, "%d,%d,%d,%d", &x, &y, &w, &h), 4);
    const int step = std::atoi(script.c_str() + shift + 10);
    return ClickWhenSettled("ChoosePlayerWindow", {x + w / 2, y + h / 2 + row * step});
  }
};

// The copy older than the file, as a kill between writing the file and
// putting its copy in place leaves it: from before Dmitri was made and, in
// one case, before Carol played on. A bit flipped in Carol's progress costs
// her slot alone, which comes from the copy: told as restored when the copy
// holds her as the file did, as set back to an earlier save when it does
// not. Dmitri, Alice and Bob, whole in the file, are kept as it holds them.
TEST_F(ProgramPlayersCopy, AnOlderCopyFillsInOnlyWhatTheFileLost) {
  const struct {
    const char* name;
    bool carolPlayedOn;
    const char* restored;
    const char* older;
    const char* shot;
  } cases[] = {{"Carol played on since the copy", true, "", "Carol", "players-earlier-save"},
               {"Carol as the copy holds her", false, "Carol", "", "players-restored-one"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearUserFolder();
    NewPlayers({"Alice", "Bob", "Carol"});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ChangePlayerProgress(sandbox, demo, i, OwnProgress(i)));
    const std::string older = Read(Copy());
    Start(Profile() + OnList("create") + Settled("EditName") + "type Dmitri;enter;" + Settled("ChoosePlayerWindow"));
    ASSERT_TRUE(ChangePlayerProgress(sandbox, demo, 3, OwnProgress(3)));
    if (c.carolPlayedOn) {
      ASSERT_TRUE(ChangePlayerProgress(sandbox, demo, 2, [](GameProgress_t& p) { p.sheetCount = 40; }));
    }
    const std::string damaged = WithProgressFlipped(Read(Prefs()), 3);
    Write(Prefs(), damaged);
    Write(Copy(), older);

    const ProgramResult run = Start(Settled("CorruptProfile") + TourShot(c.shot) +
                                    Ok("scripts/CorruptProfilewindow.lua") + Settled("MainMenu"));
    EXPECT_NE(run.log.find(Told("", c.restored, c.older)), std::string::npos) << run.log;
    EXPECT_EQ(Read(fs::path(sandbox.UserFolder()) / "prefs.dat.bad"), damaged) << run.log;
    // Carol as the copy holds her, the others as the file did; Dmitri current.
    const std::vector<std::pair<std::string, int>> expected = {{"Alice", 10}, {"Bob", 11}, {"Carol", 12}, {"Dmitri", 13}};
    EXPECT_EQ(SavedPlayers(run), expected) << run.log;
    GameProgress_t current;
    ASSERT_TRUE(LoadSavedProgress(sandbox, demo, current)) << run.log;
    EXPECT_EQ(current.sheetCount, 13) << run.log;
  }
}

// A copy that is not this store's: another install's (a program in another
// folder, its own player), or an earlier store of this install, started
// afresh since. A bit flipped in Carol's progress costs Carol alone, told
// as lost; the other three are kept, the copy's player is not written in,
// and no new name is asked for.
TEST_F(ProgramPlayersCopy, AnotherStoresCopyIsNotUsed) {
  const std::string xavier = Settled("FirstEnterName") + "type Xavier;" +
                             demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                             Settled("MainMenu") + "quit";
  ProgramSandbox elsewhere;
  const ProgramResult other = elsewhere.Play(data.string(), "window;" + xavier);
  ASSERT_EQ(other.exitCode, 0) << other.log << other.output;
  ClearUserFolder();
  NewPlayer("Xavier");
  const struct {
    const char* name;
    std::string copy;
  } cases[] = {{"another install's copy", ReadAll(fs::path(elsewhere.UserFolder()) / "prefs.dat.copy")},
               {"an earlier store's copy", Read(Copy())}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.copy.empty());
    FourPlayers();
    const std::string damaged = WithProgressFlipped(Read(Prefs()), 3);
    Write(Prefs(), damaged);
    Write(Copy(), c.copy);

    const ProgramResult run = Start(Settled("CorruptProfile") + TourShot("players-lost") +
                                    Ok("scripts/CorruptProfilewindow.lua") + SettledOneOf("MainMenu|FirstEnterName"));
    EXPECT_NE(run.log.find("players: the damaged players' file is told of; lost: 'Carol'"), std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("the copy holds"), std::string::npos) << run.log;
    const std::vector<std::pair<std::string, int>> expected = {{"Alice", 10}, {"Bob", 11}, {"Dmitri", 13}};
    EXPECT_EQ(SavedPlayers(run), expected) << run.log;
    EXPECT_EQ(ReadPrefs(Prefs().string()).find("Xavier"), std::string::npos) << ReadPrefs(Prefs().string());
  }
}

// Bob deleted in the player list after the copy was saved. A bit flipped
// in Carol's progress takes Carol from the copy, named as restored: the
// copy's Bob never comes back, and no player whole in the file is named,
// though Carol and Dmitri sit a place higher in the file than in the copy.
TEST_F(ProgramPlayersCopy, ACopyFromBeforeADeletionBringsNobodyBack) {
  FourPlayers();
  const std::string before = Read(Copy());
  Start(Profile() + ChooseRow(1) + OnList("delete") +
        demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes")) + Settled("ChoosePlayerWindow") +
        OnList("ok") + Settled("MainMenu"));
  const std::string damaged = WithProgressFlipped(Read(Prefs()), 2);
  Write(Prefs(), damaged);
  Write(Copy(), before);

  const ProgramResult run = Start(Settled("CorruptProfile") + TourShot("players-restored-deleted") +
                                  Ok("scripts/CorruptProfilewindow.lua") + Settled("MainMenu"));
  EXPECT_NE(run.log.find(Told("", "Carol", "")), std::string::npos) << run.log;
  const std::vector<std::pair<std::string, int>> expected = {{"Alice", 10}, {"Carol", 12}, {"Dmitri", 13}};
  EXPECT_EQ(SavedPlayers(run), expected) << run.log;
}

// No whole copy beside the file: none (the file was saved before copies
// were kept), a folder in its place (it could not be written), or one
// damaged too. One bit flipped anywhere in the record naming the players'
// section (its tag, its length, its first and last cipher blocks) costs no
// player and no progress, and the notice says that every player was kept.
// Where the copy cannot be written, that is told next, once.
TEST_F(ProgramPlayersCopy, WithoutAWholeCopyTheSectionRecordCostsNoPlayer) {
  FourPlayers();
  const std::string good = Read(Prefs());
  const size_t section = PayloadOf(good, 1) - 8, sectionEnd = PayloadOf(good, 2) - 8;
  const struct {
    const char* name;
    size_t at;
    int bit;
  } flips[] = {{"the tag's first letter", section, 3},
               {"the length", section + 4, 0},
               {"the first cipher block", section + 9, 5},
               {"the last cipher block", sectionEnd - 1, 7}};
  enum class Beside { kNone, kFolder, kDamaged };
  const struct {
    const char* name;
    Beside copy;
  } copies[] = {{"no copy", Beside::kNone},
                {"a folder in the copy's place", Beside::kFolder},
                {"the copy damaged too", Beside::kDamaged}};
  for (const auto& copy : copies)
    for (const auto& flip : flips) {
      SCOPED_TRACE(std::string(copy.name) + ", one bit in " + flip.name);
      ClearUserFolder();
      std::string damaged = good;
      damaged[flip.at] ^= static_cast<char>(1 << flip.bit);
      Write(Prefs(), damaged);
      if (copy.copy == Beside::kFolder) fs::create_directories(Copy() / "kept");
      if (copy.copy == Beside::kDamaged) Write(Copy(), good.substr(0, good.size() / 2));
      const bool shot = copy.copy == Beside::kNone && &flip == &flips[0];
      const ProgramResult run =
          Start(Settled("CorruptProfile") + (shot ? TourShot("players-all-kept") : "") +
                Ok("scripts/CorruptProfilewindow.lua") +
                (copy.copy == Beside::kFolder ? Ok("scripts/nocopywindow.lua") : "") + Settled("MainMenu"));
      EXPECT_NE(run.log.find("players: the damaged players' file is told of; lost: ''"), std::string::npos) << run.log;
      const std::vector<std::pair<std::string, int>> expected = {{"Alice", 10}, {"Bob", 11}, {"Carol", 12}, {"Dmitri", 13}};
      EXPECT_EQ(SavedPlayers(run), expected) << run.log;
    }
}

// One bit that leaves a value's record with another tag: "KVPR" read
// "IVPR", the record of the first value of the shared slot or of Alice's,
// with a whole copy beside the file and with none. Every player is kept
// with their progress, the notice names nobody, and the next save writes
// the one section of the players, each of them once.
TEST_F(ProgramPlayersCopy, ATagOneBitOffCostsNoPlayer) {
  FourPlayers();
  const std::string good = Read(Prefs()), copy = Read(Copy());
  // The first value's record of a slot follows its "USER" record (slot 0 holds the shared values).
  auto firstValue = [&](char slot) { return good.find(std::string("USER\x02\0\0\0", 8) + slot + '\0') + 10; };
  const struct {
    const char* name;
    size_t at;
    bool copy;
  } cases[] = {{"the shared slot's first value, no copy", firstValue(0), false},
               {"the shared slot's first value, a whole copy", firstValue(0), true},
               {"Alice's first value, no copy", firstValue(1), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(good.compare(c.at, 4, "KVPR"), 0);
    ClearUserFolder();
    std::string damaged = good;
    damaged[c.at] ^= 0x02;
    Write(Prefs(), damaged);
    if (c.copy) Write(Copy(), copy);

    const ProgramResult run = Start(Settled("CorruptProfile") + Ok("scripts/CorruptProfilewindow.lua") +
                                    SettledOneOf("MainMenu|FirstEnterName"));
    EXPECT_NE(run.log.find(c.copy ? Told("", "", "") : "players: the damaged players' file is told of; lost: ''"),
              std::string::npos)
        << run.log;
    const std::vector<std::pair<std::string, int>> expected = {{"Alice", 10}, {"Bob", 11}, {"Carol", 12}, {"Dmitri", 13}};
    EXPECT_EQ(SavedPlayers(run), expected) << run.log;
    const std::string saved = ReadPrefs(Prefs().string());
    EXPECT_EQ(CountOf(saved, "IKEY "), 2u) << saved;  // the install that saved last, and its section
    for (const std::string& name : kFour) EXPECT_EQ(CountOf(saved, "KVPR name = \"" + name + "\""), 1u) << saved;
  }
}

// A copy that cannot be written (a folder in its place): the player is told
// once, at the first save, and plays on; saves after it write the file and
// tell nothing more.
TEST_F(ProgramPlayersCopy, ACopyThatCannotBeWrittenIsToldOnce) {
  NewPlayer("Robin");
  fs::remove(Copy());
  fs::create_directories(Copy() / "kept");
  const ProgramResult run = Start(Settled("NoCopy") + TourShot("no-copy") + Ok("scripts/nocopywindow.lua") +
                                  Profile() + OnList("create") + Settled("EditName") + "type Ash;enter;" +
                                  Settled("ChoosePlayerWindow") + OnList("ok") + Settled("MainMenu"));
  EXPECT_GE(CountOf(run.log, "prefs.dat.copy could not be written"), 2u) << run.log;
  EXPECT_EQ(CountOf(run.log, "players: the copy of the players' file that cannot be written is told of"), 1u)
      << run.log;
  const std::vector<std::pair<std::string, int>> expected = {{"Robin", 0}, {"Ash", 0}};
  EXPECT_EQ(SavedPlayers(run), expected) << run.log;
}

}  // namespace
