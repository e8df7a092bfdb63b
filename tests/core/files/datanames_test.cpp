// Names that data files give stay in the data folder once the check is on.
#include "core/files/datanames.h"

#include <gtest/gtest.h>

#include "core/files/log.h"
#include "tests/core/files/tempfolder.h"

namespace {

class DataNames : public ::testing::Test {
 protected:
  void SetUp() override { SetLogFolder(dir.path().c_str()); }
  void TearDown() override {
    SetDataNamesStayInDataFolder(false);
    SetLogFolder(nullptr);
  }
  TempFolder dir;
};

TEST_F(DataNames, RootsAndParentSegmentsAreRefusedOnceTheCheckIsOn) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {"menu/background.jpg", true},   {"scripts/mainmenu.lua", true}, {"assets/levels/garden.xml", true},
      {"a..b/c.png", true},            {"::/etc/passwd", false},       {"::assets/x.png", false},
      {"user:scripts/x.lua", false},   {"USER:x.ogg", false},          {"common:title.png", false},
      {"desktop:x.png", false},       {"assets/user:x.lua", false},   {"Assets/assets/::/x", false},        {"../outside.png", false},      {"menu\\..\\..\\x.png", false},
  };
  for (const auto& c : cases) EXPECT_TRUE(IsDataFolderName(c.name, "test")) << c.name;
  SetDataNamesStayInDataFolder(true);
  for (const auto& c : cases) EXPECT_EQ(IsDataFolderName(c.name, "picture"), c.accepted) << c.name;
  EXPECT_NE(dir.Read("logfile.txt").find("picture: ::/etc/passwd is outside the data folder; refused"),
            std::string::npos);
}

}  // namespace
