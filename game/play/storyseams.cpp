/*
 * Connects the hidden-object scene to the story screens through two seams: a hand-over object for
 * screen changes and a factory for cut-scene players. InstallStoryScreenSeams registers both and
 * has to run before the scene asks for either. StoryHandOver_t forwards each request to the story
 * functions, using the window's board name. It also records the current TShadow::TransitionSerial,
 * so the transition lines run at most once per transition however the calls are combined.
 * StoryCutScene_t wraps one CutScene_t and reports its state in the terms the scene expects.
 */
#include "game/play/storyseams.h"

#include <cstdint>

#include "game/story/cutscene.h"
#include "game/story/diaryopenparams.h"
#include "game/story/screenhandover.h"
#include "game/story/shadow.h"
#include "game/play/scenecutscene.h"
#include "game/play/scenehandover.h"
#include "game/ui/boardwidget.h"

namespace {

// Board widgets are named by their board, any other window by its own name, and a null window gets
// an empty string.
TSharedString BoardName(TWindow* window) {
  if (auto* board = dynamic_cast<TBoardWidget*>(window)) return board->GetBoardName();
  return window ? window->GetName() : TSharedString();
}

// The hidden-object screen fills a transition and opens the shadow in either
// order, sometimes both through one call: each transition opens one shadow.
class StoryHandOver_t : public SceneHandOver_t {
 public:
  void SwitchScreen(TWindow* window, const TSharedString& script, const TSharedString& popName) override {
    ::SwitchScreen(window, popName.IsEmpty() ? BoardName(window) : popName, script, TSharedString());
    // Marking the serial keeps a later RunTransitionLines from running the lines again for this
    // transition.
    opened_ = TShadow::TransitionSerial;
  }
  void ChangeWithShadow(TWindow* window, const TSharedString& script, bool runAsText,
                        const TSharedString& background) override {
    CSWithSh(BoardName(window).CStr(), script.CStr(), runAsText, background);
    // RunOnce runs the lines only when the current serial has not been marked yet.
    RunOnce(window);
  }
  void StartShadowTransition(TWindow* window, const TSharedString& script, const TSharedString& splash) override {
    ::StartShadowTransition(window, BoardName(window), script, splash);
    opened_ = TShadow::TransitionSerial;
  }
  bool StartLocationGame(TWindow* window) override {
    const bool started = ::StartLocationGame(window, BoardName(window), TSharedString());
    // Only a started game marks the serial, so after a failed start the lines can still run later.
    if (started) opened_ = TShadow::TransitionSerial;
    return started;
  }
  void SetDiaryOpenParams(const TSharedString& sheet, const TSharedString&, const TSharedString&) override {
    // The transition removes the hidden-object screen: nothing for the diary to pop.
    ::SetDiaryOpenParams(TSharedString(), TSharedString(), sheet);
    GetDiaryOpenParams().nextPageIsNextLocation = true;
  }
  void RunTransitionLines(TWindow* window) override { RunOnce(window); }

 private:
  void RunOnce(TWindow* window) {
    // opened_ starts at 0, so the first call runs unless TransitionSerial is still 0.
    if (opened_ == TShadow::TransitionSerial) return;
    // Marked before the lines run, so a call that reaches RunOnce again from within them returns
    // at once.
    opened_ = TShadow::TransitionSerial;
    ::RunTransitionLines(window);
  }
  uint32_t opened_ = 0;
};

// The story screens' cut-scene player as the scene sees it.
class StoryCutScene_t : public SceneCutScene_t {
 public:
  explicit StoryCutScene_t(TWindow* window) : scene_(window) {}
  // Start fails when loading fails, without starting.
  bool Start(const std::string& name) override { return scene_.Load(name.c_str()) && scene_.Start(); }
  bool Update(float dt) override {
    scene_.Update(dt);
    // True while the cut-scene is still playing after this step.
    return scene_.IsPlaying();
  }
  void Draw() override { scene_.Draw(); }
  void Stop() override { scene_.Stop(); }
  bool SkipToNextPoint() override { return scene_.SkipToNextPoint(); }
  bool ShowsLoadingBar() const override { return scene_.HasProgressBar(); }
  bool NeedsBackgroundShadow() const override { return scene_.NeedsBackShadow(); }
  bool AtLastEntry() const override { return scene_.IsLastEntry(); }
  float EntryTime() const override { return scene_.GetCurrentEntryTime(); }

 private:
  CutScene_t scene_;
};

}  // namespace

// Each call makes a new player bound to the window; the caller owns it.
std::unique_ptr<SceneCutScene_t> MakeStoryCutScene(TWindow* window) { return std::make_unique<StoryCutScene_t>(window); }

void InstallStoryScreenSeams() {
  // The hand-over is passed as an owned object, while the player is registered as a factory, so
  // players are made on demand per window.
  SetSceneHandOver(std::make_unique<StoryHandOver_t>());
  SetSceneCutScenePlayer(&MakeStoryCutScene);
}
