// Damaged or huge data files never crash or hold up the real program: it
// starts, logs what it refused and ends normally when asked to.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "game/data/gameprogress.h"
#include "tests/e2e/damagedplayers.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramDamagedData, DeeplyNestedSettingsStartAndEndNormally) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::create_directories(data / "assets");
  {
    std::ofstream settings(data / "assets" / "settings.xml");
    settings << "<settings>";
    for (int i = 0; i < 40000; ++i) settings << "<a>";
    for (int i = 0; i < 40000; ++i) settings << "</a>";
    settings << "</settings>";
  }
  const ProgramResult result = sandbox.Play(data.string(), "window;" + Logged("The game's main loop starts") + "close");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_NE(result.log.find("settings.xml is damaged"), std::string::npos) << result.log;
}

// A main.xml with 200,000 locations is read whole at the start; a
// termination request (as the system sends at shut-down) or a quit request
// that comes once the reading began still ends the program in order, long
// before the run's ceiling, with the players' store saved.
TEST(ProgramDamagedData, AHugeMainXmlStillEndsOnSigtermAndOnQuit) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  std::string xml = demo.Read("main.xml");
  // Every location a new one of the first chapter, its name in the table.
  std::string locs, names;
  for (int i = 0; i < 200000; ++i) {
    const std::string id = std::to_string(100 + i);
    locs += "<Loc filename=\"garden\" buttid=\"loc_garden\" textitemsid=\"" + id + "\"/>\n";
    names += "<Location id=\"" + id + "\" nameid=\"locname_garden\"/>\n";
  }
  const size_t chapterEnd = xml.find("</Chapt>");
  ASSERT_NE(chapterEnd, std::string::npos);
  xml.insert(chapterEnd, locs);
  const size_t namesEnd = xml.find("</Locations>");
  ASSERT_NE(namesEnd, std::string::npos);
  xml.insert(namesEnd, names);
  const struct {
    const char* name;
    const char* ask;
  } asks[] = {{"SIGTERM", "term"}, {"quit request", "quit"}};
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.name);
    ProgramSandbox sandbox;
    const fs::path data = sandbox.LinkDemoData(demo.Read("scripts/mainloop.lua"));
    const fs::path mainXml = data / "assets" / "main.xml";
    fs::remove(mainXml);  // a link into the build's demo data
    std::ofstream(mainXml, std::ios::binary) << xml;
    const ProgramResult result = sandbox.Play(data.string(), "window;" + Logged("The game's data loads") + ask.ask);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
    EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << result.log;
    // The file was read, not refused as too big.
    EXPECT_EQ(result.log.find("ERROR: XML file main.xml"), std::string::npos) << result.log;
  }
}

// However the file was damaged, with the copy saved beside it damaged the
// same way, it is kept aside as it was with a log line, the player is told,
// and, the player's own name being lost with it, asked for a name: never
// greeted as nobody, never sent back to the first comics under an empty name.
TEST_F(ProgramDamagedPlayers, ADamagedFileIsKeptAsideTheVictimToldAndAskedForAName) {
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"cut at half", [](std::string& f) { f.resize(f.size() / 2); }},
      {"ten flipped bits",
       [](std::string& f) {
         for (int i = 0; i < 10; ++i) f[f.size() * static_cast<size_t>(i) / 10 + 5] ^= char(1 << (i % 8));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder())) fs::remove_all(entry.path());
    NewPlayer("Robin");
    std::string damaged = Read(Prefs()), damagedCopy = Read(Copy());
    c.damage(damaged);
    c.damage(damagedCopy);
    Write(Prefs(), damaged);
    Write(Copy(), damagedCopy);

    const ProgramResult run = Start(Ok("scripts/CorruptProfilewindow.lua") + Settled("FirstEnterName") + "type Ash;" +
                                    demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                                    Settled("MainMenu"));
    EXPECT_NE(run.log.find("is damaged"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("prefs.dat.copy is damaged too"), std::string::npos) << run.log;
    EXPECT_EQ(Read(fs::path(sandbox.UserFolder()) / "prefs.dat.bad"), damaged) << run.log;
    // The new file holds the new player, and loads whole.
    GameProgress_t saved;
    int players = 0;
    ASSERT_TRUE(LoadSavedProgress(sandbox, demo, saved, &players)) << run.log;
    std::string name;
    ASSERT_TRUE(LoadPlayerProgress(sandbox, demo, players - 1, saved, &name)) << run.log;
    EXPECT_EQ(name, "Ash");
  }
}

