/*
 * Runs a location's tutorial: a list of steps read from XML, shown one at a time in a panel
 * window. Game events fire matching steps through OnGameEvent and Fire. Steps chain to one another
 * through afterItem and dependOnId, and FindNextStep, ShowStep, FinishBefore and MarkStepDone walk
 * those links. Update, called each frame, ticks the shown or first free step, moves along the
 * chain and brings up reminder steps after idle time. SaveProgress and Restore keep how far the
 * run got in the location's progress record; without an element no window is made and most calls
 * return at once.
 */
#include "game/play/gametutor.h"

#include <tinyxml.h>

#include <deque>

#include "core/files/log.h"
#include "core/sound/sound.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/xmldocs.h"
#include "game/pictures/pictsmall.h"
#include "game/ui/animbutton.h"

namespace {

// The sound group given to every step sound.
constexpr int32_t kStepSoundGroup = 1002;

const TiXmlElement* MainXmlPanel() {
  const TiXmlElement* root = GetMainXml().RootElement();
  return root ? root->FirstChildElement("gamepanel") : nullptr;
}

}  // namespace

GameTutor_t::GameTutor_t(TWindow* parent, const TiXmlElement* element, GameTutorListener_t* listener,
                         const std::string& locationName)
    : listener_(listener), locationName_(locationName) {
  // The main XML's gamepanel element styles the panel only when there is a step element.
  Build(parent, element, element ? MainXmlPanel() : nullptr);
}

GameTutor_t::GameTutor_t(TWindow* parent, const TiXmlElement* element, GameTutorListener_t* listener,
                         const std::string& locationName, const TiXmlElement* panel)
    : listener_(listener), locationName_(locationName) {
  Build(parent, element, panel);
}

GameTutor_t::~GameTutor_t() { DropStepSound(); }

void GameTutor_t::Build(TWindow* parent, const TiXmlElement* element, const TiXmlElement* panel) {
  if (!element) return;
  window_ = std::make_unique<TutorWindow_t>(panel, parent);
  float delayBeforeShowPicts = 0;
  ReadFloatAttr(element, "delayBeforeShowPicts", delayBeforeShowPicts);
  if (const TiXmlElement* character = element->FirstChildElement("imgMainCharacter"))
    mainCharacter_.reset(PictSmall_t::CreateFromXml(*character, true));
  // Steps keep document order; a step's index is its position here, which the saved marks refer
  // to.
  for (const TiXmlElement* item = element->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
    steps_.emplace_back();
    steps_.back().Load(*item, delayBeforeShowPicts, true);
  }
  Restore();
}

void GameTutor_t::Restore() {
  const LocInfo_t& record = GetGameProgress().GetLocInfo(TSharedString(locationName_.c_str()));
  const int32_t count = static_cast<int32_t>(steps_.size());
  const int32_t mark = record.tutorialMark;
  // A mark outside the step list restores nothing. Otherwise every step up to and including the
  // mark is marked done when it can finish or carries delIfFoundToolForScreen; with mark 2, steps
  // 0 to 2 qualify.
  if (mark >= 0 && mark < count) {
    for (int32_t i = 0; i <= mark; ++i) {
      TutorStep_t& step = steps_[static_cast<size_t>(i)];
      if (step.canFinish || step.delIfFoundToolForScreen) step.done = true;
    }
  }
  // Reminder steps up to the reminder mark are closed as well.
  if (record.reminderMark >= 0) {
    for (int32_t i = 0; i <= record.reminderMark && i < count; ++i) {
      TutorStep_t& step = steps_[static_cast<size_t>(i)];
      if (step.HasReminder()) step.done = true;
    }
  }
  // A fresh location whose first step waits for no event shows that step at once, but its sound
  // waits for Update to play it.
  if (mark == -1 && !steps_.empty() && steps_.front().trigger.name.empty()) ShowStep(0, false);
}

int32_t GameTutor_t::CountOpenSteps() const {
  int32_t open = 0;
  for (const TutorStep_t& step : steps_) open += step.done ? 0 : 1;
  return open;
}

// --- events ---

