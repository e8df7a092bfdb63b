/*
 * Builds the scene's cut-scene through the player set by SetSceneCutScenePlayer, or through the
 * story screens' player when none is set; the name is unused.
 */
#include "game/play/scenecutscene.h"

#include "game/play/storyseams.h"

namespace {

SceneCutScenePlayer& Player() {
  static SceneCutScenePlayer player;
  return player;
}

}  // namespace

void SetSceneCutScenePlayer(SceneCutScenePlayer player) { Player() = std::move(player); }

std::unique_ptr<SceneCutScene_t> MakeSceneCutScene(TWindow* window, const std::string& name) {
  (void)name;
  if (Player()) return Player()(window);
  return MakeStoryCutScene(window);
}