// Four players made in the dialogs, Ann first and Dee last (the current one),
// and no copy beside their file (as for a file saved before copies were kept).
// A bit flipped in Bob's records, or the file cut where his records begin,
// costs what it damaged and nothing more: the players whose records are
// whole are kept, the file is kept aside, the player is told (naming each
// player lost, those past the cut too: the shared slot lists them) and the
// menu works. A bit in his slot number costs nobody: his values show by
// their check that they are whole. A cut at a record's end is found as well
// as any other: the file ends in a check.
TEST_F(ProgramDamagedPlayers, OnlyTheDamagedPlayerIsLost) {
  NewPlayers({"Ann", "Bob", "Cid", "Dee"});
  const std::string good = Read(Prefs());
  // Bob's records begin with the "USER" record of his slot (slot 0 holds the shared values).
  const size_t bob = good.find(std::string("USER\x02\0\0\0\x02\0", 10));
  ASSERT_NE(bob, std::string::npos);
  const size_t bobValue = bob + 10;  // his first value's record
  ASSERT_LT(bobValue + 8, good.size());
  const size_t bobProgress = LongestRecord(good, bob), longest = RecordLength(good, bobProgress);
  ASSERT_GE(longest, 32u);

  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
    std::vector<std::string> kept;
    const char* lost;  // the names the notice gives
  } cases[] = {
      {"one bit in Bob's slot number", [&](std::string& f) { f[bob + 8] ^= 0x04; }, {"Ann", "Bob", "Cid", "Dee"}, ""},
      {"one bit in the last block of Bob's first value",
       [&](std::string& f) {
         const auto* u = reinterpret_cast<const unsigned char*>(f.data() + bobValue + 4);
         f[bobValue + 8 + (uint32_t(u[0]) | uint32_t(u[1]) << 8) - 3] ^= 0x20;
       },
       {"Ann", "Cid", "Dee"}, "Bob"},
      {"one bit inside Bob's progress", [&](std::string& f) { f[bobProgress + 8 + longest / 2] ^= 0x08; },
       {"Ann", "Cid", "Dee"}, "Bob"},
      {"cut where Bob's records begin", [&](std::string& f) { f.resize(bob); }, {"Ann"}, "Bob, Cid, Dee"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder()))
      if (entry.path().filename() != "prefs.dat") fs::remove_all(entry.path());
    std::string damaged = good;
    c.damage(damaged);
    Write(Prefs(), damaged);

    const ProgramResult run = Start(Ok("scripts/CorruptProfilewindow.lua") + Settled("MainMenu"));
    EXPECT_NE(run.log.find("is damaged"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("players: the damaged players' file is told of; lost: '" + std::string(c.lost) + "'"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(Read(fs::path(sandbox.UserFolder()) / "prefs.dat.bad"), damaged) << run.log;
    GameProgress_t saved;
    int players = 0;
    ASSERT_TRUE(LoadSavedProgress(sandbox, demo, saved, &players)) << run.log;
    ASSERT_EQ(players, static_cast<int>(c.kept.size())) << run.log;
    for (int i = 0; i < players; ++i) {
      std::string name;
      ASSERT_TRUE(LoadPlayerProgress(sandbox, demo, i, saved, &name)) << run.log;
      EXPECT_EQ(name, c.kept[static_cast<size_t>(i)]);
    }
    Write(Prefs(), good);
  }
}

// Four players made in the dialogs, each with progress of their own, Dmitri
// current. One flipped bit or one cut anywhere in the players' file (in the
// record that names the players' section, in the closing check, inside a
// player's progress) costs no player and no progress: what the file holds
// whole is kept, what it lost comes back from the copy saved beside it, the
// damaged file is kept aside, and the notice names the players taken from
// the copy.
TEST_F(ProgramDamagedPlayers, OneFlippedBitOrCutCostsNoPlayerNorProgress) {
  const std::vector<std::string> names = {"Alice", "Bob", "Carol", "Dmitri"};
  NewPlayers(names);
  const auto progressOf = OwnProgress;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(ChangePlayerProgress(sandbox, demo, i, progressOf(i)));
  const std::string good = Read(Prefs()), copy = Read(Copy());

  // Bob's progress: the longest record of his slot (slot 0 holds the shared values).
  const size_t bob = good.find(std::string("USER\x02\0\0\0\x02\0", 10));
  ASSERT_NE(bob, std::string::npos);
  const size_t bobProgress = LongestRecord(good, bob), longest = RecordLength(good, bobProgress);
  ASSERT_GE(longest, 48u);
  // The second record names the players' section.
  const size_t section = PayloadOf(good, 1) - 8, sectionEnd = PayloadOf(good, 2) - 8;

  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* restored;  // the names the notice gives; null: not looked at
  } cases[] = {
      {"bit 1 of the section's record's ninth byte", [&](std::string& f) { f[section + 8] ^= 0x02; }, ""},
      {"bit 7 of the section's record's last byte", [&](std::string& f) { f[sectionEnd - 1] ^= char(0x80); }, ""},
      {"one bit in the closing check's tag", [&](std::string& f) { f[f.size() - 14] ^= 0x10; }, ""},
      {"one bit inside Bob's progress", [&](std::string& f) { f[bobProgress + 8 + longest / 2] ^= 0x08; }, "Bob"},
      {"cut at half", [&](std::string& f) { f.resize(f.size() / 2); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder())) fs::remove_all(entry.path());
    std::string damaged = good;
    c.damage(damaged);
    Write(Prefs(), damaged);
    Write(Copy(), copy);

    const std::string shot = &c == &cases[3] ? Settled("CorruptProfile") + TourShot("restored-players") : "";
    const ProgramResult run = Start(shot + Ok("scripts/CorruptProfilewindow.lua") + Settled("MainMenu"));
    EXPECT_NE(run.log.find("is damaged"), std::string::npos) << run.log;
    const std::string told = "players: the damaged players' file is told of; lost: ''; restored from the copy: '";
    EXPECT_NE(run.log.find(c.restored ? told + c.restored + "'" : told), std::string::npos) << run.log;
    EXPECT_EQ(Read(fs::path(sandbox.UserFolder()) / "prefs.dat.bad"), damaged) << run.log;
    // Every player and every player's progress, Dmitri still current.
    GameProgress_t saved;
    int players = 0;
    ASSERT_TRUE(LoadSavedProgress(sandbox, demo, saved, &players)) << run.log;
    ASSERT_EQ(players, 4) << run.log;
    EXPECT_EQ(saved.sheetCount, 13) << run.log;
    for (int i = 0; i < players; ++i) {
      GameProgress_t expected, player;
      progressOf(i)(expected);
      std::string name;
      ASSERT_TRUE(LoadPlayerProgress(sandbox, demo, i, player, &name)) << run.log;
      EXPECT_EQ(name, names[static_cast<size_t>(i)]);
      EXPECT_EQ(player.firstRun, 0) << name;
      EXPECT_EQ(player.shownComics, expected.shownComics) << name;
      EXPECT_EQ(player.sheetCount, expected.sheetCount) << name;
      EXPECT_EQ(player.lastDiaryLocation, expected.lastDiaryLocation) << name;
    }
  }
}

