#include "tests/e2e/mapgames.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

const std::vector<MapGame> kMapGames = {{"mg01", "MG01Window", false},     {"mg02", "MG02Window", false},
                                        {"mg06", "MG06Window", false},     {"mg09", "MG09Window", false},
                                        {"mg10", "MG10Window", false},     {"mg11", "MG11Window", false},
                                        {"Sudoku", "Sudoku", true},        {"simon", "SimonEngine", false},
                                        {"shooter", "Shooter", false},     {"clothesmatch", "ClothesMatch", false}};

// The game's button on the map: "name;x,y,w,h;normal;pressed;hover;locked" in main.xml.
ScreenButton MapGameButton(const DemoData& demo, const std::string& name) {
  TiXmlDocument document;
  document.Parse(demo.Read("main.xml").c_str());
  const TiXmlElement* menu = document.RootElement() ? document.RootElement()->FirstChildElement("MapMgMenu") : nullptr;
  for (const TiXmlElement* mg = menu ? menu->FirstChildElement("MG") : nullptr; mg; mg = mg->NextSiblingElement("MG")) {
    std::smatch m;
    const std::string butt = mg->Attribute("Butt") ? mg->Attribute("Butt") : "";
    if (std::regex_match(butt, m, std::regex(name + ";(\\d+),(\\d+),(\\d+),(\\d+);([^;]+);[^;]*;([^;]+).*"))) {
      return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), {m[5].str(), m[6].str()}};
    }
  }
  ADD_FAILURE() << "main.xml's map has no button " << name;
  return {};
}

// A MapButton( "label", x, y, ... ) of scripts/map.lua.
ScreenButton MapMenuButton(const DemoData& demo, const std::string& label) {
  std::smatch m;
  const std::string text = demo.Read("scripts/map.lua");
  if (std::regex_search(text, m, std::regex("MapButton\\(\\s*\"" + label + "\",\\s*(\\d+),\\s*(\\d+)")))
    return {std::stoi(m[1]), std::stoi(m[2]), 160, 44, {"menu/dbutton.png", "menu/dbutton_hover.png"}};
  ADD_FAILURE() << "scripts/map.lua has no button " << label;
  return {};
}


std::string PixelWait(const char* verb, int ms, const ScreenPoint& at, int tolerance, const std::string& colours) {
  return std::string(verb) + " " + std::to_string(ms) + " " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
         std::to_string(tolerance) + " " + colours + ";";
}

bool DecodePicture(const DemoData& demo, const std::string& picture, TDecodedImage& image) {
  return DecodePngFile(demo.Assets() / picture, image);
}

std::string ColourAt(const TDecodedImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {};
  const uint8_t* p = image.Pixel(x, y);
  if (p[3] != 255) return {};
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", p[2], p[1], p[0]);  // stored blue first
  return hex;
}

// The tutor panel's skip button: main.xml's gamepanel, placed where the panel ends its slide.
ScreenButton TutorSkipButton(const DemoData& demo) {
  TiXmlDocument document;
  document.Parse(demo.Read("main.xml").c_str());
  const TiXmlElement* panel = document.RootElement() ? document.RootElement()->FirstChildElement("gamepanel") : nullptr;
  const TiXmlElement* skip = panel ? panel->FirstChildElement("but_tutor_skip") : nullptr;
  std::smatch m;
  const std::string text = skip && skip->Attribute("description") ? skip->Attribute("description") : "";
  if (!std::regex_match(text, m, std::regex("[^;]*;(\\d+),(\\d+),(\\d+),(\\d+);(?:[^;]*;){4}([^;]+);[^;]*;([^;]+)"))) {
    ADD_FAILURE() << "main.xml has no tutor skip button";
    return {};
  }
  int dx = 0, dy = 0;
  panel->QueryIntAttribute("xEnd", &dx);
  panel->QueryIntAttribute("yEnd", &dy);
  return {dx + std::stoi(m[1]), dy + std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
          {m[5].str() + ".png", m[6].str() + ".png"}};
}

