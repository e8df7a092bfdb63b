/*
 * Builds the tutor that a mini-game window uses. CreateMiniGameTutor asks the installed factory
 * first and falls back to an adapter that forwards each call to a GameTutor_t. The factory lives
 * in a function-local static, so SetMiniGameTutorFactory replaces it for every later window. An
 * empty factory and a factory that returns null both lead to the adapter.
 */
#include "game/minigames/minigamehooks.h"

#include "core/files/log.h"
#include "game/play/gametutor.h"

namespace {

// The location tutorial serving a mini-game window.
class LocationTutorForMiniGame_t : public MiniGameTutor_t {
 public:
  LocationTutorForMiniGame_t(TWindow* window, MiniGameTutorListener_t* listener, const TiXmlElement* element,
                             const TSharedString& name)
      : tutor_(window, element, listener, name.CStr()) {}

  void Update(float seconds) override { tutor_.Update(seconds); }
  void Draw() override { tutor_.Draw(); }
  bool OnMouseDown(const TPixelPoint& point) override { return tutor_.OnMouseDown(point); }
  bool OnMouseUp(const TPixelPoint& point) override { return tutor_.OnMouseUp(point); }
  bool OnMouseMove(const TPixelPoint& point) override { return tutor_.OnMouseMove(point); }
  bool OnKeyDown(uint8_t key) override { return tutor_.OnKeyDown(key); }
  bool IsWindowShown() const override { return tutor_.IsWindowShown(); }
  bool CloseWindow() override { return tutor_.CloseWindow(); }
  void FinishCurrentStep() override { tutor_.FinishCurrentStep(); }
  void SaveProgress() override { tutor_.SaveProgress(); }
  bool OnGameEvent(const GameEvent_t& event) override { return tutor_.OnGameEvent(event); }
  // Asking finishes the reminder steps, as the win test of the tutorial does.
  bool IsStepWaitingFor(const TSharedString& name) const override {
    // True only for the all-items-found event name. Because && stops at a false left side,
    // OnAllItemsFound runs on the tutorial only when the name matches.
    return std::string(name.CStr()) == gameevent::kAllItemsFound && tutor_.OnAllItemsFound();
  }

 private:
  // Mutable because IsStepWaitingFor is const yet calls OnAllItemsFound on the tutorial.
  mutable GameTutor_t tutor_;
};

TMiniGameTutorFactory& TutorFactory() {
  static TMiniGameTutorFactory factory;
  return factory;
}

}  // namespace

void SetMiniGameTutorFactory(TMiniGameTutorFactory factory) { TutorFactory() = std::move(factory); }

std::unique_ptr<MiniGameTutor_t> CreateMiniGameTutor(TWindow* window, MiniGameTutorListener_t* listener,
                                                     const TiXmlElement* element, const TSharedString& name) {
  std::unique_ptr<MiniGameTutor_t> tutor;
  if (TutorFactory()) tutor = TutorFactory()(window, listener, element, name);
  if (!tutor) tutor = std::make_unique<LocationTutorForMiniGame_t>(window, listener, element, name);
  return tutor;
}

