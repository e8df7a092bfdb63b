/*
 * Checks how the shared game host's custom-cursor switch depends on the installed cursor choice:
 * with no choice it stays on the system cursor, and with one it reads and writes through the given
 * pair of functions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/host/gamehost.h"

namespace {

class CursorChoiceTest : public ::testing::Test {
 protected:
  // The host from GetGameHost is shared between tests, so the choice is cleared to keep one test's
  // functions out of the next.
  void TearDown() override { SetCursorChoice({}); }
};

TEST_F(CursorChoiceTest, WithoutAChoiceTheDefaultHostKeepsTheSystemCursor) {
  GameHost_t& host = GetGameHost();
  host.SetCustomCursor(true);
  EXPECT_FALSE(host.IsCustomCursor());
}

TEST_F(CursorChoiceTest, TheDefaultHostAsksAndChangesTheInstalledChoice) {
  bool custom = false;
  std::vector<bool> changes;
  SetCursorChoice({[&] { return custom; }, [&](bool on) {
                     changes.push_back(on);
                     custom = on;
                   }});
  GameHost_t& host = GetGameHost();
  EXPECT_FALSE(host.IsCustomCursor());
  host.SetCustomCursor(true);
  EXPECT_TRUE(host.IsCustomCursor());
  host.SetCustomCursor(false);
  // Both calls reach the setter in order, and IsCustomCursor follows the value it stored.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
