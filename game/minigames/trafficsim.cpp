/*
 * Simulates cars on a road grid whose junctions, called switches, either let a car through or hold
 * it, and may send it into a turn. Directions are 0 up, 1 right, 2 down and 3 left. Step calls
 * Move for each car. Move drives a car straight, or along a quarter circle once EnterSwitch has
 * started a turn, and undoes any move that runs into another car. Click toggles a switch, and
 * finishReached records a red car reaching a finish switch.
 */
#include "game/minigames/trafficsim.h"

#include <cmath>

#include "core/base/mersennetwister.h"

namespace traffic {

// The direction is masked, so -1 maps like 3. Up maps to 3π/2, right to 0, down to π/2 and left to
// π.
float HeadingOf(int32_t direction) {
  switch (direction & 3) {
    case 0: return kThreeHalfPi;
    case 1: return 0;
    case 2: return kHalfPi;
    default: return kPi;
  }
}

}  // namespace traffic

namespace {

TVec2 StepOf(int32_t direction, float distance) {
  switch (direction) {
    case 0: return {0, -distance};
    case 1: return {distance, 0};
    case 2: return {0, distance};
    default: return {-distance, 0};
  }
}

// Whether other lies further along direction d than car.
bool IsAhead(const TrafficCar_t& car, const TrafficCar_t& other, int32_t d) {
  switch (d) {
    case 0: return other.position.y < car.position.y;
    case 1: return other.position.x > car.position.x;
    case 2: return other.position.y > car.position.y;
    default: return other.position.x < car.position.x;
  }
}

}  // namespace

// The factor maps the generator's full 32-bit range onto [0, 1]. The result is clamped to the
// largest float below 1.
float RandomFraction(uint32_t value) {
  // Rounding to the nearest float would give 1 for the top values.
  const float fraction = float(double(value) * 2.3283063671497593e-10);
  return fraction < 1.0f ? fraction : 0.99999994f;
}

float RandomFloat(TMersenneTwister& generator) { return RandomFraction(generator.Next()); }

// Edges are inclusive, so rectangles that only touch count as overlapping.
bool RectsOverlap(const TPixelRect& a, const TPixelRect& b) {
  return a.left <= b.right && a.top <= b.bottom && b.left <= a.right && b.top <= a.bottom;
}

void TrafficSwitch_t::Place(const TVec2& at, const TPixelRect& junctionRect, const TPixelRect& clickRect) {
  position = at;
  const int32_t x = int32_t(at.x);
  const int32_t y = int32_t(at.y);
  rect = {junctionRect.left + x, junctionRect.top + y, junctionRect.right + x, junctionRect.bottom + y};
  clickArea = {clickRect.left + x, clickRect.top + y, clickRect.right + x, clickRect.bottom + y};
}

// State 1 lets vertical traffic pass and state 0 lets horizontal traffic pass. A positive turn
// goes clockwise: left (3) becomes up (0). A negative turn goes anticlockwise.
bool TrafficSwitch_t::Route(int32_t direction, int32_t& nextDirection) const {
  const bool vertical = direction == 0 || direction == 2;
  const bool pass = vertical ? state == 1 : state == 0;
  nextDirection = turn > 0 ? (direction + 1) % 4 : turn < 0 ? (direction + 3) % 4 : direction;
  return pass;
}

// Rounds to the nearest multiple of 90 and returns whether the angle was within 0.0001 of it. For
// example, -90 gives -1, which wraps to quarter 3, which is up. 45 rounds to 90, so it heads down
// and returns false.
bool TrafficCar_t::SetAngle(float degrees) {
  float rightAngles = std::round(degrees / 90.0f);
  const bool exact = std::fabs(degrees - rightAngles * 90.0f) <= 0.0001f;
  int32_t quarter = int32_t(std::fmod(rightAngles, 4.0f));
  if (quarter < 0) quarter += 4;
  // 0 degrees heads right, 90 down, 180 left, 270 up.
  static const int32_t kDirections[4] = {1, 2, 3, 0};
  direction = kDirections[quarter];
  nextDirection = direction;
  if (quarter != 0 || !exact) heading = traffic::HeadingOf(direction);
  return exact;
}