std::string OpenFromMap(const DemoData& demo, const std::string& mapButton, const std::string& window,
                        bool tutorFirst) {
  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  std::string steps = "window;" + Settled("FirstEnterName") + "type Robin;" + demo.PressOn("FirstEnterName", ok) +
                      demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) +
                      demo.PressOn("Map", MapGameButton(demo, mapButton)) +
                      demo.PressOn("Map", MapMenuButton(demo, "map_go")) + "waitlog 60000 " + window + ": level ;";
  if (tutorFirst) steps += demo.PressOn(window, TutorSkipButton(demo));
  return steps + Settled(window);
}

ScreenButton PaneButton(const DemoData& demo, const std::string& name) {
  return demo.Descriptor("scripts/minigame.xml", name);
}

std::string PaneButtonWhole(const DemoData& demo, const ScreenButton& button, int waitMs, bool optional) {
  TDecodedImage picture;
  std::string colour;
  // A button that is revealed from left to right takes clicks only once the
  // reveal has ended, and the reveal draws the button's last column last: a
  // pixel any further left shows while a click would still be lost.
  if (!button.pictures.empty() && DecodePicture(demo, button.pictures[0], picture))
    colour = ColourAt(picture, picture.width - 1, picture.height / 2);
  EXPECT_FALSE(colour.empty()) << "a pane button without a picture";
  return PixelWait(optional ? "trypixel" : "waitpixel", waitMs, {button.x + button.w - 1, button.y + button.h / 2}, 6,
                   colour);
}

std::string PressWinMessageOk(const DemoData& demo) {
  return demo.Press(demo.WindowButton("scripts/infominigamewin.lua", "ok"), 0, 60000);
}

namespace {

// The number of steps in a piece of steps, for skipunlesstop.
int StepCount(const std::string& steps) {
  int count = 0;
  for (char c : steps) count += c == ';';
  return count;
}

}  // namespace

std::string SkipWhileItRuns(const DemoData& demo, const std::string& window, const std::string& pauseBeforeSkip) {
  const std::string question = "YesNo", lost = "Infos", won = "scripts/infominigamewin.lua";
  const ScreenPoint skip = PaneButton(demo, "butskip").Centre();
  const ScreenPoint yes = demo.DialogButton("scripts/yesno.lua", "yes").Centre();
  const ScreenPoint ok = demo.DialogButton("scripts/infos.lua", "b_ok").Centre();
  // Two rounds skip a game that lets the player be; each time the game
  // catches the player takes two more at most (OK, then Skip or Yes again).
  constexpr int kRounds = 8;
  std::string steps;
  for (int round = 0; round < kRounds; ++round) {
    // Skip takes clicks once it is wiped in whole; a lose message that
    // covers it meanwhile is played in the next round.
    const std::string pressSkip =
        PaneButtonWhole(demo, PaneButton(demo, "butskip"), kScreenWaitMs, true) + IfCame(pauseBeforeSkip + Click(skip));
    steps += SettledOneOf(window + "|" + question + "|" + lost + "|" + won) +
             // A skip already answered is on its way to the win: no second question.
             IfTop(window, "haslog " + window + ": skipped;skipif " + std::to_string(StepCount(pressSkip)) + ";" +
                               pressSkip) +
             IfTop(question, Click(yes)) + IfTop(lost, Click(ok));
  }
  // The next waits may look for the win too.
  return steps + LoggedInAnyOrder(window + ": level 1 won");
}

std::string TourShot(const std::string& name) {
  const char* dir = std::getenv("QX_TOUR_DIR");
  return dir ? "shot " + (std::filesystem::path(dir) / (name + ".ppm")).string() + ";" : std::string();
}

void ExpectWonWithStringTableText(const ProgramResult& result, const std::string& window, const std::string& label) {
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find(window + ": win message \"" + label + "\""), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find(window + ": skipped"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("Missing string"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("ERROR: " + window), std::string::npos) << result.log;
  // The message's text is the string table's.
  std::ifstream in(std::string(QX_SOURCE_DIR) + "/data/strings.xml");
  const std::string strings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(strings, m,
                                std::regex("<Data ss:Type=\"String\">" + label +
                                           "</Data></Cell><Cell><Data ss:Type=\"String\">([^<]*)</Data>")))
      << label << " is not in data/strings.xml";
  EXPECT_FALSE(m[1].str().empty()) << label;
  EXPECT_EQ(m[1].str().find("#####"), std::string::npos) << label;
}