// A folder that cannot be written is not damage: the players are read and
// play goes on, and the player is told once that progress cannot be saved.
// The file stays as it was.
TEST_F(ProgramDamagedPlayers, AReadOnlyFolderKeepsThePlayersAndTellsThatNothingIsSaved) {
  NewPlayer("Robin");
  const std::string before = Read(Prefs());
  const ProgramResult run =
      Start(Ok("scripts/nosavewindow.lua") + demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) +
                Settled("ComicsSpl"),
            true);
  EXPECT_EQ(run.output.find("cannot mount"), std::string::npos) << run.output;
  EXPECT_EQ(Read(Prefs()), before);
  EXPECT_FALSE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat.bad"));
  // Robin was read: no name was asked for, and the file still loads.
  EXPECT_NE(run.output.find("progress is not saved"), std::string::npos) << run.output;
  GameProgress_t saved;
  std::string name;
  ASSERT_TRUE(LoadPlayerProgress(sandbox, demo, 0, saved, &name));
  EXPECT_EQ(name, "Robin");
}

// Damaged game settings lose the players' key: the players' file cannot be
// read, yet it is whole. It is left exactly as it was, the player is told
// that the settings are damaged and nothing is saved (not that the player
// list was started anew), plays on under a new name, and the log claims no
// copy that was never made.
TEST_F(ProgramDamagedPlayers, DamagedSettingsLeaveThePlayersFileWholeAndSaySo) {
  NewPlayer("Robin");
  const std::string before = Read(Prefs());
  const fs::path settings = data / "assets" / "settings.xml";
  const std::string whole = Read(settings);
  std::string random(whole.size(), '\0');
  std::mt19937 rng(53);
  for (char& c : random) c = static_cast<char>(rng());
  std::string nested = whole;
  std::string deep;
  for (int i = 0; i < 40000; ++i) deep += "<a>";
  nested.insert(nested.find("<settings>") + 10, deep);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"cut at half", whole.substr(0, whole.size() / 2)},
               {"random bytes", random},
               {"nested too deep", nested}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(settings);
    Write(settings, c.bytes);
    const ProgramResult run = Start(Settled("DamagedSettings") + TourShot("damaged-settings") +
                                    Ok("scripts/damagedsettingswindow.lua") + Settled("FirstEnterName") + "type Ash;" +
                                    demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                                    Settled("MainMenu"));
    EXPECT_EQ(Read(Prefs()), before) << run.log;
    EXPECT_FALSE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat.bad")) << run.log;
    EXPECT_EQ(run.log.find("prefs.dat.bad"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("no key to read it; it is left as it is"), std::string::npos) << run.log;
  }
  // With its settings mended the game greets the player it had.
  Write(settings, whole);
  GameProgress_t saved;
  std::string name;
  ASSERT_TRUE(LoadPlayerProgress(sandbox, demo, 0, saved, &name));
  EXPECT_EQ(name, "Robin");
}

