/*
 * Tests platform setting lookups, the integer reading of flags, the legacy line-wrap switch, the
 * cheatmode value that SetSetting derives from computerid, encryptionkey and cheatcode, and the
 * message-box fallback to stderr and the log file. The fixture resets platform state before and
 * after each test so settings do not leak between cases.
 */
#include "core/runtime/settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/runtime/cheatcode.h"
#include "core/runtime/platform.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { TPlatform::ResetForTests(); }
  void TearDown() override { TPlatform::ResetForTests(); }
};

TEST_F(SettingsTest, AbsentKeyGivesTheDefaultWithoutInserting) {
  EXPECT_STREQ(TPlatform::GetSetting("nosuchkey", "dflt").CStr(), "dflt");
  // Reading an absent key must not create an entry in the map.
  EXPECT_EQ(GetSettingsMap().count("nosuchkey"), 0u);
  TPlatform::SetSetting("k", "v");
  EXPECT_STREQ(TPlatform::GetSetting("k", "dflt").CStr(), "v");
  TPlatform::SetSetting("k", "w");
  EXPECT_STREQ(TPlatform::GetSetting("k").CStr(), "w");
}

TEST_F(SettingsTest, FlagsReadAsIntegers) {
  const struct {
    const char* value;
    bool flag;
  } cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"12abc", true}, {"", false},
               {"0", false}, {"true", false}, {"yes", false}, {" 3", true}};
  for (const auto& c : cases) {
    TPlatform::SetSetting("f", c.value);
    // A leading integer decides the flag, so 12abc and " 3" count as set, while words and the
    // empty string read as zero.
    EXPECT_EQ(GetSettingFlag("f"), c.flag) << "'" << c.value << "'";
  }
  EXPECT_FALSE(GetSettingFlag("absent"));
}

TEST_F(SettingsTest, LegacyLineWrapTurnsOnWithAnyValue) {
  EXPECT_FALSE(TPlatform::IsLegacyLineWrap());
  TPlatform::SetSetting("legacylinewrap", "0");
  // The key's presence alone turns the mode on; the stored 0 is not read as false.
  EXPECT_TRUE(TPlatform::IsLegacyLineWrap());
}

TEST_F(SettingsTest, CheatModeFollowsCodeAndKey) {
  TPlatform::SetSetting("computerid", "0123456789ABCDEF");
  const std::string good = DeriveCheatCode("0123456789ABCDEF", "secret");
  EXPECT_EQ(good.size(), 8u);

  TPlatform::SetSetting("encryptionkey", "secret");  // no code yet: unchanged
  EXPECT_EQ(GetSettingsMap().count("cheatmode"), 0u);
  TPlatform::SetSetting("cheatcode", good.c_str());
  // Once a matching code arrives, cheatmode is written as 1, and a wrong code writes 0 rather than
  // removing the key.
  EXPECT_STREQ(TPlatform::GetSetting("cheatmode").CStr(), "1");
  TPlatform::SetSetting("cheatcode", "00000000");
  EXPECT_STREQ(TPlatform::GetSetting("cheatmode").CStr(), "0");
  TPlatform::SetSetting("cheatcode", good.c_str());
  TPlatform::SetSetting("encryptionkey", "other");  // a new key re-evaluates
  EXPECT_STREQ(TPlatform::GetSetting("cheatmode").CStr(), "0");
  TPlatform::SetSetting("cheatcode", "");
  EXPECT_STREQ(TPlatform::GetSetting("cheatmode").CStr(), "0");

  // The derivation must depend on where the id ends and the key begins, not only on their
  // concatenation.
  EXPECT_NE(DeriveCheatCode("a", "bc"), DeriveCheatCode("ab", "c"));
  // A match needs the exact code: one extra or one missing character fails.
  EXPECT_FALSE(CheatCodeMatches(good + "0", "0123456789ABCDEF", "secret"));
  EXPECT_FALSE(CheatCodeMatches(good.substr(0, 7), "0123456789ABCDEF", "secret"));
}

}  // namespace

#include "core/files/log.h"
#include "core/shell/messagebox.h"
#include "tests/core/files/tempfolder.h"

namespace {

TEST(MessageBoxFallback, GoesToTheLogWhenNoBoxCanBeShown) {
  TempFolder folder;
  SetLogFolder(folder.path().c_str());
  testing::internal::CaptureStderr();
  // With no box to show, the call returns false and writes the title and text both to stderr and
  // to logfile.txt in the log folder.
  EXPECT_FALSE(ShowMessageBox("Oops", "Something failed", true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Oops: Something failed\n");
  EXPECT_NE(folder.Read("logfile.txt").find("Oops: Something failed"), std::string::npos);
  // Clearing the log folder keeps later tests from logging into this test's folder.
  SetLogFolder(nullptr);
}

}  // namespace