bool GameTutor_t::OnGameEvent(const std::string& name, const std::string& value, int32_t number,
                              bool screenToolAvailable, bool toolInHand) {
  if (!window_) return false;
  // The tool mode and the idle clock change for every event; an event with neither a value nor a
  // number then matches no step.
  toolMode_ = ToolModeOf(screenToolAvailable, toolInHand);
  idleTime_ = 0;
  if (value.empty() && number == gameevent::kNoNumber) return false;
  const GameEvent_t event{name, value, number, screenToolAvailable, toolInHand};
  // The first open step in list order that matches takes the event.
  for (size_t i = 0; i < steps_.size(); ++i) {
    TutorStep_t& step = steps_[i];
    if (step.done || !step.trigger.Matches(event)) continue;
    // needHasScreenTool requires a tool offered by the pane and none in hand (mode 1).
    if (step.needHasScreenTool && toolMode_ != 1) continue;
    // Such a step is dropped once a tool is available or in hand. Clearing its name keeps it from
    // matching again, and the scan goes on to later steps.
    if (step.delIfFoundToolForScreen && toolMode_ != 0) {
      step.done = true;
      step.trigger.name.clear();
      continue;
    }
    Fire(static_cast<int32_t>(i));
    // A level-end step loses its trigger so it cannot fire twice, and Update(0) acts on it within
    // the same call.
    if (name == gameevent::kLevelEnd) {
      steps_[i].trigger.name.clear();
      Update(0);
    }
    return true;
  }
  // When no step takes it, a closed key-item window still ends the shown step.
  if (name == gameevent::kKeyItemWindowClosed) EndCurrentStep();
  // True for a picture click when only one open step is left.
  return name == gameevent::kClickOnPict && CountOpenSteps() == 1;
}

bool GameTutor_t::OnAllItemsFound() {
  bool waits = false;
  for (const TutorStep_t& step : steps_) {
    // firedName keeps the trigger after ShowStep or Fire has cleared name, so a step already fired
    // still counts.
    if (!step.done &&
        (step.trigger.name == gameevent::kAllItemsFound || step.trigger.firedName == gameevent::kAllItemsFound))
      waits = true;
  }
  if (!waits) return false;
  // Then every reminder step is closed.
  for (size_t i = 0; i < steps_.size(); ++i)
    if (steps_[i].HasReminder()) MarkStepDone(static_cast<int32_t>(i));
  return true;
}

void GameTutor_t::Fire(int32_t index) {
  // When the panel refuses the step, the step is queued behind the one the panel shows instead.
  if (ShowStep(index, true)) return;
  TutorStep_t& step = steps_[static_cast<size_t>(index)];
  step.trigger.firedName = step.trigger.name;
  // A finishing step must not match again while it waits.
  if (step.canFinish) step.trigger.name.clear();
  FinishBefore(index);
  const int32_t current = window_->GetStepIndex();
  TutorStep_t* shown = StepAt(current);
  // It comes right after the step in the panel.
  step.afterItem = shown ? shown->id : std::string();
  if (!shown) return;
  HidePanel(false);
  window_->Update(0);
  // A finishing step in the panel gets its full time again. Any other step moves on now:
  // ShowNextStep finds the queued step through afterItem, which is then cleared.
  if (shown->canFinish) {
    shown->timer = shown->time;
    shown->done = false;
  } else {
    ShowNextStep(current);
    shown->timer = 0;
    step.afterItem.clear();
  }
}

// --- the chain ---

int32_t GameTutor_t::FindNextStep(int32_t index, bool withDependants) const {
  if (!ValidIndex(index)) return -1;
  const TutorStep_t& from = steps_[static_cast<size_t>(index)];
  // An empty id names no step: nothing follows it or depends on it.
  if (from.id.empty()) return -1;
  for (size_t i = 0; i < steps_.size(); ++i) {
    const TutorStep_t& s = steps_[i];
    if (!s.done && s.afterItem == from.id) {
      // Test steps follow only when their screen number equals that of the step they follow and
      // the tool mode fits: a found-tool test needs mode 1, a not-found test needs mode 0.
      const bool testsFound = s.trigger.name == gameevent::kTestFoundToolForScreen;
      const bool testsNotFound = s.trigger.name == gameevent::kTestNotFoundToolForScreen;
      if (!testsFound && !testsNotFound) return static_cast<int32_t>(i);
      if (s.trigger.number == from.trigger.number &&
          ((toolMode_ == 1 && testsFound) || (toolMode_ == 0 && testsNotFound)))
        return static_cast<int32_t>(i);
    }
    // With withDependants, a step depending on the id counts even when done; the first hit of
    // either kind in list order wins.
    if (withDependants && s.dependOnId == from.id) return static_cast<int32_t>(i);
  }
  return -1;
}

void GameTutor_t::MarkStepDone(int32_t index) {
  TutorStep_t* step = StepAt(index);
  if (!step || step->done) return;
  step->done = true;
  // The linked step is closed directly and its own setFinishItem is not followed; an already done
  // step links nothing.
  if (step->setFinishItem.empty()) return;
  for (TutorStep_t& other : steps_) {
    if (other.id == step->setFinishItem) {
      other.done = true;
      break;
    }
  }
}

