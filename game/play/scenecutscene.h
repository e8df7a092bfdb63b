#pragma once
// The video of a found item as the scene sees it: the story screens'
// cut-scene player, or what a test installs in its place.

#include <functional>
#include <memory>
#include <string>

class TWindow;

class SceneCutScene_t {
 public:
  virtual ~SceneCutScene_t() = default;
  // False when nothing could be started.
  virtual bool Start(const std::string& name) = 0;
  // False once the cut-scene has ended.
  virtual bool Update(float dt) = 0;
  virtual void Draw() = 0;
  virtual void Stop() = 0;
  virtual bool SkipToNextPoint() = 0;
  virtual bool ShowsLoadingBar() const = 0;
  virtual bool NeedsBackgroundShadow() const = 0;
  virtual bool AtLastEntry() const = 0;
  virtual float EntryTime() const = 0;
};

using SceneCutScenePlayer = std::function<std::unique_ptr<SceneCutScene_t>(TWindow* window)>;
void SetSceneCutScenePlayer(SceneCutScenePlayer player);
// A player for the window: the installed one, else the story screens' player.
std::unique_ptr<SceneCutScene_t> MakeSceneCutScene(TWindow* window, const std::string& name);
