// A clickable fill for hollow pictures: the scene's hit test takes a pixel
// whose alpha is above zero, so a ring's hole, a crescent's hollow or the gap
// under a note's beam gets an alpha the eye cannot see.
#pragma once

#include "canvas.h"

// Every pixel inside the convex hull of the picture's visible pixels that is
// itself (nearly) transparent becomes black with an alpha of 2/255.
void CoverHullFaintly(TCanvas& canvas);