bool GameTutor_t::ShowStep(int32_t index, bool playSound) {
  if (!window_ || !ValidIndex(index)) return false;
  const int32_t next = FindNextStep(index, false);
  TutorStep_t& step = steps_[static_cast<size_t>(index)];
  // The panel may refuse; it is told whether a different step follows.
  if (!window_->Show(step.text, index, next >= 0 && next != index)) return false;
  LogPrintf("tutor: %s: step %d '%s' shown", locationName_.c_str(), index, step.id.c_str());
  // A finishing step leaves the chain and stops matching, and other open steps with the same id
  // are closed with it.
  if (step.canFinish) {
    step.afterItem.clear();
    if (step.trigger.firedName.empty()) step.trigger.firedName = step.trigger.name;
    step.trigger.name.clear();
    for (size_t j = 0; j < steps_.size() && !step.id.empty(); ++j) {
      TutorStep_t& twin = steps_[j];
      if (static_cast<int32_t>(j) == index || twin.done || twin.id != step.id) continue;
      twin.trigger.name.clear();
      MarkStepDone(static_cast<int32_t>(j));
    }
  }
  if (listener_ && !step.callListenerEvent.empty()) listener_->OnTutorEvent(step.callListenerEvent);
  // Restarting the show delay holds back Update, including a sound not played here.
  showDelay_ = step.delayBeforeShow;
  showTimer_ = 0;
  if (!step.sound.empty()) {
    stepSound_.Stop();
    stepSound_.SetSound(TSound::Get(TSharedString(step.sound.c_str()), true, kStepSoundGroup));
    // Without playSound, the sound waits for Update to start it after the delay.
    stepSoundStarted_ = playSound;
    if (playSound) stepSound_.Play(false);
  }
  // Earlier steps are cleared only after the step is on screen.
  FinishBefore(index);
  return true;
}

void GameTutor_t::FinishBefore(int32_t index) {
  const std::string& id = steps_[static_cast<size_t>(index)].id;
  const int32_t inPanel = window_ ? window_->GetStepIndex() : -1;
  for (int32_t j = 0; j < static_cast<int32_t>(steps_.size()); ++j) {
    const TutorStep_t& s = steps_[static_cast<size_t>(j)];
    const bool dependant = !id.empty() && s.dependOnId == id;
    if (j < index) {
      // Before the step, steps with no trigger that are neither reminders nor in the panel are
      // closed; at any position, steps depending on its non-empty id are closed too.
      if ((s.trigger.name.empty() && !s.HasReminder() && j != inPanel) || dependant) MarkStepDone(j);
    } else if (dependant) {
      MarkStepDone(j);
    }
  }
}

bool GameTutor_t::ShowNextStep(int32_t index) {
  const int32_t next = FindNextStep(index, false);
  // At the end of the chain the step is closed if the panel has gone; otherwise the panel is
  // hidden.
  if (next < 0) {
    if (window_->IsGone())
      MarkStepDone(index);
    else
      HidePanel(false);
    return false;
  }
  // If the next step cannot be shown, this step is reopened; true is returned either way.
  if (!ShowStep(next, true)) steps_[static_cast<size_t>(index)].done = false;
  return true;
}

// --- per frame ---

void GameTutor_t::Update(float dt) {
  if (!window_) return;
  // During a step's show delay nothing else advances, not even the panel or the idle clock.
  if (showDelay_ > 0 && showDelay_ > showTimer_) {
    showTimer_ += dt;
    return;
  }
  idleTime_ += dt;
  window_->Update(dt);
  // Plays a sound that ShowStep deferred.
  if (stepSound_.GetSound() && !stepSoundStarted_) {
    stepSound_.Play(false);
    stepSoundStarted_ = true;
  }
  const int32_t current = window_->GetStepIndex();
  TutorStep_t* shown = StepAt(current);
  // A non-finishing step in the panel runs on its timer and passes to its successor once Tick
  // marks it done; its done flag and timer are reset first.
  if (shown && !shown->canFinish) {
    shown->Tick(dt);
    if (shown->done) {
      shown->done = false;
      shown->timer = 0;
      if (ShowNextStep(current)) return;
    }
  } else {
    // Otherwise only the first free step that is not a reminder is ticked. It advances when done,
    // or when the panel has gone while the step has text.
    for (size_t i = 0; i < steps_.size(); ++i) {
      TutorStep_t& step = steps_[i];
      if (!step.IsFree() || step.HasReminder()) continue;
      step.Tick(dt);
      if ((step.done || (window_->IsGone() && !step.text.empty())) && ShowNextStep(static_cast<int32_t>(i))) return;
      break;
    }
  }
  // Reminders wait for an empty panel. Each open reminder whose lull time the idle clock has
  // passed is shown and saved as the reminder mark.
  if (window_->HasText()) return;
  for (size_t i = 0; i < steps_.size(); ++i) {
    TutorStep_t& step = steps_[i];
    if (step.done || !step.HasReminder() || step.lullTimeToShow >= idleTime_) continue;
    if (!ShowStep(static_cast<int32_t>(i), true)) continue;
    step.lullTimeToShow = -1;
    GetGameProgress().GetLocInfo(TSharedString(locationName_.c_str())).reminderMark = static_cast<int32_t>(i);
    idleTime_ = 0;
  }
}

