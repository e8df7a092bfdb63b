// The mini-games' boards: a frame whose whole face takes clicks yet shows
// what lies under it, a game's face with the trays, slots, sockets and pads
// a player puts things on, and a mosaic cut from one painted picture.
#pragma once

#include <map>
#include <string>

#include "canvas.h"

// Paints the kind "frame", "board" or "mosaic" into the canvas. Returns -1
// for another kind, 0 when painted, else an exit code after a message on
// stderr. Sets opaque when the picture has no transparent pixel.
int PaintBoardKind(const std::string& kind, TCanvas& canvas, std::map<std::string, std::string>& opt, bool& opaque);
