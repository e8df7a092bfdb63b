#pragma once
// Leaving a mini-game or a menu for another screen, as a small interface. The
// default is the real screen hand-over; tests install fakes.

#include "core/base/sharedstring.h"

class TWindow;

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