void GameTutor_t::Draw() {
  if (!window_) return;
  window_->Draw();
  const TutorStep_t* shown = StepAt(window_->GetStepIndex());
  // Step pictures appear only once the panel is fully shown. They come from the panel's step, or
  // else from the first free non-reminder step, whose own character picture replaces the main
  // character.
  if (window_->IsFullyShown()) {
    if (shown && !shown->canFinish) {
      shown->DrawPictures();
    } else {
      for (const TutorStep_t& step : steps_) {
        if (!step.IsFree() || step.HasReminder()) continue;
        step.DrawPictures();
        if (step.hasCharacterPict) return;
        break;
      }
    }
  }
  // The main character follows the panel's alpha and shows when no step is in the panel or when
  // that step asks for it.
  if (mainCharacter_ && (!shown || shown->needMainCharacterPict)) {
    mainCharacter_->alpha = window_->GetAlpha();
    mainCharacter_->Draw(0, 0);
  }
}

// --- the panel from outside ---

void GameTutor_t::NotifyIfAsked(int32_t index) {
  const TutorStep_t* step = ValidIndex(index) ? &steps_[static_cast<size_t>(index)] : nullptr;
  if (listener_ && step && step->needCallBackListenerAfterHide) listener_->OnTutorNotify();
}

void GameTutor_t::HidePanel(bool keepShadow) {
  // The listener is asked about the step still in the panel, before the panel is hidden.
  NotifyIfAsked(window_->GetStepIndex());
  window_->Hide(keepShadow);
}

void GameTutor_t::DropStepSound() {
  stepSound_.Stop();
  stepSound_.SetSound(nullptr);
  stepSoundStarted_ = false;
}

bool GameTutor_t::OnMouseDown(const TPixelPoint& point) { return window_ && window_->OnMouseDown(point); }

bool GameTutor_t::OnMouseMove(const TPixelPoint& point) { return window_ && window_->OnMouseMove(point); }

bool GameTutor_t::OnMouseUp(const TPixelPoint& point) {
  if (!window_) return false;
  const TutorWindow_t::Button button = window_->OnMouseUp(point);
  if (button == TutorWindow_t::Button::kNone) return false;
  Press(button);
  return true;
}

bool GameTutor_t::OnKeyDown(uint8_t key) {
  if (!window_) return false;
  const TutorWindow_t::Button button = window_->KeyButton(key);
  if (button == TutorWindow_t::Button::kNone) return false;
  const AnimButton_t* pressed = window_->GetButton(button);
  // The click sound is taken before Press changes the panel and is played after it.
  const std::shared_ptr<TSound> sound = pressed ? pressed->GetClickSound() : nullptr;
  Press(button);
  if (sound) sound->Play(false);
  return true;
}

void GameTutor_t::Press(TutorWindow_t::Button button) {
  const int32_t current = window_->GetStepIndex();
  const int32_t next = FindNextStep(current, false);
  const bool hasNext = next >= 0 && next != current;
  const char* name = button == TutorWindow_t::Button::kSkip   ? "skip"
                     : button == TutorWindow_t::Button::kNext ? "next"
                                                              : "close";
  if (const TutorStep_t* step = StepAt(current))
    LogPrintf("tutor: %s: step %d '%s' left by its %s button", locationName_.c_str(), current, step->id.c_str(), name);
  // Skip finishes the step and its whole chain; the other buttons hide the panel, keeping its
  // shadow when another step follows.
  if (button == TutorWindow_t::Button::kSkip)
    FinishCurrentStep();
  else
    window_->Hide(hasNext);
  DropStepSound();
  NotifyIfAsked(current);
}

