#pragma once
// The real program's players' file damaged as a disk, a cut-off copy or a
// kill between two writes damages it, or kept where it cannot be written.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

// The players' file as the game writes it, in a sandbox of its own with a
// copy of the demo.
class ProgramDamagedPlayers : public ::testing::Test {
 protected:
  ProgramDamagedPlayers() : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  }

  // The ceiling guards a hung run only: a step that cannot come ends it
  // sooner. A long play raises it.
  ProgramResult Start(const std::string& steps, bool readOnly = false, int timeoutMs = 600000) {
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    run.events = "window;" + steps + "quit";
    run.timeoutMs = timeoutMs;
    run.readOnlyUserFolder = readOnly;
    const ProgramResult result = sandbox.Run(run);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    // Every screen waited for came.
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
    return result;
  }

  // A player made through the name dialog, as a person makes one.
  void NewPlayer(const std::string& name) {
    Start(Settled("FirstEnterName") + "type " + name + ";" +
          demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) + Settled("MainMenu"));
  }

  // Players made in the dialogs: the first in the name dialog, the others
  // in the player list, the last one current; the list stays open.
  void NewPlayers(const std::vector<std::string>& names) {
    const ScreenButton create = demo.DialogButton("scripts/chooseplayer.lua", "create");
    std::string steps = Settled("FirstEnterName") + "type " + names[0] + ";" +
                        demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                        demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile"));
    for (size_t i = 1; i < names.size(); ++i)
      steps += demo.PressOn("ChoosePlayerWindow", create) + Settled("EditName") + "type " + names[i] + ";enter;";
    Start(steps + Settled("ChoosePlayerWindow"));
  }

  fs::path Prefs() const { return fs::path(sandbox.UserFolder()) / "prefs.dat"; }
  fs::path Copy() const { return fs::path(sandbox.UserFolder()) / "prefs.dat.copy"; }
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void Write(const fs::path& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string Ok(const std::string& script) const { return demo.PressOn(Window(script), demo.WindowButton(script, "ok")); }
  static std::string Window(const std::string& script) {
    if (script == "scripts/damagedsettingswindow.lua") return "DamagedSettings";
    if (script == "scripts/unplayablewindow.lua") return "Unplayable";
    if (script == "scripts/minigamedamaged.lua") return "MiniGameDamaged";
    if (script == "scripts/nocopywindow.lua") return "NoCopy";
    return script == "scripts/nosavewindow.lua" ? "NoSave" : "CorruptProfile";
  }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
};

// The payload length of the record at `at`.
inline size_t RecordLength(const std::string& file, size_t at) {
  const auto* u = reinterpret_cast<const unsigned char*>(file.data() + at + 4);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

// The offset of the n-th record's payload (records: a 4-letter tag, a
// 32-bit little-endian length, the payload).
inline size_t PayloadOf(const std::string& file, int n) {
  size_t pos = 0;
  for (int i = 0; i < n && pos + 8 <= file.size(); ++i) pos += 8 + RecordLength(file, pos);
  return pos + 8;
}

// The longest record of the slot whose "USER" record is at `user`: a
// player's progress.
inline size_t LongestRecord(const std::string& file, size_t user) {
  size_t longest = 0;
  for (size_t at = user + 10; at + 8 <= file.size() && file.compare(at, 4, "USER") != 0 &&
                              file.compare(at, 4, "IKEY") != 0 && file.compare(at, 4, "CSUM") != 0;
       at += 8 + RecordLength(file, at))
    if (longest == 0 || RecordLength(file, at) > RecordLength(file, longest)) longest = at;
  return longest;
}

// Progress of a player's own: past the first comics, with as many diary
// sheets as 10 and its index, last in a diary location of its own.
inline std::function<void(GameProgress_t&)> OwnProgress(int player) {
  return [player](GameProgress_t& p) {
    p.firstRun = 0;
    p.AddComicsName("splash/level1.xml");
    p.sheetCount = 10 + player;
    p.lastDiaryLocation = player % 2 ? "garden" : "library";
  };
}
