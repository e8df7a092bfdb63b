/*
 * Checks the traffic minigame's rules on small hand-built scenes, each calling one simulator
 * method directly. Covered are how a car's angle snaps to one of four directions, which flow a
 * junction's light lets through and where its turn leads, and how a car entering a junction sets
 * up its turning arc. It also covers how Move drives, waits, turns and blocks. Directions run 0
 * up, 1 right, 2 down and 3 left, matching 270, 0, 90 and 180 degrees with y growing downwards,
 * and a turn of +1 is clockwise. The later tests cover the finish rule, leaving the field, clicks,
 * the random fraction and the horn timer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/mersennetwister.h"
#include "game/minigames/trafficsim.h"

using namespace traffic;

namespace {

// Drawn bounds of a junction, relative to its position: 60 px square, so a junction at (300, 300)
// spans 270 to 330 on both axes.
const TPixelRect kJunctionRect = TPixelRect::FromXYWH(-30, -30, 60, 60);
// Clickable area, 40 px square: a junction at (300, 100) takes clicks from x 280 up to but not
// including 320, as the click test shows.
const TPixelRect kClickRect = TPixelRect::FromXYWH(-20, -20, 40, 40);

// Builds a junction at (x, y) with the shared rectangles; state picks the flow it lets through and
// turn the way a car leaves.
TrafficSwitch_t Junction(float x, float y, int32_t state, int32_t turn) {
  TrafficSwitch_t j;
  j.Place({x, y}, kJunctionRect, kClickRect);
  j.state = state;
  j.turn = turn;
  return j;
}

// A 40 by 20 car centred at (x, y); kind defaults to 1, and only kind 0 reaches the finish in the
// finish test.
TrafficCar_t Car(float x, float y, float degrees, int32_t kind = 1) {
  TrafficCar_t car;
  car.kind = kind;
  car.width = 40;
  car.height = 20;
  car.position = {x, y};
  car.SetAngle(degrees);
  return car;
}

// SetAngle reports whether the angle was a right angle within a small tolerance (89.99995 counts)
// and otherwise snaps it, so 100 degrees gives direction 2 and a heading of pi/2 but returns
// false; -90 and 360 wrap to 270 and 0.
TEST(TrafficSim, RightAnglesGiveDirectionAndHeadingOthersAreSnapped) {
  struct Case {
    float degrees;
    int32_t direction;
    float heading;
    bool exact;
  };
  const Case cases[] = {{0, 1, 0, true},           {90, 2, kHalfPi, true},   {180, 3, kPi, true},
                        {270, 0, kThreeHalfPi, true}, {89.99995f, 2, kHalfPi, true}, {100, 2, kHalfPi, false},
                        {-90, 0, kThreeHalfPi, true},  {360, 1, 0, true}};
  for (const Case& c : cases) {
    TrafficCar_t car;
    EXPECT_EQ(car.SetAngle(c.degrees), c.exact) << c.degrees;
    EXPECT_EQ(car.direction, c.direction) << c.degrees;
    EXPECT_FLOAT_EQ(car.heading, c.heading) << c.degrees;
  }
}

// State 1 passes the vertical flow (directions 0 and 2), state 0 the horizontal one (1 and 3).
// next is always (direction + turn) mod 4, set even when the car may not pass: direction 0 with
// turn -1 gives 3.
TEST(TrafficSim, ALightPassesOneFlowAndTheTurnNamesTheWayOut) {
  struct Case {
    int32_t state, direction, turn;
    bool pass;
    int32_t next;
  };
  const Case cases[] = {
      {1, 0, 0, true, 0},  {1, 2, 1, true, 3},   {1, 1, 0, false, 1}, {1, 3, -1, false, 2},
      {0, 1, 1, true, 2},  {0, 3, -1, true, 2},  {0, 0, 1, false, 1}, {0, 2, 0, false, 2},
      {0, 1, -1, true, 0}, {1, 0, -1, true, 3},
  };
  for (const Case& c : cases) {
    TrafficSwitch_t j = Junction(0, 0, c.state, c.turn);
    int32_t next = -1;
    EXPECT_EQ(j.Route(c.direction, next), c.pass) << c.state << " " << c.direction << " " << c.turn;
    EXPECT_EQ(next, c.next) << c.state << " " << c.direction << " " << c.turn;
  }
}

// For heading 0 from (270, 300) with turn 1, the arc's centre lies 30 px to the car's right at
// (270, 330), runs clockwise and leads to direction 2; turn -1 puts it on the other side at (270,
// 270).
TEST(TrafficSim, EnteringATurningJunctionSetsTheCentreAndTheSense) {
  // The car stands 30 px before the junction at (300, 300), on its road.
  struct Case {
    float degrees;  // heading in
    int32_t turn;
    float x, y;     // the car's place
    float cx, cy;   // the turn's centre
    bool clockwise;
    int32_t next;
  };
  const Case cases[] = {
      {0, 1, 270, 300, 270, 330, true, 2},    {0, -1, 270, 300, 270, 270, false, 0},
      {270, 1, 300, 330, 330, 330, true, 1},  {270, -1, 300, 330, 270, 330, false, 3},
      {90, 1, 300, 270, 270, 270, true, 3},   {90, -1, 300, 270, 330, 270, false, 1},
      {180, 1, 330, 300, 330, 270, true, 0},  {180, -1, 330, 300, 330, 330, false, 2},
  };
  for (const Case& c : cases) {
    TrafficSim_t sim;
    // Vertical headings need state 1 to be let through, horizontal ones state 0.
    const bool vertical = c.degrees == 90 || c.degrees == 270;
    sim.switches.push_back(Junction(300, 300, vertical ? 1 : 0, c.turn));
    sim.cars.push_back(Car(c.x, c.y, c.degrees));
    TrafficCar_t& car = sim.cars[0];
    EXPECT_TRUE(sim.EnterSwitch(car));
    EXPECT_TRUE(car.turning) << c.degrees << " " << c.turn;
    EXPECT_FLOAT_EQ(car.radius, 30) << c.degrees << " " << c.turn;
    EXPECT_FLOAT_EQ(car.centre.x, c.cx) << c.degrees << " " << c.turn;
    EXPECT_FLOAT_EQ(car.centre.y, c.cy) << c.degrees << " " << c.turn;
    EXPECT_EQ(car.clockwise, c.clockwise) << c.degrees << " " << c.turn;
    EXPECT_EQ(car.nextDirection, c.next) << c.degrees << " " << c.turn;
    EXPECT_EQ(car.lastSwitch, 0);
    // Never the same junction twice.
    car.turning = false;
    // With lastSwitch already naming this junction, entering again still returns true but starts
    // no new turn.
    EXPECT_TRUE(sim.EnterSwitch(car));
    EXPECT_FALSE(car.turning);
  }
}

// Drives one car through a junction in each light state; the path's end and
// the number of steps it waited.
TEST(TrafficSim, ACarsPathThroughAJunctionInEachSwitchState) {
  struct Case {
    int32_t state, turn;
    // Straight through, 200 steps move the car 200 * 0.016 * 80 = 256 px, ending at x 456.
    float endX, endY;  // where the car is after 200 steps of 0.016 s at 80 px/s
    int32_t direction;
    float heading;
  };
  // Heading right from (200, 300) towards the junction at (300, 300).
  const Case cases[] = {
      {0, 0, 200 + 200 * 0.016f * 80, 300, 1, 0},
      {1, 0, 0, 300, 1, 0},  // waits at the light (x checked separately)
      {0, 1, 300, 0, 2, kHalfPi},
      {0, -1, 300, 0, 0, kThreeHalfPi},
  };
  for (const Case& c : cases) {
    TrafficSim_t sim;
    // Cars drive at 80 px/s and turn at 3 rad/s in these cases.
    sim.carSpeed = 80;
    sim.turnSpeed = 3;
    sim.switches.push_back(Junction(300, 300, c.state, c.turn));
    sim.cars.push_back(Car(200, 300, 0));
    float lastX = 0;
    int stood = 0;
    for (int i = 0; i < 200; ++i) {
      // Move returns false for a step in which the car did not advance.
      if (!sim.Move(sim.cars[0], 0.016f)) ++stood;
      lastX = sim.cars[0].position.x;
    }
    const TrafficCar_t& car = sim.cars[0];
    EXPECT_EQ(car.direction, c.direction) << c.state << " " << c.turn;
    EXPECT_FLOAT_EQ(car.heading, c.heading) << c.state << " " << c.turn;
    EXPECT_FALSE(car.turning);
    if (c.state == 1) {
      // It stops before its bounds touch the junction: right edge below 270.
      EXPECT_LT(lastX + 20, 271.0f);
      EXPECT_GT(stood, 150);
      sim.switches[0].state = 0;
      // Once the light turns to state 0 the very next Move advances the car.
      EXPECT_TRUE(sim.Move(sim.cars[0], 0.016f));  // goes on at once
    } else if (c.turn == 0) {
      EXPECT_NEAR(car.position.x, c.endX, 0.05f);
      EXPECT_EQ(stood, 0);
    } else {
      // Left the junction on the crossing road, 30 px from its centre line.
      EXPECT_NEAR(car.position.x, 300, 0.5f) << c.turn;
      // Turning clockwise (+1) from heading right ends heading down below the junction; turning -1
      // ends above it.
      EXPECT_EQ(car.position.y < 300, c.turn < 0);
      EXPECT_EQ(stood, 0);
    }
  }
}

TEST(TrafficSim, ATurnEndsExactlyOnTheAxisAngleFromEitherSide) {
  struct Case {
    float degrees;
    int32_t turn;
    float endHeading;
  };
  const Case cases[] = {{270, 1, 0},            {0, -1, kThreeHalfPi}, {0, 1, kHalfPi},
                        {90, 1, kPi},           {180, 1, kThreeHalfPi}, {180, -1, kHalfPi}};
  for (const Case& c : cases) {
    TrafficSim_t sim;
    sim.turnSpeed = 3;
    const bool vertical = c.degrees == 90 || c.degrees == 270;
    sim.switches.push_back(Junction(300, 300, vertical ? 1 : 0, c.turn));
    TrafficCar_t start = Car(300, 300, c.degrees);
    // Put it 30 px before the centre, against its heading.
    const float back[4][2] = {{0, 30}, {-30, 0}, {0, -30}, {30, 0}};
    start.position = {300 + back[start.direction][0], 300 + back[start.direction][1]};
    sim.cars.push_back(start);
    TrafficCar_t& car = sim.cars[0];
    ASSERT_TRUE(sim.EnterSwitch(car));
    ASSERT_TRUE(car.turning);
    TVec2 lastArcPoint = car.position;
    int steps = 0;
    // The step cap keeps the loop finite if the turn never ends.
    while (car.turning && steps < 100) {
      lastArcPoint = car.position;
      EXPECT_TRUE(sim.Move(car, 0.016f));
      ++steps;
    }
    EXPECT_FALSE(car.turning) << c.degrees;
    EXPECT_FLOAT_EQ(car.heading, c.endHeading) << c.degrees << " " << c.turn;
    // The ending step leaves the car at its last arc point.
    EXPECT_FLOAT_EQ(car.position.x, lastArcPoint.x);
    EXPECT_FLOAT_EQ(car.position.y, lastArcPoint.y);
    // pi/2 / (3 * 0.016) is about 32.7, so the heading reaches the axis on the 33rd step and is
    // set exactly to it.
    EXPECT_EQ(steps, 33) << c.degrees;  // pi/2 at 3 rad/s in 0.016 s steps
  }
}

TEST(TrafficSim, OnlyACarAheadBlocksAndATurnIntoACarIsUndone) {
  struct Case {
    float degrees;
    float ox, oy;  // the other car, relative to this one
    bool canDrive;
  };
  // Only a car 30 px in the direction of travel blocks; with y growing downwards, "ahead" for
  // heading 270 is y - 30. A car 30 px behind, or one 100 px ahead, leaves the way free.
  const Case cases[] = {
      {0, 30, 0, false},  {0, -30, 0, true},  {180, -30, 0, false}, {180, 30, 0, true},
      {270, 0, -30, false}, {270, 0, 30, true}, {90, 0, 30, false},  {90, 0, -30, true},
      {0, 100, 0, true},
  };
  for (const Case& c : cases) {
    TrafficSim_t sim;
    sim.cars.push_back(Car(400, 400, c.degrees));
    sim.cars.push_back(Car(400 + c.ox, 400 + c.oy, c.degrees));
    EXPECT_EQ(sim.CanDriveOn(sim.cars[0], sim.cars[0].direction), c.canDrive) << c.degrees << " " << c.ox << c.oy;
  }

  // A car turning right (down) into a car standing below the junction.
  TrafficSim_t sim;
  sim.switches.push_back(Junction(300, 300, 0, 1));
  sim.cars.push_back(Car(270, 300, 0));
  sim.cars.push_back(Car(280, 332, 90));
  sim.cars[1].stopped = 1;
  // MarkStartingSwitches runs first; car 0's lastSwitch is then cleared so EnterSwitch treats the
  // junction as new for it and starts the turn.
  sim.MarkStartingSwitches();
  sim.cars[0].lastSwitch = -1;
  TrafficCar_t& car = sim.cars[0];
  ASSERT_TRUE(sim.EnterSwitch(car));
  const TVec2 before = car.position;
  const float heading = car.heading;
  // The step would put the turning car into the stopped one, so Move returns false and restores
  // position and heading while the turn stays in progress.
  EXPECT_FALSE(sim.Move(car, 0.016f));
  EXPECT_FLOAT_EQ(car.position.x, before.x);
  EXPECT_FLOAT_EQ(car.position.y, before.y);
  EXPECT_FLOAT_EQ(car.heading, heading);
  EXPECT_TRUE(car.turning);
  // The stopped car never moves, not even on its junction.
  EXPECT_FALSE(sim.Move(sim.cars[1], 0.016f));
  EXPECT_FALSE(sim.cars[1].turning);
}

TEST(TrafficSim, TwoCarsOneBehindTheOtherTheRearOneStopsTheFrontOneGoesOn) {
  TrafficSim_t sim;
  sim.cars.push_back(Car(100, 300, 0));
  // Centres 41 px apart with 40 px long cars leave a 1 px gap: the rear car's right edge is at 120
  // and the front car's left edge at 121.
  sim.cars.push_back(Car(141, 300, 0));
  sim.cars[1].stopped = 1;
  int moved = 0;
  for (int i = 0; i < 50; ++i) moved += sim.Move(sim.cars[0], 0.016f);
  // The rear car never lets its bounds touch the front car's.
  EXPECT_LE(sim.cars[1].GetBounds(1).left - sim.cars[0].GetBounds(1).right, 1);
  EXPECT_GT(sim.cars[1].GetBounds(1).left - sim.cars[0].GetBounds(1).right, 0);
  EXPECT_LT(moved, 50);
  sim.cars[1].stopped = 0;
  EXPECT_TRUE(sim.Move(sim.cars[1], 0.016f));
}

TEST(TrafficSim, TheRedCarFinishesEvenAgainstTheLightABlackCarNever) {
  for (int32_t kind : {0, 1}) {
    TrafficSim_t sim;
    // State 1 blocks the car, which heads right, so the finish has to be reached without passing
    // the light.
    TrafficSwitch_t finish = Junction(300, 300, 1, 0);
    finish.finish = true;
    sim.switches.push_back(finish);
    sim.cars.push_back(Car(250, 300, 0, kind));
    // Step advances the whole simulation, including the finish check.
    for (int i = 0; i < 30; ++i) sim.Step(0.016f);
    EXPECT_EQ(sim.finishReached, kind == 0) << kind;
    EXPECT_LT(sim.cars[0].position.x, 260);  // held by the light all the same
  }
}

TEST(TrafficSim, CarsLeaveTheFieldByTheEdgesUpOnlyWhileHeadingUp) {
  struct Case {
    float x, y, degrees;
    bool removed;
  };
  // The field spans 0 to 800 by 0 to 600 with its edges inside; a car just beyond the left, right
  // or bottom edge goes whatever its heading, but one above the top goes only while heading up
  // (270).
  const Case cases[] = {{-1, 100, 0, true},  {-1, 100, 180, true}, {100, -5, 90, false}, {100, -5, 270, true},
                        {801, 100, 0, true}, {100, 601, 90, true}, {800, 600, 0, false}, {0, 0, 270, false}};
  for (const Case& c : cases) {
    TrafficSim_t sim;
    sim.cars.push_back(Car(c.x, c.y, c.degrees));
    sim.RemoveCarsOutside(800, 600);
    EXPECT_EQ(sim.cars.empty(), c.removed) << c.x << "," << c.y << " " << c.degrees;
  }
}

TEST(TrafficSim, ClicksSwitchTheFirstVisibleJunctionUnderThePoint) {
  TrafficSim_t sim;
  sim.switches.push_back(Junction(100, 100, 0, 0));
  sim.switches.back().visible = false;
  sim.switches.push_back(Junction(100, 100, 0, 0));
  sim.switches.push_back(Junction(300, 100, 1, 0));
  // The first junction is invisible, so the click falls to the second, whose state flips from 0 to
  // 1; the return value is the index hit, or -1 for none.
  EXPECT_EQ(sim.Click({100, 100}), 1);
  EXPECT_EQ(sim.switches[0].state, 0);
  EXPECT_EQ(sim.switches[1].state, 1);
  EXPECT_EQ(sim.Click({319, 119}), 2);
  EXPECT_EQ(sim.switches[2].state, 0);
  EXPECT_EQ(sim.Click({320, 100}), -1);  // right edge is outside
  // Hover finds the visible junction at (300, 100) and leaves the invisible one's hover flag
  // unset.
  EXPECT_TRUE(sim.Hover({300, 100}));
  EXPECT_FALSE(sim.switches[0].hover);
}

TEST(TrafficSim, RandomFractionsStayBelowOne) {
  // The 32-bit input is scaled into [0, 1): 0x80000000 is half the range, and the largest input
  // gives 0.99999994, the largest float below 1.
  EXPECT_EQ(RandomFraction(0), 0.0f);
  EXPECT_EQ(RandomFraction(0x80000000u), 0.5f);
  EXPECT_LT(RandomFraction(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(RandomFraction(0xFFFFFFFFu), 0.99999994f);
}

// The first honk comes 3 to 6 s in and each later one 1 to 4 s after the last; the 0.1 s slack on
// the upper bounds allows for the 0.016 s step size.
TEST(TrafficSim, HornsFirstSoundAfterThreeToSixSecondsThenEveryOneToFour) {
  for (uint32_t seed : {1u, 99u, 4242u}) {
    TMersenneTwister random;
    random.Seed(seed);
    Klaxon_t klaxon(3.0f, random);
    EXPECT_GE(klaxon.nextIn, 3.0f);
    EXPECT_LT(klaxon.nextIn, 6.0f);
    float t = 0;
    std::vector<float> honks;
    while (t < 30) {
      t += 0.016f;
      if (klaxon.Update(0.016f, random)) honks.push_back(t);
    }
    ASSERT_GE(honks.size(), 3u);
    EXPECT_GE(honks[0], 3.0f);
    EXPECT_LE(honks[0], 6.1f);
    for (size_t i = 1; i < honks.size(); ++i) {
      EXPECT_GE(honks[i] - honks[i - 1], 1.0f) << seed;
      EXPECT_LE(honks[i] - honks[i - 1], 4.1f) << seed;
    }
  }
}

}  // namespace
