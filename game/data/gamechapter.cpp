/*
 * Holds the installed chapter source. GetCurrentGameChapter calls it on every query and gives 1
 * while none is installed.
 */
#include "game/data/gamechapter.h"

#include <utility>

namespace {

std::function<int32_t()>& Source() {
  static std::function<int32_t()> source;
  return source;
}

}  // namespace

void SetGameChapterSource(std::function<int32_t()> source) { Source() = std::move(source); }

int32_t GetCurrentGameChapter() { return Source() ? Source()() : 1; }
