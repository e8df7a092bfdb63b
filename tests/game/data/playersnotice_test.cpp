// The notice of a damaged players' file in the demo's own words: each case
// of what became of the players reads whole, every part's text found.

#include "game/data/playersnotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/files/stringtable.h"
#include "game/data/gametext.h"

namespace {

// Reads the demo's own strings.xml from the source tree and installs that table, so each notice is
// checked against the real wording.
TEST(PlayersNotice, EachFateReadsInTheDemosWords) {
  std::ifstream in(std::filesystem::path(QX_SOURCE_DIR) / "data" / "strings.xml", std::ios::binary);
  TStringTable strings;
  ASSERT_TRUE(strings.AddText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
  SetGameStringTable(&strings);
  // Judging by the cases, the fate's fields are the names restored from the copy, those restored
  // from an earlier save, the lost names, whether any player is left, whether the file shows every
  // player, and whether the players were deleted.
  const struct {
    const char* what;
    PlayersFate_t fate;
    const char* notice;
  } cases[] = {
      {"nobody left, nobody named", {"", "", "", false, false},
       "The player list could not be read and has been started anew. Please enter your name."},
      {"nobody left, the players deleted", {"", "", "", false, false, true},
       "Every player has been deleted. Please enter a name for a new player."},
      {"nobody left, two lost", {"", "", "Ann, Bob", false, false},
       "The player list was damaged and no player could be kept; a copy of the damaged file was set aside. "
       "Lost: Ann, Bob. Please enter your name."},
      {"players left, one of each fate", {"Ann", "Bob", "Cid", true, false},
       "The player list was damaged; a copy of the damaged file was set aside. Restored from the copy saved beside "
       "it: Ann. Restored from an earlier save, without their latest progress: Bob. Lost: Cid."},
      {"players left, nobody named, the file shows all", {"", "", "", true, true},
       "The player list was damaged; a copy of the damaged file was set aside. Every player was kept."},
      {"players left, nobody named, the file cannot show all", {"", "", "", true, false},
       "The player list was damaged; a copy of the damaged file was set aside. The players that could be read are "
       "kept."},
  };
  for (const auto& c : cases) EXPECT_STREQ(PlayersNoticeText(c.fate).CStr(), c.notice) << c.what;
  // The table lives on this test's stack, so it is uninstalled before the test returns.
  SetGameStringTable(nullptr);
}

}  // namespace
