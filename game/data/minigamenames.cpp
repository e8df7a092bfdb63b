/*
 * Recognises mini-game window names by exact, case-sensitive comparison against a fixed list of
 * ten names, one strcmp per entry.
 */
#include "game/data/minigamenames.h"

#include <cstring>
#include <iterator>

namespace {

// Kept in step with the window types registered at start-up.
const char* const kMiniGameWindowNames[] = {"MG01Window", "MG02Window", "MG06Window",  "MG09Window",
                                            "MG10Window", "MG11Window", "Sudoku",      "Shooter",
                                            "SimonEngine", "ClothesMatch"};

}  // namespace

bool IsMiniGameWindowName(const TSharedString& name) {
  for (const char* known : kMiniGameWindowNames)
    if (std::strcmp(known, name.CStr()) == 0) return true;
  return false;
}
