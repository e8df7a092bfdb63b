#pragma once
// What a mini-game window needs of the in-game tutor and of the screen
// hand-over, as small interfaces. The defaults are the real ones: the
// location tutorial (GameTutor_t) and the screen hand-over; tests install fakes.

#include <functional>
#include <memory>

#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "game/play/gameevents.h"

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

// Leaving a mini-game for another screen.
class MiniGameRoutes_t {
 public:
  virtual ~MiniGameRoutes_t() = default;
  virtual void SwitchScreen(TWindow* window, const TSharedString& popName, const TSharedString& script,
                            const TSharedString& background);
  // Straight through the shadow transition, never by way of a comics.
  virtual void ShadowTo(TWindow* window, const TSharedString& popName, const TSharedString& script);
  // False when there is no next location to go to.
  virtual bool StartLocationGame(TWindow* window, const TSharedString& popName, const TSharedString& background);
  virtual void SetDiaryOpenParams(const TSharedString& first, const TSharedString& sheet, const TSharedString& third);
  // The label the win message dialog shows.
  virtual void SetGameFinMsgId(const TSharedString& label);
};
MiniGameRoutes_t& GetMiniGameRoutes();
// Null puts the default back.
void SetMiniGameRoutes(MiniGameRoutes_t* routes);
// The label last given to SetGameFinMsgId (kept by the main game window).
const TSharedString& GetGameFinMsgId();
