// The story's paper: the diary's desk, its open book (two pages on a leather
// cover, a photo window cut through the right page), each page on its own,
// the photos pasted into the window (made from a location's picture), and
// the keeper's letters.
#pragma once

#include <string>

#include "canvas.h"

struct TBookRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where the pages and the photo window lie in the open book's picture. The
// page pictures and the book are painted from the same layout, so a page
// laid on the book at its place matches it pixel for pixel.
struct TBookLayout {
  TBookRect left{60, 70, 450, 600};
  TBookRect right{514, 70, 450, 600};
  TBookRect window{549, 160, 380, 285};
};

// "x,y,w,h" with w and h above 0.
bool ParseBookRect(const std::string& text, TBookRect& out);

// part: "spread" (the whole open book, canvas as large as the screen),
// "left" or "right" (one page, canvas the page's size), "desk" (the wooden
// desk under the book). False for an unknown part.
bool PaintBook(TCanvas& canvas, const std::string& part, const TBookLayout& layout, uint32_t seed);

// A letter: folded cream paper; with writingFrom above 0, rows of small
// handwriting from that height down, signed at the bottom right (a letter
// whose words the picture carries); with 0 the paper stays clear for a text
// drawn over it. sketch "stairs" adds the writer's ink drawing of stairs
// going up under a roof in the letter's middle; "" none. False for an
// unknown sketch.
bool PaintLetter(TCanvas& canvas, int writingFrom, const std::string& sketch, uint32_t seed);

// A photo of the picture file `from` (PNG or JPEG): its middle cut to the
// canvas's shape, scaled down, on an old print's pale margin; "sepia" tones
// it brown like an old print, "colour" keeps its colours. False (with a
// message) when the file does not decode or the tone is unknown.
bool PaintPhoto(TCanvas& canvas, const std::string& from, const std::string& tone, uint32_t seed);
