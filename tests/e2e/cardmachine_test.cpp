// The card machine won by play: opened from the map, the paper taken from
// the pane and laid on the tray, the card taken, Skip clicked while carrying
// it and the question answered No, the card put into the slot, then one
// wrong key and the paper's code pressed until the handle turns. The card
// that went in leaves a trace in the slot, so a player sees it is in.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/minigameplay.h"

namespace {

// The middle of a picture element (name, x, y: its top left).
ScreenPoint Middle(const DemoData& demo, const TiXmlElement& e) {
  const PictureSize size = SizeOf(demo, e.Attribute("name") ? e.Attribute("name") : "");
  int x = 0, y = 0;
  e.QueryIntAttribute("x", &x);
  e.QueryIntAttribute("y", &y);
  return {x + size.w / 2, y + size.h / 2};
}

ScreenPoint MiddleOfRect(const char* text) {
  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_TRUE(text && std::sscanf(text, "%d,%d,%d,%d", &x, &y, &w, &h) == 4) << (text ? text : "no rectangle");
  return {x + w / 2, y + h / 2};
}

TEST(ProgramMiniGamesPlayed, CardMachineIsLoadedAndOpenedByThePapersCode) {
  MiniGamePlay play;
  const DemoData& demo = play.Demo();
  const DemoXml level(demo, "assets/minigame11_1.xml");
  const TiXmlElement& common = level.Child("Common");
  const ScreenPoint paperIcon = Middle(demo, level.Child("TextPrev"));
  const ScreenPoint cardIcon = Middle(demo, level.Child("CardPrev"));
  const ScreenPoint tray = MiddleOfRect(common.Attribute("TextDestRect"));
  const ScreenPoint slot = MiddleOfRect(common.Attribute("CardDestRect"));
  int slotX = 0, slotY = 0, slotW = 0, slotH = 0;
  ASSERT_EQ(std::sscanf(common.Attribute("CardDestRect"), "%d,%d,%d,%d", &slotX, &slotY, &slotW, &slotH), 4);
  const std::string slotBox = std::to_string(slotX) + " " + std::to_string(slotY) + " " +
                              std::to_string(slotX + slotW) + " " + std::to_string(slotY + slotH);
  // The paper on the tray shows its own colour at its top left corner.
  const TiXmlElement& paper = level.Child("Text");
  int paperX = 0, paperY = 0;
  paper.QueryIntAttribute("x", &paperX);
  paper.QueryIntAttribute("y", &paperY);
  const std::string paperName = paper.Attribute("name") ? paper.Attribute("name") : "";
  const std::string paperShown = PixelIs({paperX + 20, paperY + 20}, ColourAt(demo, paperName, 20, 20), kScreenWaitMs);

  // The keys: "name;x,y,w,h;..." each.
  std::map<std::string, ScreenPoint> keys;
  for (const TiXmlElement* b = level.Root()->FirstChildElement("Butt"); b; b = b->NextSiblingElement("Butt")) {
    const std::string data = b->Attribute("data") ? b->Attribute("data") : "";
    const size_t semicolon = data.find(';');
    ASSERT_NE(semicolon, std::string::npos) << data;
    keys[data.substr(0, semicolon)] = MiddleOfRect(data.c_str() + semicolon + 1);
  }
  std::vector<std::string> code;
  std::stringstream valid(common.Attribute("Valid") ? common.Attribute("Valid") : "");
  for (std::string key; std::getline(valid, key, ',');) {
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    if (!key.empty()) code.push_back(key);
  }
  ASSERT_FALSE(code.empty());
  std::string wrong;
  for (const auto& [name, at] : keys) {
    if (name != code[0]) wrong = name;
  }
  ASSERT_FALSE(wrong.empty());
  for (const std::string& key : code) ASSERT_TRUE(keys.count(key)) << key;

  const ScreenButton skip = demo.Descriptor("scripts/minigame.xml", "butskip");
  const ScreenButton no = demo.DialogButton("scripts/yesno.lua", "no");
  std::string steps = play.OpenFromMap("mg11", "MG11Window") + TourShot("mg11-played-start") + Click(paperIcon, 0) +
                      Click(tray, 0) + paperShown + "mark slot " + slotBox + ";" + Click(cardIcon, 0) + demo.PressOn("MG11Window", skip) +
                      demo.PressOn("YesNo", no) + Settled("MG11Window") + Click(cardIcon, 0) + Click(slot, 0) +
                      "waitlog " + std::to_string(kScreenWaitMs) +
                      " MG11Window: the paper and the card are in, the keys work;" + "waitchanged " +
                      std::to_string(kScreenWaitMs) + " slot 3;" + TourShot("mg11-played") +
                      Click(keys[wrong], 0);
  for (const std::string& key : code) steps += Click(keys[key], 0);
  steps += "waitlog " + std::to_string(kScreenWaitMs) + " MG11Window: level 1 won;" +
           play.CloseWinMessage("mg11-played-won");
  const ProgramResult result = play.Run(steps);
  play.ExpectWonByPlay(result, "MG11Window", "MG11Window: level 1 won", "minigameWinMsg11_1");
}

}  // namespace
