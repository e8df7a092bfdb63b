#pragma once
// The location's tutorial as far as game events reach it: its steps with
// their triggers, and the rule by which a step takes an event. The step
// window that shows a fired step, its pictures, texts, timers and buttons are
// not built yet: a fired step becomes the current step (or waits behind it)
// and stays there until FinishCurrentStep. A tutorial exists for every
// location; without a "GameTutor" element it has no steps and takes nothing.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/play/gameevents.h"

class TiXmlElement;

struct TutorStep_t {
  std::string id;
  TutorTrigger_t trigger;
  bool needHasScreenTool = false;
  bool delIfFoundToolForScreen = false;
  std::string closeAfterClickOnPict;
  int32_t closeAfterCloseHotSpot = -1;
  int32_t delIfEmptyScreenNum = -1;
  int32_t lullTimeToShow = 0;  // ms; a reminder step when above 0
  bool done = false;

  void Load(const TiXmlElement& element);
};

class GameTutor_t {
 public:
  // element may be null: then the tutorial has no step window.
  GameTutor_t(const TiXmlElement* element, GameTutorListener_t* listener, const std::string& locationName);

  // Delivers one event; true when a step took it.
  bool OnGameEvent(const std::string& name, const std::string& value, int32_t number, bool screenToolAvailable,
                   bool toolInHand);
  bool OnGameEvent(const GameEvent_t& event) {
    return OnGameEvent(event.name, event.value, event.number, event.screenToolAvailable, event.toolInHand);
  }
  // True when a step not done waits for "OnAllItemsFound"; reminder steps are then finished.
  bool OnAllItemsFound();
  // Marks the shown step done and shows the next queued one.
  void FinishCurrentStep();
  void Update(float dt);

  bool HasStepWindow() const { return hasWindow_; }
  // Index of the step shown, or -1.
  int32_t GetCurrentStep() const { return current_; }
  bool IsStepShown() const { return current_ >= 0; }
  int32_t GetToolMode() const { return toolMode_; }
  float GetIdleTime() const { return idleTime_; }
  int32_t CountOpenSteps() const;
  const std::vector<TutorStep_t>& GetSteps() const { return steps_; }
  std::vector<TutorStep_t>& GetSteps() { return steps_; }
  const std::string& GetLocationName() const { return locationName_; }
  GameTutorListener_t* GetListener() const { return listener_; }

 private:
  void Fire(int32_t index);

  std::vector<TutorStep_t> steps_;
  std::deque<int32_t> queued_;
  GameTutorListener_t* listener_;
  std::string locationName_;
  int32_t current_ = -1;
  int32_t toolMode_ = 0;
  float idleTime_ = 0;
  bool hasWindow_ = false;
};