// The width lies along the direction of travel. A 40x20 car at (100, 50) heading up gives the rect
// 90,30 to 110,70.
TPixelRect TrafficCar_t::GetBounds(int32_t d) const {
  const bool horizontal = d == 1 || d == 3;
  const float w = float(horizontal ? width : height);
  const float h = float(horizontal ? height : width);
  const int32_t left = int32_t(position.x - w * 0.5f);
  const int32_t top = int32_t(position.y - h * 0.5f);
  return {left, top, left + int32_t(w), top + int32_t(h)};
}

// The first sound is due after 3 plus a random part of period. Later ones come after 1 plus a
// random part.
Klaxon_t::Klaxon_t(float period, TMersenneTwister& generator) : period(period) {
  nextIn = period * RandomFloat(generator) + 3.0f;
}

bool Klaxon_t::Update(float dt, TMersenneTwister& generator) {
  elapsed += dt;
  if (elapsed <= nextIn) return false;
  elapsed = 0;
  nextIn = period * RandomFloat(generator) + 1.0f;
  return true;
}

// Returns false only when the switch holds the car. The first overlapping switch by index is used.
// lastSwitch keeps a car from acting again on the switch it is still crossing. A held car doesn't
// set it, so it tries again on the next move.
bool TrafficSim_t::EnterSwitch(TrafficCar_t& car) {
  if (car.turning) return false;
  const TPixelRect bounds = car.GetBounds(car.direction);
  int32_t index = -1;
  for (size_t i = 0; i < switches.size(); ++i) {
    if (RectsOverlap(switches[i].rect, bounds)) {
      index = int32_t(i);
      break;
    }
  }
  if (index < 0 || index == car.lastSwitch) return true;
  const TrafficSwitch_t& junction = switches[size_t(index)];
  // A finish counts before its light is looked at.
  if (car.IsRed() && junction.finish) finishReached = true;
  int32_t next = car.direction;
  if (!junction.Route(car.direction, next)) return false;
  car.lastSwitch = index;
  if (next == car.direction) return true;

  car.nextDirection = next;
  car.turning = true;
  const float dx = car.position.x - junction.position.x;
  const float dy = car.position.y - junction.position.y;
  // The turn radius is the car's distance from the switch point. The centre is moved by that
  // radius to the side the car turns toward: heading right and turning down puts it r below the
  // car.
  car.radius = std::sqrt(dx * dx + dy * dy);
  car.centre = car.position;
  const float r = car.radius;
  // Clockwise when the new direction is the next one round the compass.
  car.clockwise = next == (car.direction + 1) % 4;
  switch (car.direction) {
    case 1: car.centre.y += next == 2 ? r : -r; break;
    case 0: car.centre.x += next == 1 ? r : -r; break;
    case 2: car.centre.x += next == 3 ? -r : r; break;
    default: car.centre.y += next == 0 ? -r : r; break;
  }
  return true;
}

// Only an overlapping car ahead blocks driving on, so a car behind never stops the one in front.
bool TrafficSim_t::CanDriveOn(const TrafficCar_t& car, int32_t d) const {
  const TPixelRect bounds = car.GetBounds(d);
  for (const TrafficCar_t& other : cars) {
    if (&other == &car) continue;
    if (RectsOverlap(bounds, other.GetBounds(other.direction)) && IsAhead(car, other, d)) return false;
  }
  return true;
}

// When turning, any overlap blocks, ahead or not.
bool TrafficSim_t::CanTurnInto(const TrafficCar_t& car, int32_t d) const {
  const TPixelRect bounds = car.GetBounds(d);
  for (const TrafficCar_t& other : cars) {
    if (&other == &car) continue;
    if (RectsOverlap(bounds, other.GetBounds(other.direction))) return false;
  }
  return true;
}

