#pragma once
// A temporary file tree (assets/, user/, common/) with the game's test data
// files indexed as plain names, a recording host with the fixture strings,
// and the tables loaded from the fixture main.xml.

#include <string>

#include "core/files/fileindex.h"
#include "core/files/log.h"
#include "game/data/gamedata.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/game/support/recordinghost.h"

class GameDataTest : public FileSystemTest {
 protected:
  static std::string FixtureFolder() { return std::string(QX_TEST_DATA_DIR) + "/game/fixtures/data"; }

  void SetUp() override {
    FileSystemTest::SetUp();
    SetLogFolder(dir.path().c_str());
    RegisterFolderFiles(FixtureFolder(), "");
    host.strings.AddFile("strings.xml");
    LoadMainXml(true);
    LoadInfosXml();
  }
  void TearDown() override {
    SetLogFolder(nullptr);
    FileSystemTest::TearDown();
  }

  // The lines logged so far.
  std::string Log() const { return dir.Read("logfile.txt"); }

  RecordingHost host;
};
