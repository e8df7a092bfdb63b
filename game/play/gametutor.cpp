#include "game/play/gametutor.h"

#include <tinyxml.h>

#include "game/data/xmldocs.h"

void TutorStep_t::Load(const TiXmlElement& element) {
  id = ReadTextAttr(&element, "id").CStr();
  trigger.Load(element);
  int32_t flag = 0;
  needHasScreenTool = ReadIntAttr(&element, "NeedHasScreenTool", flag) && flag != 0;
  flag = 0;
  delIfFoundToolForScreen = ReadIntAttr(&element, gameevent::kDelIfFoundToolForScreen, flag) && flag != 0;
  closeAfterClickOnPict = ReadTextAttr(&element, gameevent::kCloseAfterClickOnPict).CStr();
  ReadIntAttr(&element, gameevent::kCloseAfterCloseHotSpot, closeAfterCloseHotSpot);
  ReadIntAttr(&element, gameevent::kDelIfEmptyScreenNum, delIfEmptyScreenNum);
  ReadIntAttr(&element, "lullTimeToShow", lullTimeToShow);
}

GameTutor_t::GameTutor_t(const TiXmlElement* element, GameTutorListener_t* listener, const std::string& locationName)
    : listener_(listener), locationName_(locationName) {
  if (!element) return;
  hasWindow_ = true;
  for (const TiXmlElement* item = element->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
    steps_.emplace_back();
    steps_.back().Load(*item);
  }
}

int32_t GameTutor_t::CountOpenSteps() const {
  int32_t open = 0;
  for (const TutorStep_t& step : steps_) open += step.done ? 0 : 1;
  return open;
}

bool GameTutor_t::OnGameEvent(const std::string& name, const std::string& value, int32_t number,
                              bool screenToolAvailable, bool toolInHand) {
  if (!hasWindow_) return false;
  toolMode_ = ToolModeOf(screenToolAvailable, toolInHand);
  idleTime_ = 0;
  if (value.empty() && number == gameevent::kNoNumber) return false;
  const GameEvent_t event{name, value, number, screenToolAvailable, toolInHand};
  for (size_t i = 0; i < steps_.size(); ++i) {
    TutorStep_t& step = steps_[i];
    if (step.done || !step.trigger.Matches(event)) continue;
    if (step.needHasScreenTool && toolMode_ != 1) continue;
    if (step.delIfFoundToolForScreen && toolMode_ != 0) {
      step.done = true;
      step.trigger.name.clear();
      continue;
    }
    step.trigger.firedName = step.trigger.name;
    Fire(static_cast<int32_t>(i));
    if (name == gameevent::kLevelEnd) {
      step.trigger.name.clear();
      Update(0);
    }
    return true;
  }
  if (name == gameevent::kKeyItemWindowClosed) FinishCurrentStep();
  return name == gameevent::kClickOnPict && CountOpenSteps() == 1;
}

bool GameTutor_t::OnAllItemsFound() {
  bool waits = false;
  for (const TutorStep_t& step : steps_) {
    if (!step.done &&
        (step.trigger.name == gameevent::kAllItemsFound || step.trigger.firedName == gameevent::kAllItemsFound))
      waits = true;
  }
  if (!waits) return false;
  for (TutorStep_t& step : steps_) {
    if (step.lullTimeToShow > 0) step.done = true;
  }
  return true;
}

void GameTutor_t::Fire(int32_t index) {
  if (current_ < 0) {
    current_ = index;
  } else if (current_ != index) {
    queued_.push_back(index);
  }
}

void GameTutor_t::FinishCurrentStep() {
  if (current_ < 0) return;
  steps_[static_cast<size_t>(current_)].done = true;
  current_ = -1;
  while (!queued_.empty() && current_ < 0) {
    const int32_t next = queued_.front();
    queued_.pop_front();
    if (!steps_[static_cast<size_t>(next)].done) current_ = next;
  }
}

void GameTutor_t::Update(float dt) { idleTime_ += dt; }
