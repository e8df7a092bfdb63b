#pragma once
// The tutorial of one location or mini-game: steps read from the "GameTutor"
// element, shown one at a time in the step panel, chained by "afterItem",
// fired by game events, shown by themselves after a lull (reminders), ended
// by a button, a timer, a later event or a step they depend on. How far the
// player got is kept in the location's record. Without a "GameTutor" element
// the tutorial has no panel and no steps and takes nothing. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/rect.h"
#include "game/play/gameevents.h"
#include "game/play/tutorial/tutorstep.h"
#include "game/play/tutorial/tutorwindow.h"
#include "game/sound/gamesound.h"

class PictSmall_t;
class TWindow;
class TiXmlElement;

class GameTutor_t {
 public:
  // element may be null. The panel comes from main.xml's "gamepanel"; the
  // parent window (null for the main game) owns the panel's buttons.
  GameTutor_t(TWindow* parent, const TiXmlElement* element, GameTutorListener_t* listener,
              const std::string& locationName);
  // The same with the panel element given (tests; null: a bare panel).
  GameTutor_t(TWindow* parent, const TiXmlElement* element, GameTutorListener_t* listener,
              const std::string& locationName, const TiXmlElement* panel);
  ~GameTutor_t();
  GameTutor_t(const GameTutor_t&) = delete;
  GameTutor_t& operator=(const GameTutor_t&) = delete;

  // Delivers one event; true when a step took it.
  bool OnGameEvent(const std::string& name, const std::string& value, int32_t number, bool screenToolAvailable,
                   bool toolInHand);
  bool OnGameEvent(const GameEvent_t& event) {
    return OnGameEvent(event.name, event.value, event.number, event.screenToolAvailable, event.toolInHand);
  }
  // True when a step not done waits for "OnAllItemsFound"; reminder steps are then finished.
  bool OnAllItemsFound();

  void Update(float dt);
  void Draw();
  bool OnMouseDown(const TPixelPoint& point);
  bool OnMouseMove(const TPixelPoint& point);
  bool OnMouseUp(const TPixelPoint& point);
  // Enter or Escape on the shown panel presses its button as a click would
  // (TutorWindow_t::KeyButton); false when the panel takes no such key.
  bool OnKeyDown(uint8_t key);
  void SetButtonsTarget(TWindow* window);

  // A panel exists and it is not hidden.
  bool IsWindowShown() const;
  // Hides the panel from outside; true when a following step exists.
  bool CloseWindow();
  // The step in the panel is done (or restarts when it cannot finish); the panel hides.
  void EndCurrentStep();
  // Ends the step in the panel and finishes the rest of its chain and its dependants.
  void FinishCurrentStep();
  void OnPictureClicked(const std::string& name);
  void OnHotSpotClosed(int32_t screen);
  void DropStepsOfEmptyScreen(int32_t screen);
  // False when a step that waits for that item is not done and not the one fully shown.
  bool IsItemAllowed(const std::string& name) const;
  // The control the step in the panel teaches; 0 when none.
  int32_t GetInteractKind() const;
  // Writes the tutorial mark into the location's record.
  void SaveProgress();

  // The chain: the next step after step i (and, asked for, a step that
  // depends on it); -1 when none.
  int32_t FindNextStep(int32_t index, bool withDependants) const;
  bool ShowStep(int32_t index, bool playSound);
  bool ShowNextStep(int32_t index);
  void MarkStepDone(int32_t index);

  bool HasStepWindow() const { return window_ != nullptr; }
  const TutorWindow_t* GetWindow() const { return window_.get(); }
  // Index of the step in the panel, or -1.
  int32_t GetCurrentStep() const { return window_ ? window_->GetStepIndex() : -1; }
  bool IsStepShown() const { return GetCurrentStep() >= 0; }
  int32_t GetToolMode() const { return toolMode_; }
  float GetIdleTime() const { return idleTime_; }
  int32_t CountOpenSteps() const;
  const std::vector<TutorStep_t>& GetSteps() const { return steps_; }
  std::vector<TutorStep_t>& GetSteps() { return steps_; }
  const std::string& GetLocationName() const { return locationName_; }
  GameTutorListener_t* GetListener() const { return listener_; }
  const GameSound_t& GetStepSound() const { return stepSound_; }

 private:
  void Build(TWindow* parent, const TiXmlElement* element, const TiXmlElement* panel);
  void Restore();
  void FinishBefore(int32_t index);
  void Fire(int32_t index);
  // What a press of the panel's button does.
  void Press(TutorWindow_t::Button button);
  // Hides the panel and tells the listener when its step asks for it.
  void HidePanel(bool keepShadow);
  void NotifyIfAsked(int32_t index);
  void DropStepSound();
  bool ValidIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < steps_.size(); }
  TutorStep_t* StepAt(int32_t index) { return ValidIndex(index) ? &steps_[static_cast<size_t>(index)] : nullptr; }

  GameTutorListener_t* listener_;
  std::vector<TutorStep_t> steps_;
  std::unique_ptr<TutorWindow_t> window_;
  float idleTime_ = 0;
  int32_t toolMode_ = 0;
  std::unique_ptr<PictSmall_t, TutorPictDeleter_t> mainCharacter_;
  GameSound_t stepSound_;
  bool stepSoundStarted_ = false;
  std::string locationName_;
  float showDelay_ = 0;
  float showTimer_ = 0;
};
