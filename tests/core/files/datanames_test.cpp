// Names that data files give stay in the data folder once the check is on:
// the file layer's reads refuse the others, except the framework's own files.
#include "core/files/datanames.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/files/file.h"
#include "core/files/filepath.h"
#include "core/files/log.h"
#include "tests/core/files/tempfolder.h"

namespace {

class DataNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFileSystemForTests();
    SetLogFolder(logs.path().c_str());
    SetFileRoots(user.path(), common.path(), "");
    user.Write("prefs.dat", "saved");
    common.Write("title.png", "picture");
  }
  void TearDown() override {
    SetDataNamesStayInDataFolder(false);
    SetLogFolder(nullptr);
    ResetFileSystemForTests();
  }
  std::string Log() const { return logs.Read("logfile.txt"); }

  TempFolder logs, user, common;
};

TEST_F(DataNames, RootsAndParentSegmentsAreRefusedOnceTheCheckIsOn) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {"menu/background.jpg", true},   {"scripts/mainmenu.lua", true}, {"assets/levels/garden.xml", true},
      {"a..b/c.png", true},            {"::/etc/passwd", false},       {"::assets/x.png", false},
      {"user:scripts/x.lua", false},   {"USER:x.ogg", false},          {"common:title.png", false},
      {"desktop:x.png", false},        {"assets/user:x.lua", false},   {"Assets/assets/::/x", false},
      {"../outside.png", false},       {"menu\\..\\..\\x.png", false},
  };
  for (const auto& c : cases) EXPECT_TRUE(IsDataFolderName(c.name, "test")) << c.name;
  for (const auto& c : cases) EXPECT_TRUE(MayReadByName(c.name)) << c.name;
  SetDataNamesStayInDataFolder(true);
  for (const auto& c : cases) EXPECT_EQ(IsDataFolderName(c.name, "picture"), c.accepted) << c.name;
  for (const auto& c : cases) EXPECT_EQ(MayReadByName(c.name), c.accepted) << c.name;
  EXPECT_NE(Log().find("picture: ::/etc/passwd is outside the data folder; refused"), std::string::npos);
}

// Every way of reading by name goes through the one check; writing, and the
// framework's own files inside a TOwnFiles scope, keep their roots.
TEST_F(DataNames, TheFileLayerRefusesReadsOutsideTheDataFolder) {
  const std::string outside = "::" + common / "title.png";
  SetDataNamesStayInDataFolder(true);
  for (const std::string& name : {std::string("user:prefs.dat"), std::string("common:title.png"), outside}) {
    std::string bytes;
    TFile file;
    EXPECT_FALSE(FileExists(name)) << name;
    EXPECT_FALSE(FileReadAll(name, bytes)) << name;
    EXPECT_FALSE(file.Open(name, kFileReadText)) << name;
    // A mode beyond the named ones reads too.
    EXPECT_FALSE(file.Open(name, 9)) << name;
    EXPECT_NE(Log().find("ERROR: " + name + " is outside the data folder; refused"), std::string::npos) << Log();
  }
  // Asked again at once (an existence check, then the open), one line.
  const std::string log = Log();
  EXPECT_EQ(log.find("user:prefs.dat is outside"), log.rfind("user:prefs.dat is outside")) << log;

  {
    const TOwnFiles own;
    std::string bytes;
    EXPECT_TRUE(FileReadAll("user:prefs.dat", bytes));
    EXPECT_EQ(bytes, "saved");
    EXPECT_TRUE(FileExists(outside));
    // The scope is this thread's alone.
    bool elsewhere = true;
    std::thread([&] { elsewhere = FileExists("user:prefs.dat"); }).join();
    EXPECT_FALSE(elsewhere);
  }
  EXPECT_FALSE(FileExists("user:prefs.dat"));

  TFile written;
  ASSERT_TRUE(written.Open("user:saves/game.dat", kFileWriteBinary));
  EXPECT_EQ(written.Write("x", 1), 1);
}

}  // namespace