void GameTutor_t::SetButtonsTarget(TWindow* window) {
  if (window_) window_->SetButtonsTarget(window);
}

bool GameTutor_t::IsWindowShown() const { return window_ && !window_->IsHidden(); }

bool GameTutor_t::CloseWindow() {
  if (!window_) return false;
  const int32_t current = window_->GetStepIndex();
  if (current < 0) return false;
  const int32_t next = FindNextStep(current, false);
  const bool following = next >= 0 && next != current;
  // The shadow stays when another step follows, which is also what the caller gets back.
  HidePanel(following);
  DropStepSound();
  return following;
}

void GameTutor_t::EndCurrentStep() {
  if (!window_) return;
  const int32_t current = window_->GetStepIndex();
  TutorStep_t* step = StepAt(current);
  if (!step) return;
  // A step that cannot finish only has its timer reset and stays open.
  if (step->canFinish)
    MarkStepDone(current);
  else
    step->timer = 0;
  HidePanel(false);
}

void GameTutor_t::FinishCurrentStep() {
  if (!window_) return;
  const int32_t current = window_->GetStepIndex();
  EndCurrentStep();
  // The current step itself is closed only if it can finish; the walk still starts from it.
  if (!ValidIndex(current)) return;
  // The rest of the chain and every step depending on a finished one; each
  // step is visited once, so links that form a loop end the walk.
  std::vector<bool> visited(steps_.size(), false);
  visited[static_cast<size_t>(current)] = true;
  std::deque<int32_t> pending{current};
  while (!pending.empty()) {
    const std::string id = steps_[static_cast<size_t>(pending.front())].id;
    pending.pop_front();
    if (id.empty()) continue;
    for (size_t i = 0; i < steps_.size(); ++i) {
      const TutorStep_t& s = steps_[i];
      if (visited[i] || (s.afterItem != id && s.dependOnId != id)) continue;
      visited[i] = true;
      MarkStepDone(static_cast<int32_t>(i));
      pending.push_back(static_cast<int32_t>(i));
    }
  }
}

void GameTutor_t::OnPictureClicked(const std::string& name) {
  const TutorStep_t* step = window_ ? StepAt(window_->GetStepIndex()) : nullptr;
  // Closes the panel when its step names this picture; an empty name never does.
  if (step && !name.empty() && step->closeAfterClickOnPict == name) CloseWindow();
}

void GameTutor_t::OnHotSpotClosed(int32_t screen) {
  const TutorStep_t* step = window_ ? StepAt(window_->GetStepIndex()) : nullptr;
  // Closes the panel when its step names this hot-spot screen.
  if (step && step->closeAfterCloseHotSpot == screen) CloseWindow();
}

void GameTutor_t::DropStepsOfEmptyScreen(int32_t screen) {
  // Screens below 2 are never dropped.
  if (screen < 2) return;
  for (size_t i = 0; i < steps_.size(); ++i)
    if (steps_[i].delIfEmptyScreenNum == screen) MarkStepDone(static_cast<int32_t>(i));
}

bool GameTutor_t::IsItemAllowed(const std::string& name) const {
  if (name.empty()) return true;
  for (size_t i = 0; i < steps_.size(); ++i) {
    const TutorStep_t& step = steps_[i];
    // The first step waiting for this value decides: if it is done the item is allowed, and if it
    // is open the item is allowed only while that step is fully shown in the panel. A name no step
    // waits for is allowed.
    if (step.trigger.value != name) continue;
    if (step.done) return true;
    return window_ && window_->GetStepIndex() == static_cast<int32_t>(i) && window_->IsFullyShown();
  }
  return true;
}

int32_t GameTutor_t::GetInteractKind() const {
  const int32_t current = window_ ? window_->GetStepIndex() : -1;
  // 0 when no step is in the panel.
  return ValidIndex(current) ? steps_[static_cast<size_t>(current)].interactKind : 0;
}

void GameTutor_t::SaveProgress() {
  // A step that cannot finish is never kept as done, and restoring never
  // marks it done: it does not cut the run, so the steps done after it are
  // not shown again on the next visit.
  int32_t mark = -1;
  // The mark is the last index of the leading run of steps that are done or cannot finish: done,
  // non-finishing, done, open gives 2.
  for (size_t i = 0; i < steps_.size() && (steps_[i].done || !steps_[i].canFinish); ++i)
    mark = static_cast<int32_t>(i);
  GetGameProgress().GetLocInfo(TSharedString(locationName_.c_str())).tutorialMark = mark;
}
