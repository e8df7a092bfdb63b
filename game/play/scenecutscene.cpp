#include "game/play/scenecutscene.h"

#include "game/story/cutscene.h"

namespace {

// The story screens' cut-scene player as the scene sees it.
class StoryCutScene_t : public SceneCutScene_t {
 public:
  explicit StoryCutScene_t(TWindow* window) : player(window) {}
  bool Start(const std::string& name) override { return player.Load(name.c_str()) && player.Start(); }
  bool Update(float dt) override {
    player.Update(dt);
    return player.IsPlaying();
  }
  void Draw() override { player.Draw(); }
  void Stop() override { player.Stop(); }
  bool SkipToNextPoint() override { return player.SkipToNextPoint(); }
  bool ShowsLoadingBar() const override { return player.HasProgressBar(); }
  bool NeedsBackgroundShadow() const override { return player.NeedsBackShadow(); }
  bool AtLastEntry() const override { return player.IsLastEntry(); }
  float EntryTime() const override { return player.GetCurrentEntryTime(); }

 private:
  CutScene_t player;
};

SceneCutScenePlayer& Player() {
  static SceneCutScenePlayer player;
  return player;
}

}  // namespace

void SetSceneCutScenePlayer(SceneCutScenePlayer player) { Player() = std::move(player); }

std::unique_ptr<SceneCutScene_t> MakeSceneCutScene(TWindow* window, const std::string& name) {
  (void)name;
  if (Player()) return Player()(window);
  return std::make_unique<StoryCutScene_t>(window);
}
