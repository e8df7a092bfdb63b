// The letters game won by play: opened from the map, each faded letter of
// the word given the matching letter from below with two clicks (take, put).
// The first letter is first put on a wrong place and goes back home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/minigameplay.h"

namespace {

struct Letter {
  std::string picture;
  char letter = 0;
  ScreenPoint at, middle;
  bool used = false;
};

// The "Item" children of a list; the letter is the character after the
// first `mark` of the picture's name.
std::vector<Letter> Letters(const DemoData& demo, const TiXmlElement& list, char mark) {
  std::vector<Letter> letters;
  for (const TiXmlElement* e = list.FirstChildElement("Item"); e; e = e->NextSiblingElement("Item")) {
    Letter l;
    l.picture = e->Attribute("name") ? e->Attribute("name") : "";
    const size_t at = l.picture.find(mark);
    EXPECT_TRUE(at != std::string::npos && at + 1 < l.picture.size()) << l.picture;
    if (at != std::string::npos && at + 1 < l.picture.size()) l.letter = l.picture[at + 1];
    e->QueryIntAttribute("x", &l.at.x);
    e->QueryIntAttribute("y", &l.at.y);
    const PictureSize size = SizeOf(demo, l.picture);
    l.middle = {l.at.x + size.w / 2, l.at.y + size.h / 2};
    letters.push_back(l);
  }
  return letters;
}

TEST(ProgramMiniGamesPlayed, LettersAreCarriedOntoTheWordsFadedLetters) {
  MiniGamePlay play;
  const DemoData& demo = play.Demo();
  const DemoXml level(demo, "assets/minigame2_1.xml");
  const std::string back = level.Child("Common").Attribute("back") ? level.Child("Common").Attribute("back") : "";
  const std::string field = back.find('.') == std::string::npos ? back + ".jpg" : back;
  const std::vector<Letter> places = Letters(demo, level.Child("DestLetters"), '_');
  std::vector<Letter> letters = Letters(demo, level.Child("SrcLetters"), '/');
  ASSERT_GE(places.size(), 2u);

  std::string steps = play.OpenFromMap("mg02", "MG02Window") + TourShot("mg02-played-start");
  for (size_t i = 0; i < places.size(); ++i) {
    const Letter& place = places[i];
    Letter* letter = nullptr;
    for (Letter& l : letters) {
      if (!l.used && l.letter == place.letter && !letter) letter = &l;
    }
    ASSERT_NE(letter, nullptr) << "no letter " << place.letter << " to put";
    letter->used = true;
    steps += Click(letter->middle, 0);
    if (i == 0) {
      // Carried away it leaves its home; put on the next place, which wants
      // another letter, it goes back there.
      ASSERT_NE(places[1].letter, place.letter);
      const TellingPixel home = TellingPoint(demo, letter->picture, field, letter->at, letter->middle);
      steps += "move " + std::to_string(places[1].middle.x) + " " + std::to_string(places[1].middle.y) + ";" +
               PixelIs(home.screen, home.field, kScreenWaitMs) + Click(places[1].middle, 0) +
               PixelIs(home.screen, home.picture, kScreenWaitMs) + Click(letter->middle, 0);
    }
    // Put on its place it is taken in, and the faded letter fades away.
    const TellingPixel faded = TellingPoint(demo, place.picture, field, place.at, place.middle);
    steps += Click(place.middle, 0) + PixelIs(faded.screen, faded.field, kScreenWaitMs);
    if (i == places.size() / 2) steps += TourShot("mg02-played");
  }
  steps += "waitlog " + std::to_string(kScreenWaitMs) + " MG02Window: level 1 won;" +
           play.CloseWinMessage("mg02-played-won");
  const ProgramResult result = play.Run(steps);
  play.ExpectWonByPlay(result, "MG02Window", "MG02Window: level 1 won", "minigameWinMsg2_1");
}

}  // namespace