// A location whose files cannot be read (its level cut, random or nested too
// deep, a level that main.xml names but that is not there, or the scene's
// screen-wide settings cut) is no dark screen without a way out: the player
// is told, OK leads to the main menu, and Play, then and at the next start,
// leads to the same notice, never into the empty scene.
TEST_F(ProgramDamagedPlayers, AnUnreadableLocationIsToldAndLeadsBackToTheMenu) {
  const fs::path garden = data / "assets" / "levels" / "garden.xml";
  const std::string level = Read(garden);
  std::string random(level.size(), '\0');
  std::mt19937 rng(53);
  for (char& c : random) c = static_cast<char>(rng());
  std::string deep;
  for (int i = 0; i < 40000; ++i) deep += "<a>";
  std::string nested = level;
  nested.insert(nested.find("<Common"), deep);
  std::string mainXml = Read(data / "assets" / "main.xml");
  mainXml.replace(mainXml.find("filename=\"garden\""), 17, "filename=\"nosuchlevel\"");
  const std::string settings = Read(data / "assets" / "scripts" / "maingameres.xml");
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
  } cases[] = {
      {"level cut at half", "levels/garden.xml", level.substr(0, level.size() / 2)},
      {"level of random bytes", "levels/garden.xml", random},
      {"level nested too deep", "levels/garden.xml", nested},
      {"no such level", "main.xml", mainXml},
      {"screen-wide settings cut at half", "scripts/maingameres.xml", settings.substr(0, settings.size() / 2)},
  };
  // Play, past the level's comics when they come, to the notice; its OK to the menu.
  const std::string play =
      demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) + SettledOneOf("ComicsSpl|Unplayable") +
      IfTop("ComicsSpl", Click(demo.Descriptor("scripts/splashstart.lua", "butskip").Centre())) +
      Settled("Unplayable") + TourShot("unplayable-location") + Ok("scripts/unplayablewindow.lua") +
      Settled("MainMenu");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder())) fs::remove_all(entry.path());
    const fs::path file = data / "assets" / c.file;
    const std::string whole = Read(file);
    ASSERT_FALSE(whole.empty()) << file;
    fs::remove(file);
    Write(file, c.bytes);
    // A first start: the comics, then the first location; Play once more.
    const ProgramResult first =
        Start(Settled("FirstEnterName") + "type Robin;" +
              demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) + play + play);
    EXPECT_NE(first.log.find("cannot be played; the player is told"), std::string::npos) << first.log;
    // The next start's Play, once: every case leaves the same progress.
    if (&c == &cases[0]) Start(play);
    Write(file, whole);
  }
}

