#pragma once
// What a mini-game window needs of the in-game tutor, as a small interface.
// The default is the real one, the location tutorial (GameTutor_t); tests
// install fakes. Its ways to other screens are in game/play/screenroutes.h.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "game/play/gameevents.h"
#include "game/play/screenroutes.h"

class TiXmlElement;
class TWindow;

class MiniGameTutor_t {
 public:
  virtual ~MiniGameTutor_t() = default;
  virtual void Update(float seconds) {}
  virtual void Draw() {}
  // The tutor window's own buttons and pointer handling.
  virtual bool OnMouseDown(const TPixelPoint& point) { return false; }
  virtual bool OnMouseUp(const TPixelPoint& point) { return false; }
  virtual bool OnMouseMove(const TPixelPoint& point) { return false; }
  // Enter or Escape on the tutor window's buttons; true when it took the key.
  virtual bool OnKeyDown(uint8_t key) { return false; }
  virtual bool IsWindowShown() const { return false; }
  // Closes the tutor window; true when a step depending on it follows.
  virtual bool CloseWindow() { return false; }
  virtual void FinishCurrentStep() {}
  virtual void SaveProgress() {}
  // A game event with its value, number and flags; true when a step took it.
  virtual bool OnGameEvent(const GameEvent_t& event) { return false; }
  // A step waits for that event and shows before the game goes on.
  virtual bool IsStepWaitingFor(const TSharedString& name) const { return false; }
};

// The window hears of the tutor's end through the tutorial's listener: a
// notice after a step closes starts the game.
class MiniGameTutorListener_t : public GameTutorListener_t {
 public:
  virtual ~MiniGameTutorListener_t() = default;
  virtual void OnTutorFinished() = 0;
  void OnTutorNotify() override { OnTutorFinished(); }
};

// Builds a window's tutor from its data file's "GameTutor" element (null when
// the file has none). Null factory: the location tutorial.
using TMiniGameTutorFactory = std::function<std::unique_ptr<MiniGameTutor_t>(
    TWindow* window, MiniGameTutorListener_t* listener, const TiXmlElement* element, const TSharedString& name)>;
void SetMiniGameTutorFactory(TMiniGameTutorFactory factory);
std::unique_ptr<MiniGameTutor_t> CreateMiniGameTutor(TWindow* window, MiniGameTutorListener_t* listener,
                                                     const TiXmlElement* element, const TSharedString& name);
