/*
 * Tests BrokenLines, which wraps message-box text to a maximum number of characters per line. It
 * breaks at the last space that fits, then after a slash, then anywhere except inside a UTF-8
 * character, and drops spaces at each break. Characters, not bytes, are counted. A second test
 * checks the default width kMostLineChars on a long message and confirms that no text is lost.
 */
#include "backend/sdl/messageboxlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

using sdlmessagebox::BrokenLines;

// One wrapping case: a label, the input, the most characters per line, and the expected output.
struct LinesCase {
  const char* what;
  std::string text;
  size_t most;
  std::string expected;
};

TEST(MessageBoxLines, BrokenAtSpacesThenAfterSlashesThenAnywhereButInsideACharacter) {
  // Example for width 9: "one two" is 7 characters, and adding " three" would make 13, so the
  // break falls at that space. For width 12, the path breaks after slashes into "/home/ann/" (10
  // characters), ".local/" and "share/game." (11).
  const LinesCase cases[] = {
      {"a short text stays", "Saved.", 20, "Saved."},
      {"broken at the last space that fits", "one two three four", 9, "one two\nthree\nfour"},
      {"a word that fills a line exactly", "abcd efgh", 4, "abcd\nefgh"},
      {"line breaks already there are kept", "first line\n\nthird", 20, "first line\n\nthird"},
      {"spaces at a break are dropped", "one   two", 3, "one\ntwo"},
      {"a path longer than a line: after its slashes", "in /home/ann/.local/share/game.", 12,
       "in\n/home/ann/\n.local/\nshare/game."},
      {"a word without slashes: at the line's end", "abcdefghij", 4, "abcd\nefgh\nij"},
      {"a slash at its start is no place to cut", "/abcdefgh", 4, "/abc\ndefg\nh"},
      {"characters, not bytes, are counted", "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 5,
       "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
      {"a long word is cut between characters", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2,
       "\xE2\x82\xAC\xE2\x82\xAC\n\xE2\x82\xAC"},
      {"an empty text", "", 10, ""},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(BrokenLines(c.text, c.most), c.expected) << c.what;
}

// The second copy's message with a player's folder fits the box's lines
// whatever the path, and no word is lost.
TEST(MessageBoxLines, TheSecondCopysMessageFitsItsLines) {
  for (const std::string folder :
       {std::string("/home/annabelle-marie/.local/share/Vellomark/Quillmere Application"),
        "/srv/" + std::string(180, 'W') + "/players"}) {
    const std::string text = "The game is already running with the players' folder " + folder +
                             ". This copy ends, so that the two cannot save over each other's players.";
    const std::string broken = BrokenLines(text);
    std::istringstream lines(broken);
    std::string joined;
    for (std::string line; std::getline(lines, line);) {
      // size() counts bytes, which equals characters here because the text is ASCII.
      EXPECT_LE(line.size(), sdlmessagebox::kMostLineChars) << line;
      joined += line;
    }
    std::string unbroken = text;
    // Spaces are removed from both sides because breaks drop them; the remaining characters must
    // still match in order.
    unbroken.erase(std::remove(unbroken.begin(), unbroken.end(), ' '), unbroken.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, unbroken) << broken;
  }
}

}  // namespace
