// A clickable fill for the things a player looks for: the scene's hit test
// takes a pixel whose alpha is above zero, so the see-through pixels within a
// thing's outline (a ring's hole, a crescent's hollow, a hook's curve, the
// gap under a note's beam) get an alpha the eye cannot see.
#pragma once

#include "canvas.h"

// Every pixel inside the convex hull of the picture's visible pixels that is
// itself (nearly) transparent becomes black with an alpha of 2/255.
void CoverHullFaintly(TCanvas& canvas);
