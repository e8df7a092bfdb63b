#pragma once
// The current chapter of the player's progress, as the shared widgets read
// it. The saved progress installs the source; without one it is chapter 1.

#include <cstdint>
#include <functional>

void SetGameChapterSource(std::function<int32_t()> source);
int32_t GetCurrentGameChapter();