bool TrafficSim_t::Move(TrafficCar_t& car, float dt) {
  const TVec2 savedPosition = car.position;
  const float savedHeading = car.heading;
  // A car drives straight only when it isn't turning and stopped isn't 1. If the step is blocked,
  // the car goes back to where it was and the call returns false.
  if (!car.turning && car.stopped != 1) {
    const TVec2 step = StepOf(car.direction, carSpeed * dt);
    car.position.x += step.x;
    car.position.y += step.y;
    if (!CanDriveOn(car, car.direction) || !EnterSwitch(car)) {
      car.position = savedPosition;
      return false;
    }
    return true;
  }
  EnterSwitch(car);
  if (!car.turning) return false;

  auto endTurn = [&car](float mark) {
    car.heading = mark;
    car.direction = car.nextDirection;
    car.turning = false;
    return true;
  };
  // The heading moves by turnSpeed*dt. Crossing a multiple of π/2 ends the turn, snapped to that
  // angle. For example, 1.5 plus 0.1 passes π/2, so the heading becomes π/2 and direction takes
  // nextDirection. 2π is stored as 0, and -π/2 as 3π/2.
  if (car.clockwise) {
    const float h = car.heading + turnSpeed * dt;
    for (float mark : {traffic::kHalfPi, traffic::kPi, traffic::kThreeHalfPi, traffic::kTwoPi}) {
      if (car.heading < mark && h >= mark) return endTurn(mark == traffic::kTwoPi ? 0.0f : mark);
    }
    car.heading = h;
    car.position = {car.centre.x + car.radius * std::sin(h), car.centre.y - car.radius * std::cos(h)};
  } else {
    const float h = car.heading - turnSpeed * dt;
    for (float mark : {-traffic::kHalfPi, 0.0f, traffic::kHalfPi, traffic::kPi}) {
      if (car.heading > mark && h <= mark) return endTurn(mark == -traffic::kHalfPi ? traffic::kThreeHalfPi : mark);
    }
    car.heading = h;
    car.position = {car.centre.x - car.radius * std::sin(h), car.centre.y + car.radius * std::cos(h)};
  }
  // A blocked turn step restores both the position and the heading.
  if (!CanTurnInto(car, car.nextDirection)) {
    car.position = savedPosition;
    car.heading = savedHeading;
    return false;
  }
  return true;
}

void TrafficSim_t::RemoveCarsOutside(int32_t width, int32_t height) {
  // Cars are removed past the left, right or bottom edge, but past the top only when heading up.
  std::erase_if(cars, [&](const TrafficCar_t& car) {
    return car.position.x < 0 || (car.position.y < 0 && car.direction == 0) || car.position.x > float(width) ||
           car.position.y > float(height);
  });
}

// redMoved reflects the red car's move, and blackMoved is true if any other car moved.
TrafficSim_t::StepResult TrafficSim_t::Step(float dt) {
  StepResult result;
  for (TrafficCar_t& car : cars) {
    const bool moved = Move(car, dt);
    if (car.IsRed()) {
      result.redMoved = moved;
    } else if (moved) {
      result.blackMoved = true;
    }
  }
  return result;
}

// A car that starts on a switch treats it as already passed, so it won't act on it until it leaves
// and enters another.
void TrafficSim_t::MarkStartingSwitches() {
  for (TrafficCar_t& car : cars) {
    car.lastSwitch = -1;
    const TPixelRect bounds = car.GetBounds(car.direction);
    for (size_t i = 0; i < switches.size(); ++i) {
      if (RectsOverlap(switches[i].rect, bounds)) {
        car.lastSwitch = int32_t(i);
        break;
      }
    }
  }
}

// The first visible switch under the point flips between 0 and 1, and its index is returned. Any
// other state value becomes 0. With no hit it returns -1.
int32_t TrafficSim_t::Click(const TPixelPoint& point) {
  for (size_t i = 0; i < switches.size(); ++i) {
    TrafficSwitch_t& junction = switches[i];
    if (junction.visible && junction.clickArea.Contains(point)) {
      junction.state = junction.state == 0 ? 1 : 0;
      return int32_t(i);
    }
  }
  return -1;
}

// Hidden switches keep their previous hover flag.
bool TrafficSim_t::Hover(const TPixelPoint& point) {
  bool any = false;
  for (TrafficSwitch_t& junction : switches) {
    if (!junction.visible) continue;
    junction.hover = junction.clickArea.Contains(point);
    any = any || junction.hover;
  }
  return any;
}

bool TrafficSim_t::HasRedCar() const { return FindRedCar() != nullptr; }

const TrafficCar_t* TrafficSim_t::FindRedCar() const {
  for (const TrafficCar_t& car : cars) {
    if (car.IsRed()) return &car;
  }
  return nullptr;
}
