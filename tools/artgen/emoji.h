// Pictures drawn from a colour emoji font's bitmaps (the CBDT strikes FreeType
// loads with FT_LOAD_COLOR), or painted in their style, fitted into a box,
// turned, tinted to a scene's light or filled as a silhouette.
#pragma once

#include <cstdint>
#include <string>

#include "canvas.h"

extern const char* const kEmojiFont;  // the Debian package's Noto Color Emoji

struct TEmojiStyle {
  float margin = 2;        // pixels kept clear on every side of the box
  float turnDegrees = 0;   // clockwise
  bool mirror = false;     // left and right swapped
  TColor light{1, 1, 1, 0};  // the scene's light; its alpha is how strongly it tints
  bool silhouette = false;   // every covered pixel in silhouetteColour
  TColor silhouetteColour;
  float outline = 0;       // a rim of outlineColour this wide around the shape
  TColor outlineColour;
};

// The code point's picture drawn into the canvas region (x0, y0, w, h) with
// source-over. False, with a line on stderr, when the font cannot be read or
// has no colour picture for the code point.
bool DrawEmoji(TCanvas& canvas, int x0, int y0, int w, int h, uint32_t codePoint, const std::string& font,
               const TEmojiStyle& style);
// The same for a picture painted on a transparent canvas, for a thing the
// font has no picture of: it is fitted, turned, tinted or outlined alike.
bool DrawPainted(TCanvas& canvas, int x0, int y0, int w, int h, const TCanvas& painted, const TEmojiStyle& style);
