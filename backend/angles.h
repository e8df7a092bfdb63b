#pragma once
// Angle constants in float, one definition for the effects library and the
// game, so that every turn and degree conversion rounds the same way.

inline constexpr float kPi = 3.14159265f;
inline constexpr float kDegreesToRadians = 0.017453292f;
