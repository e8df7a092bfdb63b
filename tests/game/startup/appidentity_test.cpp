// The identity the game writes before the framework starts, and the
// statistics it declares.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/runtime/gamestate.h"
#include "core/runtime/platform.h"
#include "game/startup/appidentity.h"

namespace {

TEST(AppIdentity, WritesTheIdentitySettingsButNoKey) {
  // Platform settings are global, so they are reset before and after the test to keep other tests
  // from seeing these keys.
  TPlatform::ResetForTests();
  SetupAppIdentity();
  const std::pair<const char*, const char*> expected[] = {
      {"gamename", "Quillmere Application"},
      {"publisher", "Vellomark"},
      {"qxgamehandle", "Fernwork Quillmere Application"},
      {"qxgamemodename1", "fernwork_gamemode1"},
      {"qxgamemodename2", "fernwork_gamemode2"},
      {"qxgamemedalname1", "fernwork_medal1"},
      {"qxgamemedalname2", "fernwork_medal2"},
  };
  for (const auto& [key, value] : expected) EXPECT_STREQ(TPlatform::GetSetting(key, "<none>").CStr(), value) << key;
  // The preferences key comes from the settings file, never from the program.
  EXPECT_STREQ(TPlatform::GetSetting("encryptionkey", "<none>").CStr(), "<none>");
  TPlatform::ResetForTests();
}

// Records each state the statistics declaration sets as "name=value", in call order.
struct Recorder : TGameStateHandler {
  explicit Recorder(std::vector<std::string>& out) : out_(out) {}
  bool OnSetState(const char* name, const char* value) override {
    out_.push_back(std::string(name) + "=" + value);
    return false;
  }
  std::vector<std::string>& out_;
};

TEST(AppIdentity, DeclaresThePlayStatisticsInOrder) {
  TPlatform::ResetForTests();
  // The declaration reads this version setting; it shows up as add-value=1.2 in the expected list.
  TPlatform::SetSetting("version", "1.2");
  std::vector<std::string> seen;
  // A fresh game state gets the recorder before the declaration runs, so every state it sets is
  // captured.
  TGameState::Create()->AddHandler(new Recorder(seen));
  DeclarePlayStatistics();
  TGameState::Destroy();
  TPlatform::ResetForTests();
  const std::vector<std::string> expected = {
      "SessionTime=1", "begin-session=SessionData", "add-value=1.2", "add-timer=SessionTime",
      "add-state=HighestSwarmLevel", "end-session=SessionData",
      "begin-elapsed(15)=Progress-15", "add-state=PlayedSimpleGame", "end-elapsed(15)=Progress-15",
      "begin-elapsed(30)=Progress-30", "add-state=PlayedSimpleGame", "end-elapsed(30)=Progress-30",
      "begin-elapsed(45)=Progress-45", "add-state=PlayedSimpleGame", "end-elapsed(45)=Progress-45",
      "begin-elapsed(59)=Progress-59", "add-state=PlayedSimpleGame", "end-elapsed(59)=Progress-59",
  };
  // The order matters: one session block, then four elapsed blocks at 15, 30, 45 and 59, each
  // adding the same state.
  EXPECT_EQ(seen, expected);
}

}  // namespace
