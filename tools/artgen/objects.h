// Painted things a scene's hidden items stand on or hang from (shelves,
// posts, pegs, stone ledges, contact shadows), the close-ups' insides, and
// single objects on a transparent ground (a plank, a door, a chest).
#pragma once

#include <cstdint>
#include <string>

#include "canvas.h"

// Wooden boards along an axis: a box of length x thick centred on (cx, cy),
// turned clockwise by degrees, split into `boards` strips along its length,
// with grain, dark seams and rim, a lit upper edge and nails at the ends.
void PaintBoards(TCanvas& canvas, float cx, float cy, float length, float thick, float degrees, const TColor& wood,
                 int boards, uint32_t seed, bool nails);

// Fixtures painted into a scene: entries "kind:x,y,w[,h]" separated by spaces;
// kinds shelf (a plank whose top is at y, on two brackets), post and beam
// (upright and lying wood), peg (a nail at x,y with a ring to hang a thing
// from), stone (a block of grey stones), shadow (a soft contact shadow
// under a thing standing at y) and tower (a lighthouse's striped foot with a
// stone arch for its door). False, with a line on stderr, for a bad entry.
bool PaintFixtures(TCanvas& canvas, const std::string& list, uint32_t seed);

// The insides the attic's close-ups show: "chest" (the open chest seen
// from above, a cloth on its floor) and "eaves" (the shadowed wall and floor
// boards of the corner under the roof). False for another name.
bool PaintInside(TCanvas& canvas, const std::string& name, uint32_t seed);

// One object fitted to the canvas on a transparent ground: plank, gap,
// bridge, door, door_open, door_glow, chest, chest_open, corner, lamp_lit
// (the lighthouse's lamp shining), frame (a board square round a round
// window). False for another name.
bool PaintObject(TCanvas& canvas, const std::string& name, uint32_t seed);
