// The traffic junction won in the real program as a player wins it: opened
// from the map, the player waits until the red car stands at the first light
// that stops it, then switches every light on its way to the finish. Which
// lights those are comes from the level: the red car driven alone through
// the level's junctions.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>

#include "game/minigames/trafficsim.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TPixelRect RectAttr(const TiXmlElement* e, const char* name) {
  int x = 0, y = 0, w = 0, h = 0;
  std::sscanf(e->Attribute(name), "%d,%d,%d,%d", &x, &y, &w, &h);
  return TPixelRect(x, y, x + w, y + h);
}

TVec2 PointAttr(const TiXmlElement* e) {
  float x = 0, y = 0;
  std::sscanf(e->Attribute("pos"), "%f,%f", &x, &y);
  return {x, y};
}

struct LightPlan {
  TVec2 waitingAt;                 // where the red car stands at its first stopping light
  std::vector<TVec2> switchesOn;   // the lights to switch, in the order it meets them
};

// The red car alone on the level's roads: each light that stops it is
// switched, until it reaches the finish.
LightPlan PlanLights(const TiXmlElement& level, int carW, int carH) {
  LightPlan plan;
  TrafficSim_t sim;
  const TiXmlElement* common = level.FirstChildElement("Common");
  sim.carSpeed = float(std::atof(common->Attribute("CarSpeed")));
  sim.turnSpeed = float(std::atof(common->Attribute("CarRotSpeed")));
  const TPixelRect junction = RectAttr(common, "TL_rect"), click = RectAttr(common, "TL_Mouserect");
  for (const TiXmlElement* e = level.FirstChildElement("Switch"); e; e = e->NextSiblingElement("Switch")) {
    TrafficSwitch_t s;
    s.Place(PointAttr(e), junction, click);
    s.state = e->Attribute("state") && std::atoi(e->Attribute("state")) ? 1 : 0;
    if (e->Attribute("rotAdd")) s.turn = std::atoi(e->Attribute("rotAdd"));
    s.visible = !e->Attribute("viz") || std::atoi(e->Attribute("viz")) != 0;
    s.finish = e->Attribute("fin") && std::atoi(e->Attribute("fin")) != 0;
    sim.switches.push_back(s);
  }
  for (const TiXmlElement* e = level.FirstChildElement("Car"); e; e = e->NextSiblingElement("Car")) {
    if (std::string(e->Attribute("type")) != "red") continue;
    TrafficCar_t car;
    car.kind = 0;
    car.width = carW;
    car.height = carH;
    car.position = PointAttr(e);
    car.SetAngle(float(std::atof(e->Attribute("angle"))));
    sim.cars.push_back(car);
  }
  sim.MarkStartingSwitches();
  bool waiting = false;
  for (int update = 0; update < 20000 && !sim.finishReached && !sim.cars.empty(); ++update) {
    TrafficCar_t& red = sim.cars.front();
    if (sim.Move(red, 0.016f) || red.turning) continue;
    // Stopped by a light: the one just ahead of it (its step there was
    // undone), switched.
    TPixelRect ahead = red.GetBounds(red.direction);
    ahead.left -= 4;
    ahead.top -= 4;
    ahead.right += 4;
    ahead.bottom += 4;
    for (TrafficSwitch_t& s : sim.switches) {
      if (!s.visible || !RectsOverlap(s.rect, ahead)) continue;
      if (!waiting) plan.waitingAt = red.position;
      waiting = true;
      plan.switchesOn.push_back(s.position);
      s.state = 1 - s.state;
      break;
    }
  }
  EXPECT_TRUE(sim.finishReached) << "the red car finds no way to the finish";
  return plan;
}

TEST(ProgramMiniGamesPlayed, TrafficJunctionIsWonBySwitchingTheRedCarsLights) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  TiXmlDocument document;
  document.Parse(demo.Read("assets/minigame10_1.xml").c_str());
  ASSERT_NE(document.RootElement(), nullptr);
  const std::string carPicture =
      std::string(document.RootElement()->FirstChildElement("Common")->Attribute("CarRed")) + ".png";
  TDecodedImage car;
  ASSERT_TRUE(DecodePicture(demo, carPicture, car));
  const LightPlan plan = PlanLights(*document.RootElement(), car.width, car.height);
  ASSERT_FALSE(plan.switchesOn.empty());

  // The red car's middle, as it stands heading right at its first light.
  const std::string red = ColourAt(car, car.width / 2, car.height / 2);
  ASSERT_FALSE(red.empty());
  std::string steps = OpenFromMap(demo, "mg10", "MG10Window") +
                      PixelWait("waitpixel", 120000, {int(plan.waitingAt.x), int(plan.waitingAt.y)}, 30, red);
  steps += TourShot("traffic-waiting");
  for (const TVec2& light : plan.switchesOn) steps += Click({int(light.x), int(light.y)}, 0);
  steps += "waitlog 120000 MG10Window: level 1 won;" + TourShot("traffic-won-played") + PressWinMessageOk(demo) + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_NE(result.log.find("MG10Window: level 1 won"), std::string::npos) << result.log << result.output;
  ExpectWonWithStringTableText(result, "MG10Window", "minigameWinMsg10_1");
}

}  // namespace
