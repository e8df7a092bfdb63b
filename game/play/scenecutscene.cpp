#include "game/play/scenecutscene.h"

#include "core/files/log.h"

namespace {
SceneCutScenePlayer& Player() {
  static SceneCutScenePlayer player;
  return player;
}
}  // namespace

void SetSceneCutScenePlayer(SceneCutScenePlayer player) { Player() = std::move(player); }

std::unique_ptr<SceneCutScene_t> MakeSceneCutScene(TWindow* window, const std::string& name) {
  if (!Player()) {
    LogPrintf("Scene: no cut-scene player installed, video '%s' not played", name.c_str());
    return nullptr;
  }
  return Player()(window);
}