// Puzzle and story data that cannot be read never pass for a win or a
// blank page: a mosaic or letters level cut in half, a comics cut in half
// (a refused map puzzle and comics: datapaths_test). The player reads why,
// and goes on: back to the map, or on into the first location.
TEST_F(ProgramDamagedPlayers, UnreadablePuzzlesAndComicsAreToldWithAWayOn) {
  const std::string named = Settled("FirstEnterName") + "type Robin;" +
                            demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"));
  auto fromMap = [&](const std::string& game) {
    return named + demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) +
           demo.PressOn("Map", MapGameButton(demo, game)) + demo.PressOn("Map", MapMenuButton(demo, "map_go")) +
           Settled("MiniGameDamaged") + TourShot("damaged-puzzle") + Ok("scripts/minigamedamaged.lua") +
           demo.PressOn("Map", MapMenuButton(demo, "map_back")) + Settled("MainMenu");
  };
  const std::string comics = named + demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) +
                             Logged("cannot be shown") + Settled("ComicsSpl") +
                             TourShot("damaged-comics") + ClickWhenSettled("ComicsSpl", {512, 600}) +
                             Logged(LoadingLine("garden"));
  auto cut = [](std::string text) { return text.substr(0, text.size() / 2); };
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    std::string steps;
    const char* told;
  } cases[] = {
      {"mosaic cut at half", "assets/minigame9_1.xml", cut(Read(data / "assets" / "assets" / "minigame9_1.xml")),
       fromMap("mg09"), "MG09Window: the level's data cannot be played"},
      {"letters cut at half", "assets/minigame2_1.xml", cut(Read(data / "assets" / "assets" / "minigame2_1.xml")),
       fromMap("mg02"), "MG02Window: the level's data cannot be played"},
      {"comics cut at half", "splash/level1.xml", cut(Read(data / "assets" / "splash" / "level1.xml")), comics,
       "cannot be shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder())) fs::remove_all(entry.path());
    const fs::path file = data / "assets" / c.file;
    const std::string whole = Read(file);
    ASSERT_FALSE(whole.empty()) << file;
    fs::remove(file);
    Write(file, c.bytes);
    const ProgramResult run = Start(c.steps);
    EXPECT_NE(run.log.find(c.told), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("win message"), std::string::npos) << run.log;
    Write(file, whole);
  }
}

// A players' file that is a link out of the player's folder is not
// followed: it is set aside as the link it is, by renaming, the file it
// points at is neither read nor copied, and the players come back from the
// copy saved beside it.
TEST_F(ProgramDamagedPlayers, APlayersFileLinkedOutOfTheFolderIsSetAsideNotFollowed) {
  NewPlayer("Robin");
  const fs::path outside = fs::path(sandbox.folder().path()) / "elsewhere.dat";
  fs::rename(Prefs(), outside);
  const std::string target = Read(outside);
  fs::create_symlink(outside, Prefs());
  const ProgramResult run = Start(Ok("scripts/CorruptProfilewindow.lua") + Settled("MainMenu"));
  const fs::path aside = fs::path(sandbox.UserFolder()) / "prefs.dat.bad";
  EXPECT_TRUE(fs::is_symlink(aside)) << run.log;
  EXPECT_EQ(fs::read_symlink(aside), outside);
  EXPECT_EQ(Read(outside), target);
  EXPECT_FALSE(fs::is_symlink(Prefs()));
  GameProgress_t saved;
  std::string name;
  ASSERT_TRUE(LoadPlayerProgress(sandbox, demo, 0, saved, &name)) << run.log;
  EXPECT_EQ(name, "Robin");
}

}  // namespace
