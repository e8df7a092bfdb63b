// The tunes won by play: opened from the map and started, each tune watched
// as its notes light one by one (the game logs each note it lights) and
// played back on the same notes, until every lamp is lit and the finale's
// star flares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/minigameplay.h"

namespace {

TEST(ProgramMiniGamesPlayed, TunesAreWatchedAndPlayedBackUntilEveryLampIsLit) {
  MiniGamePlay play;
  const DemoData& demo = play.Demo();
  const DemoXml data(demo, "assets/simon/simon.xml");
  const TiXmlElement& settings = data.Child("Settings");
  const std::string folder = settings.Attribute("sourcefolder") ? settings.Attribute("sourcefolder") : "";
  int randomType = -1, combinations = 0;
  settings.QueryIntAttribute("random_type", &randomType);
  settings.QueryIntAttribute("number_combinations", &combinations);
  // With random_type 1 every tune is made anew, one note longer than the
  // last, except that the sixth and seventh stay at five notes.
  ASSERT_EQ(randomType, 1);

  // Each note's button: its picture centred on x, y; a click on a pixel it draws.
  std::vector<ScreenPoint> notes;
  for (const TiXmlElement* b = data.Child("Pictures").FirstChildElement(); b; b = b->NextSiblingElement()) {
    const TiXmlAttribute* picture = b->FirstAttribute();
    ASSERT_TRUE(picture && picture->Next() && picture->Next()->Next());
    const std::string file = folder + picture->Value();
    const int x = std::atoi(picture->Next()->Value()), y = std::atoi(picture->Next()->Next()->Value());
    const PictureSize size = SizeOf(demo, file);
    ScreenPoint at;
    ASSERT_TRUE(OpaquePointNearCentre(demo.Assets() / file, x - size.w / 2, y - size.h / 2, at)) << file;
    notes.push_back(at);
  }
  int lamps = 0;
  for (const TiXmlElement* s = data.Child("Signal").FirstChildElement(); s; s = s->NextSiblingElement()) ++lamps;
  if (combinations > 0) lamps = std::min(lamps, combinations);
  ASSERT_FALSE(notes.empty());
  ASSERT_GT(lamps, 0);

  std::string steps = play.OpenFromMap("simon", "SimonEngine") + play.PressStart("SimonEngine") +
                      TourShot("simon-played-start");
  for (int tune = 1, length = 1; tune <= lamps; ++tune) {
    const std::string name = "SimonEngine: tune " + std::to_string(tune);
    // Once the tune has been shown, each of its notes is played back on the
    // button the game lit for it.
    steps += LoggedInAnyOrder(name + " shown, the player's turn");
    if (tune == 2) steps += TourShot("simon-played");
    for (int note = 1; note <= length; ++note) {
      for (size_t b = 0; b < notes.size(); ++b) {
        steps += "trylog 0 " + name + ", note " + std::to_string(note) + " of " + std::to_string(length) + ": button " +
                 std::to_string(b + 1) + ";" + IfClick(notes[b]);
      }
    }
    if (tune != 5 && tune != 6) ++length;
  }
  // The finale: the star over the pads, a binary animation whose frames are
  // square cuts of one strip, flares before the win message comes over it.
  const TiXmlElement* star = data.Child("Animation").FirstChildElement();
  ASSERT_TRUE(star);
  int starX = 0, starY = 0;
  star->QueryIntAttribute("x", &starX);
  star->QueryIntAttribute("y", &starY);
  const PictureSize strip = SizeOf(demo, folder + "final.png");
  ASSERT_GT(strip.h, 0);
  std::string starColours;
  for (int frame = 0; frame < strip.w / strip.h; ++frame)
    starColours += " " + ColourAt(demo, folder + "final.png", frame * strip.h + strip.h / 2, strip.h / 2);
  steps += PixelIs({starX + strip.h / 2, starY + strip.h / 2}, starColours, kScreenWaitMs) + TourShot("simon-played-finale");
  steps += "waitlog " + std::to_string(kScreenWaitMs) + " SimonEngine: won;" +
           play.CloseWinMessage("simon-played-won");
  const ProgramResult result = play.Run(steps);
  play.ExpectWonByPlay(result, "SimonEngine", "SimonEngine: won", "minigameSimonWinMsg");
  // Every tune was shown once: no press was wrong.
  EXPECT_EQ(result.log.find("tune " + std::to_string(lamps + 1) + ","), std::string::npos) << result.log;
  // The star came from its binary form.
  const std::string name = star->Attribute("name");
  EXPECT_TRUE(std::regex_search(result.log, std::regex("Animation [^\\n]*frames read from " + folder.substr(0, folder.size() - 1) +
                                                          "[/\\\\]" + name + "\\.anm")))
      << result.log;
}

}  // namespace
