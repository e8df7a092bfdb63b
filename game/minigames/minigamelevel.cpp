/*
 * Picks level 1 or 2 for a mini-game from a script's selection, or else from the progress level
 * id.
 */
#include "game/minigames/minigamelevel.h"

#include <cstring>

int32_t SelectedMiniGameLevel = 0;
int32_t CurrentMiniGameLevel = 1;

int32_t ChooseMiniGameLevel(int32_t selected, int32_t levelId, const TSharedString& windowName) {
  if (selected == 1 || selected == 2) return selected;
  if (selected > 2) return 1;
  // Example: levelId 13 gives 1 for "MG08Window" (13 <= 15) and 2 for any other window (13 > 11).
  int32_t lastLevelOne = std::strcmp(windowName.CStr(), "MG08Window") == 0 ? 15 : 11;
  return levelId <= lastLevelOne ? 1 : 2;
}

int32_t TakeMiniGameLevel(const TSharedString& windowName, int32_t levelId) {
  CurrentMiniGameLevel = ChooseMiniGameLevel(SelectedMiniGameLevel, levelId, windowName);
  SelectedMiniGameLevel = 0;
  return CurrentMiniGameLevel;
}
