// Things the colour emoji font has no picture of, painted in its style (a
// dark rim, flat colours lit from above, a highlight) on a transparent
// canvas, for the emoji kind to fit, turn and tint as it does a font's
// picture (emoji --painted NAME).
#pragma once

#include <string>

#include "canvas.h"

// The thing's picture on a canvas of its own size; false for an unknown
// name. Names: watering_can (side on, its spout to the right).
bool PaintThing(const std::string& name, TCanvas& out);
