#pragma once
// The traffic junction game's rules without pictures or sounds: junctions
// with a light that lets either the vertical or the horizontal flow through,
// cars that drive straight, wait at a stopping light, turn on a quarter
// circle where a junction turns them and never drive into another car.
// Car sizes are given as numbers, so tests need no textures.

#include <cstdint>
#include <vector>

#include "core/base/rect.h"
#include "core/base/vec.h"

class TMersenneTwister;

// Directions: 0 up (-y), 1 right (+x), 2 down (+y), 3 left (-x).
// Headings in radians: right 0, down pi/2, left pi, up 3pi/2.
namespace traffic {
constexpr float kHalfPi = 1.5707963f;
constexpr float kPi = 3.1415925f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr float kTwoPi = 6.283185f;
float HeadingOf(int32_t direction);
}  // namespace traffic

// [0, 1) from a 32-bit value; computed in double so the largest value still
// stays below 1.
float RandomFraction(uint32_t value);
// RandomFraction of the generator's next value.
float RandomFloat(TMersenneTwister& generator);

// Edges touching count as overlapping.
bool RectsOverlap(const TPixelRect& a, const TPixelRect& b);

struct TrafficSwitch_t {
  int32_t state = 0;  // 1 lets vertical traffic pass, 0 horizontal
  TVec2 position;
  int32_t turn = 0;  // -1, 0, +1
  TPixelRect rect;
  TPixelRect clickArea;
  bool visible = true;
  bool finish = false;
  int32_t finalState = 2;  // 2: none
  bool hover = false;

  // Moves the shared junction and click rectangles to the position.
  void Place(const TVec2& at, const TPixelRect& junctionRect, const TPixelRect& clickRect);
  // Whether a car coming in `direction` may pass, and where it leaves.
  bool Route(int32_t direction, int32_t& nextDirection) const;
};

struct TrafficCar_t {
  int32_t kind = 1;  // 0 red, 1 black
  bool turning = false;
  bool clockwise = false;
  TVec2 position;  // the centre of the picture
  float heading = 0;
  float alpha = 1;
  int32_t direction = 1;
  int32_t nextDirection = 1;
  int32_t stopped = 0;  // 1: stands still for the whole game
  int32_t lastSwitch = -1;
  float radius = 0;
  TVec2 centre;
  // The picture's size when the car points right.
  int32_t width = 0;
  int32_t height = 0;

  bool IsRed() const { return kind == 0; }
  // Sets direction and heading from degrees; anything but a right angle is
  // snapped to the nearest one (false then).
  bool SetAngle(float degrees);
  TPixelRect GetBounds(int32_t d) const;
};

// A horn that sounds now and then while the black cars stand.
struct Klaxon_t {
  float period = 3.0f;
  float nextIn = 0;
  float elapsed = 0;

  Klaxon_t(float period, TMersenneTwister& generator);
  // True when it honks in this step.
  bool Update(float dt, TMersenneTwister& generator);
};

class TrafficSim_t {
 public:
  struct StepResult {
    bool redMoved = false;  // the last red car in the list
    bool blackMoved = false;
  };

  // One simulation step of a car; true when it moved.
  bool Move(TrafficCar_t& car, float dt);
  // Offers the car's place to the junctions; false when a light stops it.
  bool EnterSwitch(TrafficCar_t& car);
  bool CanDriveOn(const TrafficCar_t& car, int32_t d) const;
  bool CanTurnInto(const TrafficCar_t& car, int32_t d) const;
  // Deletes the cars that left a field of this size.
  void RemoveCarsOutside(int32_t width, int32_t height);
  // Every car in list order.
  StepResult Step(float dt);
  // Each car's last junction becomes the first it stands on.
  void MarkStartingSwitches();
  // The first visible junction whose click area holds the point switches;
  // its index, or -1.
  int32_t Click(const TPixelPoint& point);
  // The hovered flag of every visible junction; true when one is hovered.
  bool Hover(const TPixelPoint& point);
  bool HasRedCar() const;
  const TrafficCar_t* FindRedCar() const;

  float carSpeed = 80;   // pixels per second
  float turnSpeed = 3;   // radians per second
  bool finishReached = false;
  std::vector<TrafficSwitch_t> switches;
  std::vector<TrafficCar_t> cars;
};
